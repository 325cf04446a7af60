#!/usr/bin/env bash
# -ss on two copies of the shared database of the generated 50 MB header, beside two plain reads and one write
# of the same files (brix_database_bench roundtrip; goal: -ss within 1.5x of it); and -rle on a generated 500 MB
# trace file beside cat copying it (goal: within 4x).
set -euo pipefail
out="$1/split"
. "$(dirname "$0")/../bench-tools.sh"
roundtrip="$build/bench/brix_database_bench"
require_tools "$roundtrip" "$brix"
mkdir -p "$out"
shared_database "$1"

# Two copies of the shared database, and every third of its modules on the MNT side (the first four ids
# belong to custom modules there).
cp "$shared_db" "$out/a.db"
cp "$shared_db" "$out/b.db"
sed -n 's/^  \(MOD_[A-Z0-9_]*\),$/\1/p' "$shared_header" | awk 'NR > 4 && NR % 3 == 1' | { echo "[MNT]"; cat; } > "$out/routing.txt"
measure ss "brix -ss ($(stat -c %s "$out/a.db") bytes each)" "$brix" -ss "$out/ss.db" "$out/a.db" "$out/b.db" "$out/routing.txt" "$out/route.c"
measure rt "two reads and one write" "$roundtrip" roundtrip "$out/rt.db" "$out/a.db" "$out/b.db"
ratio "-ss / reads and write, wall" "${wall[ss]}" "${wall[rt]}" "1.5"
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
measure_bytes=$(stat -c %s "$trace")
measure rle "brix -rle ($((measure_bytes / 1048576)) MB)" "$brix" -rle "$out/trace_rle.h" "$trace"
measure cat "cat" sh -c "cat '$trace' > '$out/trace_copy.h'"
ratio "-rle / cat, wall" "${wall[rle]}" "${wall[cat]}" "4"
sed -n 's/^There are /  /p' "$out/rle.out"
rm -f "$trace" "$out/trace_rle.h" "$out/trace_copy.h"
