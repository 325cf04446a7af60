#!/usr/bin/env bash
# The -l1 job with 86 modules at their message limits on the database of the 50 MB header, beside the
# same job without modules (its verify, read, write and seal alone): wall time and peak memory of each.
set -euo pipefail
out="$1/l1trace"
. "$(dirname "$0")/../bench-tools.sh"
gen="$build/bench/brix_header_gen"
brix="$build/brix/driver/brix"
require_tools "$gen" "$brix"
mkdir -p "$out/defs" "$out/inc"
cfg="$root/examples/config"

# The database of the 50 MB header (the one the target-job bench writes, when it is there).
db="$1/target-job/fw.db"
if [ ! -f "$db" ] || [ ! -f "$(dirname "$db")/_fw.db.check" ]; then
  db="$out/fw.db"
  "$gen" 50 "$out/fw_50mb.h" 1
  "$brix" -c "$out/fw_50mb.h" "$cfg/target.cfg" "$cfg/pc.cfg" "$db" "$out/fw_enum.txt" > "$out/c.log"
fi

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

measure() {  # prints "seconds peak_kb"
  /usr/bin/time -f "%e %M" -o "$out/time.log" "$@" > "$out/last.out" 2> "$out/last.err" || {
    echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
  cat "$out/time.log"
}
read -r s0 m0 < <(measure "$brix" -l1 "$out/noop.db" "$db" SYM "$out/inc/f0.c" "$out/inc/all0.h")
read -r s1 m1 < <(measure "$brix" -l1 "$out/l1.db" "$db" SYM "$out/inc/f.c" "$out/inc/all.h" "${modules[@]}")
printf "%-34s %8s %10s\n" run seconds peak_MB
awk -v s="$s0" -v m="$m0" 'BEGIN { printf "%-34s %8.2f %10.1f\n", "brix -l1, no modules (read+write)", s, m / 1024 }'
awk -v s="$s1" -v m="$m1" 'BEGIN { printf "%-34s %8.2f %10.1f\n", "brix -l1, 86 modules at limits", s, m / 1024 }'
awk -v a="$s1" -v b="$s0" -v ma="$m1" -v mb="$m0" 'BEGIN {
  printf "ratios:  time %.2f (goal 1.30), memory %.2f\n", a / (b > 0 ? b : 0.01), ma / mb }'
echo "messages $(cat "$out"/defs/*.l1tr | grep -c '^INFO'), database $(stat -c %s "$db") -> $(stat -c %s "$out/l1.db") bytes, generated C $(cat "$out"/defs/*.c "$out"/inc/*.h | wc -c) bytes"
