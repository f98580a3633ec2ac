#!/usr/bin/env bash
# Builds examples/embed against an installed Vell package and nothing else,
# as C++17, and runs its programs on the shipped example compiled by the
# installed program, comparing their output with the expected files; a
# damaged file, a folder and a missing file must each end with the fault's
# line and status 1. Then the C interface's test program is built with the C
# compiler against the installed header and library.
#   tests/package/check_embed.sh PREFIX WORK_DIR
set -euo pipefail
prefix=$(cd "$1" && pwd)
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)

cmake -S "$root/examples/embed" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/configure.log"
cmake --build "$work/build" >"$work/build.log"
# Built as C++17: the package must not ask its callers for more.
grep -q -- '-std=c++17' "$work/build/compile_commands.json" &&
  ! grep -q -- '-std=c++2' "$work/build/compile_commands.json" ||
  { echo "the examples were not built as C++17:" >&2; cat "$work/build/compile_commands.json" >&2; exit 1; }

cp "$root/examples/config.txt" "$work/config.txt"
"$prefix/bin/Vellcompile_SE" "$work/config.txt" </dev/null >/dev/null
"$work/build/vell_tree" "$work/config.txtb" >"$work/tree.txt"
diff -u "$root/examples/embed/config.expected" "$work/tree.txt"
"$work/build/vell_tree" "$work/config.txtb" player/item >"$work/item.txt"
printf 'player/item[0]\n  name = bow\n  damage = 12\n' | diff -u - "$work/item.txt"
# Every path it prints is one that find() takes back, to that very group.
grep -v -e '^ ' -e '^(root) ' "$work/tree.txt" | while IFS= read -r path; do
  first=$("$work/build/vell_tree" "$work/config.txtb" "$path" | head -n 1)
  [ "$first" = "$path" ] || { echo "vell_tree took $path back as: $first" >&2; exit 1; }
done
"$work/build/vell_settings" "$work/config.txtb" >"$work/settings.txt"
diff -u "$root/examples/embed/settings.expected" "$work/settings.txt"

# Each fault: one line on standard error and status 1, never an exception.
printf '\261\021\000\000\001' >"$work/damaged.bin"  # a binary file's header, cut short
printf 'XMLB r {\n}\n' >"$work/text.bin"
mkdir -p "$work/folder.bin"
while IFS='|' read -r program file expected; do
  status=0
  "$work/build/$program" "$work/$file" >/dev/null 2>"$work/fault.err" || status=$?
  [ "$status" = 1 ] || { echo "$program on $file ended with status $status" >&2; exit 1; }
  grep -qxF "$work/$file: $expected" "$work/fault.err" ||
    { echo "$program on $file printed: $(cat "$work/fault.err")" >&2; exit 1; }
done <<'CASES'
vell_tree|damaged.bin|Error: Input file is damaged (shorter than 12 bytes)
vell_tree|text.bin|Error: Input file is a text source, not a binary file
vell_tree|folder.bin|Error: Input file could not be opened (Is a directory)
vell_tree|missing.bin|Error: Input file could not be opened (No such file or directory)
vell_settings|folder.bin|Error: Input file could not be opened (Is a directory)
CASES
echo "embedded readers: output as expected"

# The C interface from a C program, with the installed header and library alone.
library=$(find "$prefix" -name libvell.a | head -n 1)
cc -std=c99 -pedantic -Wall -Werror -I"$prefix/include" "$root/tests/c_interface/c_interface_test.c" \
  "$library" -lstdc++ -lm -o "$work/c_interface_test"
"$work/c_interface_test" "$root/examples/config.txt" "$root/tests/fixtures/layout_example.txt"
echo "C interface: every check passed"
