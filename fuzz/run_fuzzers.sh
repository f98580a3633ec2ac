#!/usr/bin/env bash
# Runs every fuzz target for a while on a copy of its seed corpus (the
# round trip on all the seeds) and fails on the first finding.
#   fuzz/run_fuzzers.sh [SECONDS_PER_TARGET] [BUILD_DIR]
# BUILD_DIR holds the libFuzzer programs (cmake --workflow --preset fuzz).
# A finding is kept as BUILD_DIR/fuzz-run/<target>/findings/crash-...; once
# the fault is fixed, add that file to fuzz/corpus/<target>/ as found-<what>.
set -euo pipefail
seconds=${1:-60}
build=${2:-build/fuzz}
here=$(cd "$(dirname "$0")" && pwd)
work="$build/fuzz-run"
rm -rf "$work"

for target in text_to_binary binary_to_text round_trip document changed_document json lint_format \
    lsp_session; do
  dir="$work/$target"
  mkdir -p "$dir/corpus" "$dir/findings"
  if [ "$target" = round_trip ]; then
    for seed in "$here"/corpus/*/*; do
      cp "$seed" "$dir/corpus/$(basename "$(dirname "$seed")")-$(basename "$seed")"
    done
  elif [ "$target" = document ] || [ "$target" = changed_document ]; then
    cp "$here/corpus/binary_to_text/"* "$dir/corpus/"
  else
    cp "$here/corpus/$target/"* "$dir/corpus/"
  fi
  echo "-- fuzz_$target, ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$dir/findings/" -print_final_stats=1 "$dir/corpus" >"$dir/log" 2>&1; then
    tail -n 80 "$dir/log"
    echo "fuzz_$target found a fault; the input is in $dir/findings/"
    exit 1
  fi
  grep -E 'DONE|^Done [0-9]+ runs' "$dir/log" || true
done
