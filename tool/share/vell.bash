# bash completion for vell: commands, each command's options and their
# values, files.
_vell() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="compile decompile dump check fmt get lsp help"
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local options
  case ${COMP_WORDS[1]} in
    compile) options="--from-json --json -o --output= --help" ;;
    decompile) options="--lenient -o --output= --help" ;;
    dump) options="--to-json --json --lenient --help" ;;
    check) options="--from-json --json --strict --format= --help" ;;
    fmt) options="--check -o --output= --help" ;;
    get) options="--to-json --json --lenient --help" ;;
    lsp) options="--stdio --help" ;;
    help)
      [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
      return ;;
    *) return ;;
  esac
  # An option's value: bash splits "--format=js" into "--format", "=" and
  # "js" where COMP_WORDBREAKS holds "=", and leaves it whole elsewhere.
  local option=
  if [ "$prev" = "=" ] && [ "$COMP_CWORD" -ge 2 ]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [ "$cur" = "=" ]; then
    option=$prev
    cur=
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    cur=${cur#*=}
  elif [ "$prev" = "-o" ] || [ "$prev" = "--output" ] || [ "$prev" = "--format" ]; then
    option=${prev/#-o/--output}
  fi
  local i ended=
  for ((i = 2; i < COMP_CWORD; i++)); do
    [ "${COMP_WORDS[i]}" = "--" ] && ended=1
  done
  local IFS=$'\n'
  if [ "$option" = "--format" ] && [ -z "$ended" ]; then
    COMPREPLY=($(compgen -W $'json\nplain' -- "$cur"))
    # Whole, when the word was not split at "=".
    [[ ${COMP_WORDS[COMP_CWORD]} == --format=* ]] && COMPREPLY=("${COMPREPLY[@]/#/--format=}")
  elif [[ $cur == -* && -z $ended && -z $option ]]; then
    COMPREPLY=($(compgen -W "${options// /$'\n'}" -- "$cur"))
    # "--output=" waits for its value.
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
  else
    # File names, whatever they hold: one a line, quoted by bash.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
    if [[ ${COMP_WORDS[COMP_CWORD]} == --output=* ]]; then
      COMPREPLY=("${COMPREPLY[@]/#/--output=}")
    fi
  fi
}
complete -F _vell vell
