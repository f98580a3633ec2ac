#!/usr/bin/env bash
# Builds examples/embed against an installed Vell package and nothing else,
# runs it on the shipped example compiled by the installed program and
# compares its output with the expected file; a damaged file must end with
# the fault's message and status 1. Then the C interface's test program is
# built with the C compiler against the installed header and library.
#   tests/package/check_embed.sh PREFIX WORK_DIR
set -euo pipefail
prefix=$(cd "$1" && pwd)
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)

cmake -S "$root/examples/embed" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/configure.log"
cmake --build "$work/build" >"$work/build.log"

cp "$root/examples/config.txt" "$work/config.txt"
"$prefix/bin/Vellcompile_SE" "$work/config.txt" </dev/null >/dev/null
"$work/build/vell_tree" "$work/config.txtb" >"$work/tree.txt"
diff -u "$root/examples/embed/config.expected" "$work/tree.txt"

printf 'damaged' >"$work/damaged.bin"
status=0
"$work/build/vell_tree" "$work/damaged.bin" >/dev/null 2>"$work/damaged.err" || status=$?
[ "$status" = 1 ] || { echo "a damaged file ended with status $status" >&2; exit 1; }
grep -qx 'Error: Input file is damaged (shorter than 12 bytes)' "$work/damaged.err" ||
  { echo "a damaged file printed: $(cat "$work/damaged.err")" >&2; exit 1; }
echo "embedded reader: output as expected"

# The C interface from a C program, with the installed header and library alone.
library=$(find "$prefix" -name libvell.a | head -n 1)
cc -std=c99 -pedantic -Wall -Werror -I"$prefix/include" "$root/tests/c_interface/c_interface_test.c" \
  "$library" -lstdc++ -lm -o "$work/c_interface_test"
"$work/c_interface_test" "$root/examples/config.txt" "$root/tests/fixtures/layout_example.txt"
echo "C interface: every check passed"
