#!/bin/sh
# Checks vell_compile_sources() of an installed Vell package:
#   tests/package/check_compile_sources.sh PREFIX
# configures tests/package/compile_sources against PREFIX (in a copy, with
# Ninja), builds it, and checks that every binary file is what `vell
# compile` writes, in the folder its options give it, that a second build
# runs nothing, that after touching a.txt a build compiles a.txt again and
# nothing else, and that the files of OUTPUTS install.
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
prefix=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
vell="$prefix/bin/vell"

work=$(mktemp -d "${TMPDIR:-/tmp}/vell-compile-sources-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$here/compile_sources" "$work/src"
build="$work/build"

fail() {
  echo "check_compile_sources: $*" >&2
  exit 1
}

# The vell commands one build runs, one per line ("ninja -v" prints each).
build_commands() {
  cmake --build "$build" -- -v >"$work/build.log" 2>&1 || fail "the build failed: $(cat "$work/build.log")"
  grep -e ' compile -o ' "$work/build.log" || true
}

cmake -S "$work/src" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null

first=$(build_commands)
[ "$(printf '%s\n' "$first" | grep -c .)" -eq 5 ] || fail "the first build ran: $first"
for name in a b; do
  "$vell" compile -o "$work/$name.expected" "$work/src/$name.txt"
  cmp "$build/$name.txtb" "$work/$name.expected" || fail "$name.txtb differs from vell compile"
done
# OUTPUT_DIRECTORY: the sources' folders mirrored, so both forest.txt compile.
for source in levels/forest.txt maps/forest.txt; do
  "$vell" compile -o "$work/expected.txtb" "$work/src/$source"
  cmp "$build/game/${source}b" "$work/expected.txtb" || fail "game/${source}b differs"
done
# OUTPUTS: the list install(FILES) takes.
cmake --install "$build" --prefix "$work/installed" >/dev/null
"$vell" compile -o "$work/expected.txtb" "$work/src/extras/caves.txt"
cmp "$work/installed/share/game/caves.txtb" "$work/expected.txtb" || fail "caves.txtb was not installed"

again=$(build_commands)
[ -z "$again" ] || fail "a build without changes ran: $again"

# The rebuild must see a.txt as newer than a.txtb even on a file system that
# keeps whole seconds: wait until the clock has passed a.txtb's second.
built=$(date -r "$build/a.txtb" +%s)
while [ "$(date +%s)" -le "$built" ]; do sleep 0.1; done
b_before=$(ls --full-time "$build/b.txtb")
touch "$work/src/a.txt"

after=$(build_commands)
[ "$(printf '%s\n' "$after" | grep -c .)" -eq 1 ] || fail "after touching a.txt the build ran: $after"
printf '%s\n' "$after" | grep -q 'a\.txt' || fail "after touching a.txt the build ran: $after"
[ "$(ls --full-time "$build/b.txtb")" = "$b_before" ] || fail "b.txtb was written again"
cmp "$build/a.txtb" "$work/a.expected" || fail "a.txtb differs after the rebuild"

echo "vell_compile_sources: outputs in mirrored folders and installed; touching one source rebuilt exactly its output"
