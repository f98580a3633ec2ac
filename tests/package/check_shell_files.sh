#!/usr/bin/env bash
# The manual page and the shell completions of an installed package: `man
# vell` finds the page under the prefix and it names every command that
# `vell help` lists; bash, zsh and fish each complete the commands from the
# installed files, and each command's options.
#   tests/package/check_shell_files.sh PREFIX
set -euo pipefail
prefix=$(cd "$1" && pwd)
fail() { echo "check_shell_files: $*" >&2; exit 1; }

# The commands as the installed program lists them.
commands=$("$prefix/bin/vell" help | sed -n 's/^  \([a-z][a-z]*\)  .*/\1/p')
[ "$(echo "$commands" | wc -w)" -ge 6 ] || fail "no commands in 'vell help': $commands"

# man: found through the prefix's man folder, as after installing there.
page=$(MANPATH="$prefix/share/man" MANWIDTH=80 man vell 2>&1) || fail "man vell: $page"
for command in $commands; do
  grep -q "vell $command" <<<"$page" || fail "the manual page does not show 'vell $command'"
done
grep -q "level/enemy\[1\]" <<<"$page" || fail "the manual page does not show paths"

# bash: the file bash-completion loads for `vell`, asked as the shell asks it.
bash_file="$prefix/share/bash-completion/completions/vell"
complete_bash() {  # the words typed, the last one being completed
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vell; echo "${COMPREPLY[*]}"' \
    _ "$bash_file" "$@"
}
for command in $commands; do
  [[ " $(complete_bash vell "") " == *" $command "* ]] || fail "bash does not offer $command"
done
[ "$(complete_bash vell ge)" = get ] || fail "bash: 'vell ge' gives '$(complete_bash vell ge)'"
[ "$(complete_bash vell get --l)" = --lenient ] || fail "bash: 'vell get --l'"
[ "$(complete_bash vell help dec)" = decompile ] || fail "bash: 'vell help dec'"
# bash-completion itself loads the file on first use once PREFIX/share is on
# XDG_DATA_DIRS, as docs/platforms.md tells; the user's own folder is empty.
loader=/usr/share/bash-completion/bash_completion
[ -r "$loader" ] || fail "bash-completion is not installed ($loader)"
empty_home=$(mktemp -d)
trap 'rm -rf "$empty_home"' EXIT
load_bash() {  # XDG_DATA_DIRS; prints how bash then completes vell
  HOME=$empty_home XDG_DATA_HOME='' XDG_DATA_DIRS=$1 bash --norc --noprofile -c \
    'source "$1"; __load_completion vell; complete -p vell 2>/dev/null || echo none' _ "$loader"
}
[[ "$(load_bash "$prefix/share:/usr/share")" == *"-F _vell vell" ]] ||
  fail "bash-completion does not load vell from XDG_DATA_DIRS: $(load_bash "$prefix/share:/usr/share")"

# fish: completions from the prefix's vendor folder, loaded when the
# installed vell is the one on PATH.
fish_complete() {
  PATH="$prefix/bin:$PATH" fish --no-config -c "set -p fish_complete_path $prefix/share/fish/vendor_completions.d; complete -C '$1'" |
    cut -f1 | tr '\n' ' '
}
for command in $commands; do
  [[ " $(fish_complete 'vell ') " == *" $command "* ]] || fail "fish does not offer $command"
done
[ "$(fish_complete 'vell get --le')" = "--lenient " ] || fail "fish: 'vell get --le' gives '$(fish_complete 'vell get --le')'"

# zsh: the function parses, is found on fpath, and offers every command.
zsh_file="$prefix/share/zsh/site-functions/_vell"
zsh -n "$zsh_file" || fail "zsh cannot parse $zsh_file"
for command in $commands; do
  grep -q "'$command:" "$zsh_file" || fail "zsh does not offer $command"
done
zsh -f -c "fpath=($prefix/share/zsh/site-functions \$fpath); autoload -U compinit; compinit -u -D; [[ \${_comps[vell]} == _vell ]]" ||
  fail "zsh's compinit does not take _vell for vell"
echo "manual page and bash, zsh and fish completions: ok"
