#!/usr/bin/env bash
# The C declaration reader against gcc and clang on generated firmware-like headers of 10 and 50 MB:
# the reader's two parses (target and PC, as the -c job runs them) and one -fsyntax-only pass of each
# compiler, with the ratios. The generated headers' sizeof values agree on both platforms, so the PC
# parse takes the target parse's tables. The same header behind one sizeof that differs between the
# platforms makes the PC parse run the grammar again: "replayed" over the target scan's tokens,
# "rescanned" over the text; the PC parse's own time in those runs, less its time when it takes the
# tables (storing the records, the same in all three), is its grammar and scan time, and the ratio of
# the two tells what the replay saves.
set -euo pipefail
out="$1/parse"
. "$(dirname "$0")/../bench-tools.sh"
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

# The best PC parse CPU seconds over the runs of NAME, after checking that each took route $2.
pc_parse_seconds() {
  local f
  for f in "$out/$1".*.out; do
    grep -q "^pc: .* ($2)" "$f" || { echo "FAILED: the PC parse did not take the route \"$2\"" >&2; exit 1; }
    sed -n 's/^pc: \([0-9.]*\) s .*/\1/p' "$f"
  done | sort -n | head -1
}

for mb in 10 50; do
  h="$out/fw_${mb}mb.h"
  "$gen" "$mb" "$h" 1
  # The compilers get the same text with the NVRAM blocks blanked (they are not C).
  c="$out/fw_${mb}mb.i"
  sed '/^BEGIN_NVRAM_DATA/,/^END_NVRAM_DATA/s/.*//' "$h" > "$c"
  # An enum is 1 byte on the target (ENUM_DEFAULT_USE FALSE) and an int on the PC side.
  d="$out/fw_${mb}mb_differs.h"
  { printf 'enum bench_differs { BENCH_DIFFERS_0 };\ntypedef char bench_differs_size[sizeof(enum bench_differs)];\n'; cat "$h"; } > "$d"
  measure_bytes=$(stat -c %s "$h")
  measure brix "${mb} MB brix (two parses)" "$bench" "$h" "$out/target.cfg" "$out/pc.cfg"
  measure replay "${mb} MB brix (PC parse replayed)" "$bench" "$d" "$out/target.cfg" "$out/pc.cfg"
  measure rescan "${mb} MB brix (PC parse rescanned)" "$bench" --rescan "$d" "$out/target.cfg" "$out/pc.cfg"
  measure gcc "${mb} MB gcc -fsyntax-only" gcc -fsyntax-only -w -x cpp-output "$c"
  measure clang "${mb} MB clang -fsyntax-only" clang -fsyntax-only -w -x cpp-output "$c"
  ratio "gcc / brix, CPU" "${cpu[gcc]}" "${cpu[brix]}" ">= 3"
  ratio "clang / brix, CPU" "${cpu[clang]}" "${cpu[brix]}" ">= 1.5"
  ratio "brix / clang, peak memory" "${mem[brix]}" "${mem[clang]}" "< 1"
  ratio "brix peak memory per input byte" "$((mem[brix] * 1024))" "$measure_bytes"
  ratio "gcc / brix with the PC parse replayed, CPU" "${cpu[gcc]}" "${cpu[replay]}"
  ratio "clang / brix with the PC parse replayed, CPU" "${cpu[clang]}" "${cpu[replay]}"
  # Grammar and scan time of the PC parse: its time on each route less its time when it takes the tables.
  store=$(pc_parse_seconds brix "tables shared")
  replayed=$(pc_parse_seconds replay replayed)
  rescanned=$(pc_parse_seconds rescan rescanned)
  echo "PC parse CPU s: tables shared $store, replayed $replayed, rescanned $rescanned"
  ratio "PC grammar and scan, rescan / replay" "$(awk -v n="$rescanned" -v s="$store" 'BEGIN { print n - s }')" \
    "$(awk -v r="$replayed" -v s="$store" 'BEGIN { d = r - s; print (d > 0.001 ? d : 0.001) }')" ">= 1.3"
  eval "brix_cpu_$mb=${cpu[brix]}"
done
ratio "growth: 50 MB / 10 MB, CPU" "$brix_cpu_50" "$brix_cpu_10" "<= 5.5"
