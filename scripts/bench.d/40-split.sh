#!/usr/bin/env bash
# -ss on two copies of the database of the generated 50 MB header, beside two plain reads and one write
# of the same files (brix_database_bench roundtrip; goal: -ss within 1.5x of it); and -rle on a generated 500 MB
# trace file beside cat copying it (goal: within 4x). Wall time and peak resident memory of each.
set -euo pipefail
out="$1/split"
. "$(dirname "$0")/../bench-tools.sh"
gen="$build/bench/brix_header_gen"
roundtrip="$build/bench/brix_database_bench"
brix="$build/brix/driver/brix"
require_tools "$gen" "$roundtrip" "$brix"
mkdir -p "$out"
cfg="$root/examples/config"

measure() {  # prints "seconds peak_kb"
  local log="$out/time.log"
  /usr/bin/time -f "%e %M" -o "$log" "$@" > "$out/last.out" 2> "$out/last.err" || {
    echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
  cat "$log"
}
row() {  # row LABEL SECONDS PEAK_KB
  awk -v l="$1" -v s="$2" -v kb="$3" 'BEGIN { printf "%-34s %8.2f %10.1f\n", l, s, kb / 1024 }'
}

# The database of the 50 MB header, and every third of its modules on the MNT side (the first four ids
# belong to custom modules there).
h="$out/fw_50mb.h"
"$gen" 50 "$h" 1
"$brix" -c "$h" "$cfg/target.cfg" "$cfg/pc.cfg" "$out/a.db" "$out/fw_enum.txt" > "$out/c.log"
cp "$out/a.db" "$out/b.db"
sed -n 's/^  \(MOD_[A-Z0-9_]*\),$/\1/p' "$h" | awk 'NR > 4 && NR % 3 == 1' | { echo "[MNT]"; cat; } > "$out/routing.txt"
rm -f "$h"

printf "%-34s %8s %10s\n" run seconds peak_MB
read -r ss_s ss_kb < <(measure "$brix" -ss "$out/ss.db" "$out/a.db" "$out/b.db" "$out/routing.txt" "$out/route.c")
read -r rt_s rt_kb < <(measure "$roundtrip" roundtrip "$out/rt.db" "$out/a.db" "$out/b.db")
row "brix -ss ($(stat -c %s "$out/a.db") bytes each)" "$ss_s" "$ss_kb"
row "two reads and one write" "$rt_s" "$rt_kb"
awk -v a="$ss_s" -v b="$rt_s" 'BEGIN { printf "ratio:  -ss / reads and write %.2f (goal 1.5)\n", a / (b > 0 ? b : 0.01) }'
rm -f "$out/a.db" "$out/b.db" "$out/ss.db" "$out/rt.db"

# 500 MB of trace definitions: 20000 different strings with runs and bytes above 0x80, each used often.
trace="$out/trace_500mb.h"
LC_ALL=C awk 'BEGIN {
  srand(7)
  split("state %d|call %d|cause 0x%x|len %u| -> |buf |ok", words, "|")
  split("-|=| |*|.", fill, "|")
  for (i = 0; i < 20000; i++) {
    s = ""
    for (p = int(rand() * 6) + 1; p > 0; p--) {
      r = rand()
      if (r < 0.2) {
        c = fill[int(rand() * 5) + 1]; run = c
        for (n = int(rand() * 299) + 1; n > 0; n--) run = run c
        s = s run
      } else if (r < 0.28) {
        c = sprintf("%c", 128 + int(rand() * 128)); s = s c c
      } else s = s words[int(rand() * 7) + 1]
    }
    strings[i] = s
  }
  for (i = 0; i < 60000; i++) {
    if (i % 7 == 0) print "/* group " i " */"
    k = int(rand() * 20000)
    print "    TRC_MSG(TRC_" k "_" i ", \"" strings[k] "\", a, b)"
  }
}' > "$out/block.h"
: > "$trace"
while [ "$(stat -c %s "$trace")" -lt $((500 * 1048576)) ]; do cat "$out/block.h" >> "$trace"; done
rm -f "$out/block.h"
read -r rle_s rle_kb < <(measure "$brix" -rle "$out/trace_rle.h" "$trace")
cp "$out/last.out" "$out/rle.log"
read -r cat_s cat_kb < <(measure sh -c "cat '$trace' > '$out/trace_copy.h'")
row "brix -rle ($(( $(stat -c %s "$trace") / 1048576 )) MB)" "$rle_s" "$rle_kb"
row "cat" "$cat_s" "$cat_kb"
awk -v a="$rle_s" -v b="$cat_s" 'BEGIN { printf "ratio:  -rle / cat %.2f (goal 4)\n", a / (b > 0 ? b : 0.01) }'
sed -n 's/^There are /  /p' "$out/rle.log"
rm -f "$trace" "$out/trace_rle.h" "$out/trace_copy.h"
