#!/usr/bin/env bash
# -ss on two copies of the database of the generated 50 MB header, beside two plain reads and one write
# of the same files (brix_database_bench roundtrip; goal: -ss within 1.5x of it); and -rle on a generated 500 MB
# trace file beside cat copying it (goal: within 4x). Wall time and peak resident memory of each.
set -euo pipefail
out="$1/split"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BRIX_BUILD_DIR:-$root/build}"
gen="$build/bench/brix_header_gen"
roundtrip="$build/bench/brix_database_bench"
brix="$build/brix/driver/brix"
for tool in "$gen" "$roundtrip" "$brix"; do
  [ -x "$tool" ] || { echo "missing $tool (build first)"; exit 1; }
done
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
python3 - "$trace" <<'PY'
import random, sys
random.seed(7)
strings = []
for i in range(20000):
    parts = []
    for _ in range(random.randint(1, 6)):
        if random.random() < 0.2:
            parts.append(random.choice("-= *.") * random.randint(2, 300))
        elif random.random() < 0.1:
            parts.append(bytes([random.randint(0x80, 0xFF)]).decode("latin-1") * random.randint(1, 3))
        else:
            parts.append(random.choice(["state %d", "call %d", "cause 0x%x", "len %u", " -> ", "buf ", "ok"]))
    strings.append("".join(parts))
lines = []
for i in range(60000):
    k = random.randrange(len(strings))
    if i % 7 == 0:
        lines.append("/* group %d */" % i)
    lines.append('    TRC_MSG(TRC_%d_%d, "%s", a, b)' % (k, i, strings[k]))
block = ("\n".join(lines) + "\n").encode("latin-1")
with open(sys.argv[1], "wb") as f:
    for _ in range(500 * 1024 * 1024 // len(block) + 1):
        f.write(block)
PY
read -r rle_s rle_kb < <(measure "$brix" -rle "$out/trace_rle.h" "$trace")
cp "$out/last.out" "$out/rle.log"
read -r cat_s cat_kb < <(measure sh -c "cat '$trace' > '$out/trace_copy.h'")
row "brix -rle ($(( $(stat -c %s "$trace") / 1048576 )) MB)" "$rle_s" "$rle_kb"
row "cat" "$cat_s" "$cat_kb"
awk -v a="$rle_s" -v b="$cat_s" 'BEGIN { printf "ratio:  -rle / cat %.2f (goal 4)\n", a / (b > 0 ? b : 0.01) }'
sed -n 's/^There are /  /p' "$out/rle.log"
rm -f "$trace" "$out/trace_rle.h" "$out/trace_copy.h"
