# bash completion for vell: commands, each command's options, files.
_vell() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local commands="compile decompile dump check fmt get help"
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local options
  case ${COMP_WORDS[1]} in
    compile) options="--json -o --help" ;;
    decompile) options="--lenient -o --help" ;;
    dump) options="--json --lenient --help" ;;
    check) options="--json --strict --help" ;;
    fmt) options="--check -o --help" ;;
    get) options="--json --lenient --help" ;;
    help)
      [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
      return ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -F _vell vell
