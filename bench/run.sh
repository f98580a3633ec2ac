#!/usr/bin/env bash
# Times the real programs on generated text sources of 20 MB and 200 MB and
# prints, for each direction: MB/s, the time relative to cat copying the same
# bytes to a file in the same run, the growth from the small to the large
# source, and the peak memory (maximum resident set size).
#
# usage: bench/run.sh [BUILD_DIR]   (default: build/bench, made by the bench preset)
# REPEAT=N sets the number of timed runs per measurement (default 5; the
# fastest counts). KEEP=1 keeps the generated files in build/bench-data.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/bench}" && pwd)"
data="$root/build/bench-data"
repeat="${REPEAT:-5}"
sizes=(20 200)
program="$build/twoway/Vellcompiler"
generate="$build/bench/vell_bench_generate"
for tool in "$program" "$generate" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool (build with: cmake --preset bench && cmake --build build/bench)" >&2; exit 1; }
done
mkdir -p "$data"

now() { date +%s%N; }

# measure OUTPUT COMMAND...: runs the command $repeat times, each time after
# removing OUTPUT and syncing the disk, so that no run inherits another's
# file or its writing back; sets best_ns to the fastest wall time,
# best_cpu_ms to the least processor time (user + system; on a busy machine
# the steadier figure) and peak_kb to the largest maximum resident set size
# seen.
measure() {
  local output=$1
  shift
  best_ns=""
  best_cpu_ms=""
  peak_kb=0
  local i start end kb user sys cpu
  for ((i = 0; i < repeat; i++)); do
    rm -f "$output"
    sync
    start=$(now)
    /usr/bin/time -f '%M %U %S' -o "$data/rss" "$@" </dev/null >/dev/null
    end=$(now)
    read -r kb user sys < <(tail -n 1 "$data/rss")
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN{printf "%d", (u + s) * 1000}')
    (( kb > peak_kb )) && peak_kb=$kb
    if [ -z "$best_ns" ] || (( end - start < best_ns )); then best_ns=$((end - start)); fi
    if [ -z "$best_cpu_ms" ] || (( cpu < best_cpu_ms )); then best_cpu_ms=$cpu; fi
  done
}

copy_with_cat=(bash -c 'cat "$0" >"$1"')
copy_with_dd=(dd bs=4M status=none)

declare -A seconds cpuMs rss catSeconds ddSeconds bytesIn bytesOut
for size in "${sizes[@]}"; do
  source="$data/source$size.txt"
  binary="$data/source$size.bin"
  text="$data/back$size.txt"
  copy="$data/copy$size"
  [ -s "$source" ] || "$generate" "$size" "$source" >/dev/null
  # One untimed run of each direction warms the page cache and checks the round trip.
  "$program" -c "$source" "$binary" </dev/null >/dev/null
  "$program" "$binary" "$text" </dev/null >/dev/null
  cmp -s "$source" "$text" || { echo "round trip of $source changed the text" >&2; exit 1; }

  measure "$copy" "${copy_with_cat[@]}" "$source" "$copy";   catSeconds[compile,$size]=$best_ns
  measure "$copy" "${copy_with_dd[@]}" if="$source" of="$copy";    ddSeconds[compile,$size]=$best_ns
  measure "$binary" "$program" -c "$source" "$binary"; seconds[compile,$size]=$best_ns; cpuMs[compile,$size]=$best_cpu_ms; rss[compile,$size]=$peak_kb
  measure "$copy" "${copy_with_cat[@]}" "$text" "$copy";     catSeconds[decompile,$size]=$best_ns
  measure "$copy" "${copy_with_dd[@]}" if="$text" of="$copy";      ddSeconds[decompile,$size]=$best_ns
  measure "$text" "$program" "$binary" "$text";      seconds[decompile,$size]=$best_ns; cpuMs[decompile,$size]=$best_cpu_ms; rss[decompile,$size]=$peak_kb
  cmp -s "$source" "$text" || { echo "decompiled text of $source differs" >&2; exit 1; }
  bytesIn[compile,$size]=$(stat -c %s "$source");  bytesOut[compile,$size]=$(stat -c %s "$binary")
  bytesIn[decompile,$size]=$(stat -c %s "$binary"); bytesOut[decompile,$size]=$(stat -c %s "$text")
  rm -f "$copy"
done

echo "Vellcompiler on generated sources; fastest of $repeat runs; $(nproc) cores"
printf '%-10s %6s %9s %9s %9s %8s %9s %8s %8s %9s %8s\n' direction size_MB input_MB output_MB seconds cpu_s MB/s x_cat x_dd peak_MB x_size
for direction in compile decompile; do
  for size in "${sizes[@]}"; do
    key="$direction,$size"
    inMB=$(awk -v b="${bytesIn[$key]}" 'BEGIN{printf "%.1f", b/1e6}')
    outMB=$(awk -v b="${bytesOut[$key]}" 'BEGIN{printf "%.1f", b/1e6}')
    # Throughput counts the text source's bytes in both directions.
    textBytes=$([ "$direction" = compile ] && echo "${bytesIn[$key]}" || echo "${bytesOut[$key]}")
    larger=$(( bytesIn[$key] > bytesOut[$key] ? bytesIn[$key] : bytesOut[$key] ))
    budgetBase=$([ "$direction" = compile ] && echo "${bytesIn[$key]}" || echo "$larger")
    awk -v d="$direction" -v s="$size" -v i="$inMB" -v o="$outMB" -v ns="${seconds[$key]}" \
        -v cat="${catSeconds[$key]}" -v dd="${ddSeconds[$key]}" -v tb="$textBytes" \
        -v kb="${rss[$key]}" -v base="$budgetBase" -v cpu="${cpuMs[$key]}" 'BEGIN{
      printf "%-10s %6s %9s %9s %9.3f %8.2f %9.1f %8.2f %8.2f %9.1f %8.2f\n", d, s, i, o, ns/1e9, cpu/1000,
        tb/1e6/(ns/1e9), ns/cat, ns/dd, kb*1024/1e6, kb*1024/base }'
  done
  awk -v d="$direction" -v a="${seconds[$direction,${sizes[0]}]}" -v b="${seconds[$direction,${sizes[1]}]}" \
      -v c="${cpuMs[$direction,${sizes[0]}]}" -v e="${cpuMs[$direction,${sizes[1]}]}" \
      'BEGIN{cpu = c > 0 ? sprintf("%.2fx", e/c) : "too little to tell";  # time counts in 10 ms steps
             printf "%-10s growth %s MB -> %s MB: %.2fx the time (%s the processor time) for 10x the data\n", d, "'"${sizes[0]}"'", "'"${sizes[1]}"'", b/a, cpu}'
