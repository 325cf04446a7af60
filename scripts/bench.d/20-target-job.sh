#!/usr/bin/env bash
# The whole -c job (configurations, both parses, identifier tables, NVRAM data, database, seal, enum
# file) on generated headers of 10 and 50 MB in two shapes, with a PC description of 8-byte pointers and
# longs so that the PC side differs from the target:
#   firmware  brix_header_gen --firmware: long names with common prefixes and suffixes, many sizeof of
#             records holding pointers and longs, NVRAM blocks in every other module;
#   distinct  brix_header_gen --distinct: the same with names drawn mostly once (over 600,000 distinct
#             identifiers in 50 MB), NVRAM blocks in a fifth of the modules.
# Beside it, in the same run: the reader's two parses alone, and gcc and clang -fsyntax-only over the
# same text, best of BENCH_REPEAT (default 5) runs, with the ratios against the goals.
set -euo pipefail
out="$1/target-job"
. "$(dirname "$0")/../bench-tools.sh"
parse="$build/bench/brix_parse_bench"
require_tools "$gen" "$parse" "$brix"
mkdir -p "$out"
bench_repeat="${BENCH_REPEAT:-5}"
target_cfg="$root/examples/config/target.cfg"
pc_cfg="$out/pc64.cfg"
cat > "$pc_cfg" <<'CFG'
/* A 64-bit PC: pointers and longs of 8 bytes. */
CHAR_SIZE 1; SHORT_SIZE 2; SHORT_ALIGN 2; INT_SIZE 4; INT_ALIGN 4; LONG_SIZE 8; LONG_ALIGN 8;
LLONG_SIZE 8; LLONG_ALIGN 8; DOUBLE_ALIGN 8; POINTER_SIZE 8; POINTER_ALIGN 8; STRUCT_ALIGN 8;
ENUM_DEFAULT_USE TRUE; ENUM_DEFAULT_TYPE INT; ENDIAN LITTLE;
CFG

for shape in ${BENCH_SHAPES:-firmware distinct}; do
  for mb in ${BENCH_SIZES:-10 50}; do
    h="$out/${shape}_${mb}mb.h"
    db="$out/${shape}_${mb}mb.db"
    "$gen" "--$shape" "$mb" "$h" 1
    # The compilers get the same text with the NVRAM blocks blanked (they are not C).
    c="$out/${shape}_${mb}mb.i"
    sed '/^BEGIN_NVRAM_DATA/,/^END_NVRAM_DATA/s/.*//' "$h" > "$c"
    measure_bytes=$(stat -c %s "$h")
    at="$shape $mb MB"
    measure job "$at brix -c (whole job)" "$brix" -c "$h" "$target_cfg" "$pc_cfg" "$db" "$out/${shape}_${mb}mb_enum.txt"
    grep -q "Reading PC data succeeded" "$out/job.out" || { echo "brix -c did not read the header"; exit 1; }
    measure parse "$at reader, two parses" "$parse" "$h" "$target_cfg" "$pc_cfg"
    route=$(sed -n 's/^pc: [0-9.]* s (\([^)]*\)).*/\1/p' "$out/parse.out")
    measure gcc "$at gcc -fsyntax-only" gcc -fsyntax-only -w -x cpp-output "$c"
    measure clang "$at clang -fsyntax-only" clang -fsyntax-only -w -x cpp-output "$c"
    ratio "$at gcc / job, wall" "${wall[gcc]}" "${wall[job]}" ">= 4"
    ratio "$at clang / job, wall" "${wall[clang]}" "${wall[job]}" ">= 2"
    ratio "$at gcc / job, CPU" "${cpu[gcc]}" "${cpu[job]}" ">= 3"
    ratio "$at clang / job, CPU" "${cpu[clang]}" "${cpu[job]}" ">= 1.5"
    ratio "$at job / clang, peak memory" "${mem[job]}" "${mem[clang]}" "<= 0.7"
    ratio "$at job / two parses, CPU" "${cpu[job]}" "${cpu[parse]}"
    echo "$at: PC parse $route; database $(stat -c %s "$db") bytes, enum file $(wc -l < "$out/${shape}_${mb}mb_enum.txt") lines, $(grep -c '^LID_BIT' "$h") LIDs"
    rm -f "$c"
  done
done
