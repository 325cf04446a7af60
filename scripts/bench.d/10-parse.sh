#!/usr/bin/env bash
# The C declaration reader against gcc and clang on generated firmware-like headers of 10 and 50 MB:
# wall time, MB/s and peak resident memory of the reader's two parses (target and PC, as the -c job
# runs them) and of one -fsyntax-only pass of each compiler, with the ratios. The generated headers'
# sizeof values agree on both platforms, so the PC parse takes the target parse's tables. The same
# header behind one sizeof that differs between the platforms makes the PC parse run the grammar
# again: "replayed" over the target scan's tokens, "rescanned" over the text; the PC parse's own time
# in those runs, less its time when it takes the tables (storing the records, the same in all three),
# is its grammar and scan time, and the ratio of the two tells what the replay saves.
set -euo pipefail
out="$1"
. "$(dirname "$0")/../bench-tools.sh"
gen="$build/bench/brix_header_gen"
bench="$build/bench/brix_parse_bench"
require_tools "$gen" "$bench"
mkdir -p "$out"

cat > "$out/target.cfg" <<'CFG'
// ARM-like 32-bit handset
CHAR_SIZE 1; SHORT_SIZE 2; INT_SIZE 4; LONG_SIZE 4; LLONG_SIZE 8; POINTER_SIZE 4;
LLONG_ALIGN 8; DOUBLE_ALIGN 8; STRUCT_ALIGN 8; ENUM_DEFAULT_USE FALSE; ENDIAN LITTLE;
CFG
cat > "$out/pc.cfg" <<'CFG'
// PC side
LONG_SIZE 4; POINTER_SIZE 4; LLONG_ALIGN 8; DOUBLE_ALIGN 8; STRUCT_ALIGN 8; ENUM_DEFAULT_USE TRUE;
CFG

# Each program runs BENCH_REPEAT times in a row (default 3) and the figures are those of its run with
# the least CPU time (user + system), which stays meaningful on a machine shared with other work. In a
# virtual machine the first touch of memory that another process just gave back can cost more than the
# work itself; the runs in a row let every program meet memory as warm as it leaves it. MB/s and the
# ratios use that CPU time.
repeat="${BENCH_REPEAT:-3}"

# One measured run: appends "wall_seconds cpu_seconds peak_kb" to the file $1.
measure() {
  local into="$1" log="$out/time.log"
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$log" "$@" > "$out/last.out" 2> "$out/last.err" || {
    echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$log" >> "$into"
}

# The best of the runs recorded in file $1.
best() { sort -k2,2n "$1" | head -1; }

# Appends the PC parse's seconds of the last run to the file $1, after checking that it took route $2.
pc_parse_seconds() {
  grep -q "^pc: .* ($2)" "$out/last.out" || { echo "FAILED: the PC parse did not take the route \"$2\"" >&2; return 1; }
  sed -n 's/^pc: \([0-9.]*\) s .*/\1/p' "$out/last.out" >> "$1"
}

printf "%-8s %-24s %8s %8s %8s %10s %10s\n" size run wall_s cpu_s MB/s peak_MB bytes/byte
for mb in 10 50; do
  h="$out/fw_${mb}mb.h"
  "$gen" "$mb" "$h" 1
  # The compilers get the same text with the NVRAM blocks blanked (they are not C).
  c="$out/fw_${mb}mb.i"
  sed '/^BEGIN_NVRAM_DATA/,/^END_NVRAM_DATA/s/.*//' "$h" > "$c"
  bytes=$(stat -c %s "$h")
  declare -A wall secs mem
  rm -f "$out"/runs.* "$out"/pcparse.*
  for ((i = 0; i < repeat; i++)); do
    measure "$out/runs.brix" "$bench" "$h" "$out/target.cfg" "$out/pc.cfg"
    pc_parse_seconds "$out/pcparse.shared" "tables shared"
  done
  # An enum is 1 byte on the target (ENUM_DEFAULT_USE FALSE) and an int on the PC side.
  d="$out/fw_${mb}mb_differs.h"
  { printf 'enum bench_differs { BENCH_DIFFERS_0 };\ntypedef char bench_differs_size[sizeof(enum bench_differs)];\n'; cat "$h"; } > "$d"
  for ((i = 0; i < repeat; i++)); do
    measure "$out/runs.replay" "$bench" "$d" "$out/target.cfg" "$out/pc.cfg"
    pc_parse_seconds "$out/pcparse.replay" replayed
    measure "$out/runs.rescan" "$bench" --rescan "$d" "$out/target.cfg" "$out/pc.cfg"
    pc_parse_seconds "$out/pcparse.rescan" rescanned
  done
  for ((i = 0; i < repeat; i++)); do measure "$out/runs.gcc" gcc -fsyntax-only -w -x cpp-output "$c"; done
  for ((i = 0; i < repeat; i++)); do measure "$out/runs.clang" clang -fsyntax-only -w -x cpp-output "$c"; done
  for run in brix replay rescan gcc clang; do
    read -r wall[$run] secs[$run] mem[$run] < <(best "$out/runs.$run")
  done
  for run in brix replay rescan gcc clang; do
    label="$run"
    [ "$run" = brix ] && label="brix (two parses)"
    [ "$run" = replay ] && label="brix (PC parse replayed)"
    [ "$run" = rescan ] && label="brix (PC parse rescanned)"
    awk -v mb="$mb" -v label="$label" -v w="${wall[$run]}" -v s="${secs[$run]}" -v kb="${mem[$run]}" -v bytes="$bytes" 'BEGIN {
      printf "%-8s %-24s %8.2f %8.2f %8.1f %10.1f %10.2f\n", mb "MB", label, w, s, (bytes / 1048576) / (s > 0 ? s : 0.01),
             kb / 1024, kb * 1024 / bytes }'
  done
  awk -v b="${secs[brix]}" -v r="${secs[replay]}" -v g="${secs[gcc]}" -v c="${secs[clang]}" -v bm="${mem[brix]}" -v cm="${mem[clang]}" 'BEGIN {
    printf "ratios:  gcc time / brix time %.2f (goal >= 3), clang time / brix time %.2f (goal >= 1.5), brix memory / clang memory %.2f (goal < 1)\n",
           g / b, c / b, bm / cm
    printf "         with the PC parse replayed: gcc / brix %.2f, clang / brix %.2f\n", g / r, c / r }'
  # Best PC parse times (CPU seconds) of each route; grammar and scan time is that less the store.
  store=$(sort -n "$out/pcparse.shared" | head -1)
  replayed=$(sort -n "$out/pcparse.replay" | head -1)
  rescanned=$(sort -n "$out/pcparse.rescan" | head -1)
  awk -v s="$store" -v r="$replayed" -v n="$rescanned" 'BEGIN {
    printf "PC parse: tables shared %.3f s, replayed %.3f s, rescanned %.3f s; grammar and scan: rescan / replay %.2f (replay kept at >= 1.3)\n",
           s, r, n, (n - s) / ((r - s) > 0.001 ? (r - s) : 0.001) }'
  eval "brix_secs_$mb=${secs[brix]}"
done
awk -v a="$brix_secs_10" -v b="$brix_secs_50" 'BEGIN { printf "growth:  50 MB run / 10 MB run %.2f (goal <= 5.5)\n", b / a }'
