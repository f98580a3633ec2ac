# bash completion for vell: commands, each command's options, files.
_vell() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local commands="compile decompile dump check fmt get lsp help"
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local options
  case ${COMP_WORDS[1]} in
    compile) options="--from-json --json -o --help" ;;
    decompile) options="--lenient -o --help" ;;
    dump) options="--to-json --json --lenient --help" ;;
    check) options="--from-json --json --strict --format=json --format=plain --help" ;;
    fmt) options="--check -o --help" ;;
    get) options="--to-json --json --lenient --help" ;;
    lsp) options="--stdio --help" ;;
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
