#!/usr/bin/env bash
# The whole -c job (configurations, both parses, identifier tables, NVRAM data, database, seal, enum
# file) on firmware-like generated headers of 10 and 50 MB (brix_header_gen --firmware: long names with
# common prefixes and suffixes, many sizeof of records holding pointers and longs, NVRAM blocks), with a
# PC description of 8-byte pointers and longs, so that the PC side differs from the target. Beside it,
# in the same run: the reader's two parses alone, and one gcc and one clang -fsyntax-only pass over the
# same text. CPU time (user + system) and peak resident memory of each, with the ratios against the goals.
set -euo pipefail
out="$1/target-job"
. "$(dirname "$0")/../bench-tools.sh"
gen="$build/bench/brix_header_gen"
parse="$build/bench/brix_parse_bench"
brix="$build/brix/driver/brix"
require_tools "$gen" "$parse" "$brix"
mkdir -p "$out"
target_cfg="$root/examples/config/target.cfg"
pc_cfg="$out/pc64.cfg"
cat > "$pc_cfg" <<'CFG'
/* A 64-bit PC: pointers and longs of 8 bytes. */
CHAR_SIZE 1; SHORT_SIZE 2; SHORT_ALIGN 2; INT_SIZE 4; INT_ALIGN 4; LONG_SIZE 8; LONG_ALIGN 8;
LLONG_SIZE 8; LLONG_ALIGN 8; DOUBLE_ALIGN 8; POINTER_SIZE 8; POINTER_ALIGN 8; STRUCT_ALIGN 8;
ENUM_DEFAULT_USE TRUE; ENUM_DEFAULT_TYPE INT; ENDIAN LITTLE;
CFG

# Each program runs BENCH_REPEAT times in a row (default 3); its figures are those of the run with the
# least CPU time, which stays meaningful on a machine shared with other work.
repeat="${BENCH_REPEAT:-3}"

# One measured run: appends "wall_seconds cpu_seconds peak_kb" to the file $1.
measure() {
  local into="$1" log="$out/time.log"
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$log" "$@" > "$out/last.out" 2> "$out/last.err" || {
    echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$log" >> "$into"
}
best() { sort -k2,2n "$1" | head -1; }

printf "%-6s %-22s %8s %8s %8s %10s\n" size run wall_s cpu_s MB/s peak_MB
for mb in 10 50; do
  h="$out/fw_${mb}mb.h"
  "$gen" --firmware "$mb" "$h" 1
  # The compilers get the same text with the NVRAM blocks blanked (they are not C).
  c="$out/fw_${mb}mb.i"
  sed '/^BEGIN_NVRAM_DATA/,/^END_NVRAM_DATA/s/.*//' "$h" > "$c"
  bytes=$(stat -c %s "$h")
  declare -A wall secs mem label
  label[job]="brix -c (whole job)"
  label[parse]="reader, two parses"
  label[gcc]="gcc -fsyntax-only"
  label[clang]="clang -fsyntax-only"
  rm -f "$out"/runs.*
  for ((i = 0; i < repeat; i++)); do
    measure "$out/runs.job" "$brix" -c "$h" "$target_cfg" "$pc_cfg" "$out/fw.db" "$out/fw_enum.txt"
  done
  grep -q "Reading PC data succeeded" "$out/last.out" || { echo "brix -c did not read the header"; exit 1; }
  for ((i = 0; i < repeat; i++)); do measure "$out/runs.parse" "$parse" "$h" "$target_cfg" "$pc_cfg"; done
  route=$(sed -n 's/^pc: [0-9.]* s (\([^)]*\)).*/\1/p' "$out/last.out")
  for ((i = 0; i < repeat; i++)); do measure "$out/runs.gcc" gcc -fsyntax-only -w -x cpp-output "$c"; done
  for ((i = 0; i < repeat; i++)); do measure "$out/runs.clang" clang -fsyntax-only -w -x cpp-output "$c"; done
  for run in job parse gcc clang; do
    read -r wall[$run] secs[$run] mem[$run] < <(best "$out/runs.$run")
    awk -v mb="$mb" -v l="${label[$run]}" -v w="${wall[$run]}" -v s="${secs[$run]}" -v kb="${mem[$run]}" -v bytes="$bytes" 'BEGIN {
      printf "%-6s %-22s %8.2f %8.2f %8.1f %10.1f\n", mb "MB", l, w, s, (bytes / 1048576) / (s > 0 ? s : 0.01), kb / 1024 }'
  done
  awk -v j="${secs[job]}" -v p="${secs[parse]}" -v g="${secs[gcc]}" -v c="${secs[clang]}" -v jm="${mem[job]}" -v cm="${mem[clang]}" 'BEGIN {
    j = j > 0 ? j : 0.01
    printf "ratios:  gcc / job %.2f (goal >= 3), clang / job %.2f (goal >= 1.5), job memory / clang memory %.2f (goal < 1); job / two parses %.2f\n",
           g / j, c / j, jm / cm, j / (p > 0 ? p : 0.01) }'
  echo "         PC parse: $route; database $(stat -c %s "$out/fw.db") bytes, enum file $(wc -l < "$out/fw_enum.txt") lines, $(grep -c '^LID_BIT' "$h") LIDs"
done
