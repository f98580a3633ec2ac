#!/usr/bin/env bash
# The .deb: its fields, and every file a user of the package looks for, where
# Debian's man, bash-completion, zsh and fish find it with no setting. Then
# its programs, unpacked, convert the shipped example both ways.
#   tests/package/check_deb.sh PACKAGE.deb WORK_DIR
set -euo pipefail
deb=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "check_deb: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"

for field in Package Version Architecture Maintainer Section Depends Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the field $field is empty"
done
dpkg-deb -f "$deb" Depends | grep -q 'libstdc++6' || fail "Depends does not name libstdc++6"

# Each file as dpkg lists it (./usr/bin/vell), links included.
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files.txt"
while read -r file; do
  grep -qx "./$file" "$work/files.txt" || fail "the package lacks /$file"
done <<'FILES'
usr/bin/vell
usr/bin/Vellcompiler
usr/bin/Vellcompile_SE
usr/bin/Velldecompile_SE
usr/share/man/man1/vell.1.gz
usr/share/bash-completion/completions/vell
usr/share/zsh/vendor-completions/_vell
usr/share/fish/vendor_completions.d/vell.fish
usr/share/doc/vell/LICENSE
usr/include/vell/vell.h
FILES
if grep -q '^\./usr/local/\|/site-functions/' "$work/files.txt"; then
  fail "files where Debian does not look: $(grep '^\./usr/local/\|/site-functions/' "$work/files.txt")"
fi

dpkg-deb -x "$deb" "$work/root"
gzip -t "$work/root/usr/share/man/man1/vell.1.gz" || fail "the manual page is not a sound gzip file"
cmake -DPROGRAM_DIR="$work/root/usr/bin" -DSOURCE="$root/examples/config.txt" \
  -DWORK_DIR="$work/round-trip" -P "$root/cmake/round_trip_check.cmake"
echo ".deb: fields, files and programs ok"
