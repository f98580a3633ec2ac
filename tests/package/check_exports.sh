#!/usr/bin/env bash
# The shared library of an installed package (a build with
# -DBUILD_SHARED_LIBS=ON) exports the public interface and nothing of the
# library's insides: every C function of vell.h is there, and every C++ name
# it exports belongs to a name that the installed headers declare, outside the
# library's own namespaces (vell::detail, vell::platform). Then the C
# interface's test program and examples/embed are built against the shared
# library alone and run.
#   tests/package/check_exports.sh PREFIX WORK_DIR
set -euo pipefail
prefix=$(cd "$1" && pwd)
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "check_exports: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)

library=$(find "$prefix" -name 'libvell.so.*' -type f | head -n 1)
[ -n "$library" ] || fail "no shared library libvell.so under $prefix"
headers="$prefix/include/vell"
# Name and kind of each defined dynamic symbol, demangled.
nm -D --defined-only -C "$library" | sed 's/^[0-9a-f]* //' >"$work/symbols.txt"

# Every function vell.h declares is exported as code.
c_functions=$(sed -n 's/^VELL_API .*[ *]\(vell_[a-z_]*\)(.*/\1/p' "$headers/vell.h")
[ "$(echo "$c_functions" | wc -w)" -ge 25 ] || fail "vell.h declares too few functions: $c_functions"
for function in $c_functions; do
  grep -qx "T $function" "$work/symbols.txt" || fail "$function is not exported"
done

# Each exported C++ name, less what the tool chain puts before it and its
# parameters (and a function template's result), is a public one: its first name inside vell is declared by the
# installed headers, and it is not in one of the library's own namespaces.
# Names of the standard library are its templates, instantiated inside.
cut -d' ' -f2- "$work/symbols.txt" |
  sed -E 's/^(typeinfo name for |typeinfo for |vtable for |VTT for |non-virtual thunk to |guard variable for )//' |
  sed -e 's/(.*//' -e 's/^[a-z]* \(std::\)/\1/' >"$work/names.txt"
while read -r name; do
  case "$name" in
    vell_*) grep -qw "$name" "$headers/vell.h" || fail "exported C name not in vell.h: $name" ;;
    vell::detail::* | vell::platform::*) fail "a name of the library's insides is exported: $name" ;;
    vell::*)
      first=${name#vell::}
      first=${first%%[:<[]*}
      grep -qwF -- "$first" "$headers"/*.hpp || fail "exported name not in the public headers: $name" ;;
    std::* | __gnu_cxx::* | _init | _fini) ;;
    *) fail "exported name outside the library's interface: $name" ;;
  esac
done <"$work/names.txt"
echo "shared library: $(grep -c . "$work/names.txt") names exported, all public; every C function there"

# The C test program with the installed header and the shared library alone.
cc -std=c99 -pedantic -Wall -Werror -I"$prefix/include" "$root/tests/c_interface/c_interface_test.c" \
  -L"$(dirname "$library")" -lvell -Wl,-rpath,"$(dirname "$library")" -o "$work/c_interface_test"
"$work/c_interface_test" "$root/examples/config.txt" "$root/tests/fixtures/layout_example.txt" >/dev/null
# The C++ examples through the CMake package.
cmake -S "$root/examples/embed" -B "$work/embed" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/configure.log"
cmake --build "$work/embed" >"$work/build.log"
cp "$root/examples/config.txt" "$work/config.txt"
"$prefix/bin/Vellcompile_SE" "$work/config.txt" </dev/null >/dev/null
"$work/embed/vell_tree" "$work/config.txtb" >"$work/tree.txt"
diff -u "$root/examples/embed/config.expected" "$work/tree.txt"
echo "C interface and examples/embed against the shared library: ok"