done
echo "seconds: fastest wall time; cpu_s: least user + system time"
echo "x_cat / x_dd: wall time relative to copying the same text with cat / dd bs=4M in this run"
echo "x_size: peak RSS over the input size (compile) or over the larger of input and output (decompile)"
echo "MB/s counts the text source's bytes in both directions"

# Shapes that cost the most per byte: a text whose keys and values are
# nearly all distinct (numbered keys, 11 hex digits a value; its binary file
# is larger than the text), a binary whose pool is 50 million one-byte
# strings that no record names, and the 20 MB source's binary padded with
# unnamed strings to one byte under a multiple of the 4 MiB read block.
echo
echo "Awkward shapes; fastest of $repeat runs"
printf '%-36s %9s %9s %8s %9s %8s\n' case input_MB seconds x_cat peak_MB x_size
keyed="$data/keyed100.txt"
[ -s "$keyed" ] || "$generate" 100 "$keyed" 7 keyed >/dev/null
"$program" -c "$keyed" "$data/keyed100.bin" </dev/null >/dev/null
"$program" "$data/keyed100.bin" "$data/keyed100.back" </dev/null >/dev/null
cmp -s "$keyed" "$data/keyed100.back" || { echo "round trip of $keyed changed the text" >&2; exit 1; }
unnamed="$data/unnamed-pool.bin"
padded="$data/padded.bin"
python3 - "$unnamed" "$data/source${sizes[0]}.bin" "$padded" <<'PY'
import os, struct, sys
unnamed, small, padded = sys.argv[1:4]
if not os.path.exists(unnamed) or os.path.getsize(unnamed) == 0:
    with open(unnamed, "wb") as f:
        f.write(struct.pack("<6I", 0x11B1, 1, 24, 0xFFFFFFFF, 0xFFFFFFFF, 0))
        f.write(b"r\0" + b"x\0" * 50_000_000)
block = 4 << 20
data = open(small, "rb").read()
target = (len(data) // block + 1) * block - 1
target += 4 * block if target - len(data) < block else 0
pad = target - len(data)
with open(padded, "wb") as f:
    f.write(data + b"x\0" * (pad // 2) + b"\0" * (pad % 2))
PY
shape() {  # name, file compared with cat, program arguments (the output last)...
  local name=$1 against=$2; shift 2
  measure "$data/copy" "${copy_with_cat[@]}" "$against" "$data/copy"; local cat_ns=$best_ns
  measure "${@: -1}" "$program" "$@"
  awk -v n="$name" -v b="$(stat -c %s "$against")" -v ns="$best_ns" -v cat="$cat_ns" -v kb="$peak_kb" 'BEGIN{
    printf "%-36s %9.1f %9.3f %8.2f %9.1f %8.2f\n", n, b/1e6, ns/1e9, ns/cat, kb*1024/1e6, kb*1024/b }'
}
shape "compile, nearly-distinct strings" "$keyed" -c "$keyed" "$data/keyed100.bin"
shape "decompile, nearly-distinct strings" "$data/keyed100.bin" "$data/keyed100.bin" "$data/keyed100.back"
shape "decompile, unnamed one-byte pool" "$unnamed" "$unnamed" "$data/unnamed.txt"
shape "decompile, padded to 4 MiB multiple - 1" "$padded" "$padded" "$data/padded.txt"
rm -f "$data/copy" "$data/keyed100.back" "$data/unnamed.txt" "$data/padded.txt"
echo "x_cat compares with cat of the larger of input and output; x_size is peak RSS over it"

# The library compiling in memory beside simdjson parsing the same tree as
# JSON, both warm; built only where libsimdjson-dev is installed.
beside="$build/bench/vell_bench_beside_simdjson"
echo
if [ -x "$beside" ]; then
  echo "Beside a top parser: ${sizes[1]} MB source, fastest of $repeat turns each"
  "$beside" "$data/source${sizes[1]}.txt" "$repeat"
  echo "Beside a top parser: nearly-distinct strings"
  "$beside" "$keyed" "$repeat" | tail -n +2
else
  echo "no $beside: install libsimdjson-dev and configure again for the row beside simdjson"
fi

if [ "${KEEP:-0}" != 1 ]; then
  rm -f "$data"/source200.* "$data"/back200.txt "$data/rss" "$data"/keyed100.* "$unnamed" "$padded"
fi
