#!/usr/bin/env bash
# The whole -c job (both parses, identifier tables, NVRAM data, database, seal, enum file) on the
# generated 50 MB header, beside the reader's two parses alone and one gcc -fsyntax-only pass over the
# same text: wall time and peak resident memory of each, and what the job costs beyond its two parses.
set -euo pipefail
out="$1/target-job"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BRIX_BUILD_DIR:-$root/build}"
gen="$build/bench/brix_header_gen"
parse="$build/bench/brix_parse_bench"
brix="$build/brix/driver/brix"
for tool in "$gen" "$parse" "$brix"; do
  [ -x "$tool" ] || { echo "missing $tool (build first)"; exit 1; }
done
mkdir -p "$out"
cfg="$root/examples/config"

mb=50
h="$out/fw_${mb}mb.h"
"$gen" "$mb" "$h" 1
# gcc gets the same text with the NVRAM blocks blanked (they are not C).
c="$out/fw_${mb}mb.i"
sed '/^BEGIN_NVRAM_DATA/,/^END_NVRAM_DATA/s/.*//' "$h" > "$c"
bytes=$(stat -c %s "$h")

# One measured run: prints "seconds peak_kb".
measure() {
  local log="$out/time.log"
  /usr/bin/time -f "%e %M" -o "$log" "$@" > "$out/last.out" 2> "$out/last.err" || {
    echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
  cat "$log"
}

declare -A secs mem label
label[job]="brix -c (whole job)"
label[parse]="reader, two parses"
label[gcc]="gcc -fsyntax-only"
read -r secs[job] mem[job] < <(measure "$brix" -c "$h" "$cfg/target.cfg" "$cfg/pc.cfg" "$out/fw.db" "$out/fw_enum.txt")
read -r secs[parse] mem[parse] < <(measure "$parse" "$h" "$cfg/target.cfg" "$cfg/pc.cfg")
read -r secs[gcc] mem[gcc] < <(measure gcc -fsyntax-only -w -x cpp-output "$c")

printf "%-8s %-22s %8s %8s %10s\n" size run seconds MB/s peak_MB
for run in job parse gcc; do
  awk -v mb="$mb" -v l="${label[$run]}" -v s="${secs[$run]}" -v kb="${mem[$run]}" -v bytes="$bytes" 'BEGIN {
    printf "%-8s %-22s %8.2f %8.1f %10.1f\n", mb "MB", l, s, (bytes / 1048576) / (s > 0 ? s : 0.01), kb / 1024 }'
done
awk -v j="${secs[job]}" -v p="${secs[parse]}" -v g="${secs[gcc]}" -v jm="${mem[job]}" -v pm="${mem[parse]}" 'BEGIN {
  printf "ratios:  job time / two parses %.2f, job memory / two parses %.2f, gcc time / job time %.2f\n",
         j / (p > 0 ? p : 0.01), jm / pm, g / (j > 0 ? j : 0.01) }'
echo "database $(stat -c %s "$out/fw.db") bytes, enum file $(wc -l < "$out/fw_enum.txt") lines"
