#!/usr/bin/env bash
# The -l1 job with 86 modules at their message limits on the shared database of the 50 MB header, beside
# the same job without modules (its verify, read, write and seal alone).
set -euo pipefail
out="$1/l1trace"
. "$(dirname "$0")/../bench-tools.sh"
require_tools "$brix"
mkdir -p "$out/defs" "$out/inc"
shared_database "$1"
db="$shared_db"

# 86 modules, each at the limit of its position: 32 messages up to the 7th, 64 up to the 22nd, 256 after.
modules=()
for p in $(seq 0 85); do
  n=256; [ "$p" -lt 22 ] && n=64; [ "$p" -lt 7 ] && n=32
  f="$out/defs/mod$p.l1tr"
  awk -v p="$p" -v n="$n" 'BEGIN {
    printf "[DEFAULT]\nM%d ON%s\n[CLASS]\n", p, (p % 3 == 1 ? " BUFFER" : "")
    for (c = 0; c < 32; c++) printf "C%d %s\n", c, (c % 2 ? "OFF" : "ON")
    printf "[STRING]\nS%d { \"a\", \"b\", \"c\" }\n[MESSAGE]\n", p
    split("%d %l|%c %b %f %s|%ul %xl %d %d %l %l %l %l|no arguments|%-4xd\\t%s %f %f %f", f, "|")
    for (m = 0; m < n; m++) printf "INFO M%d_MSG%d C%d \"value %s\"\n", p, m, m % 32, f[m % 5 + 1]
  }' > "$f"
  modules+=("$f")
done

measure noop "brix -l1, no modules (read+write)" "$brix" -l1 "$out/noop.db" "$db" SYM "$out/inc/f0.c" "$out/inc/all0.h"
measure l1 "brix -l1, 86 modules at limits" "$brix" -l1 "$out/l1.db" "$db" SYM "$out/inc/f.c" "$out/inc/all.h" "${modules[@]}"
ratio "86 modules / no modules, wall" "${wall[l1]}" "${wall[noop]}" "1.30"
ratio "86 modules / no modules, peak memory" "${mem[l1]}" "${mem[noop]}"
echo "messages $(cat "$out"/defs/*.l1tr | grep -c '^INFO'), database $(stat -c %s "$db") -> $(stat -c %s "$out/l1.db") bytes, generated C $(cat "$out"/defs/*.c "$out"/inc/*.h | wc -c) bytes"
