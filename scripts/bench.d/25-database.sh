#!/usr/bin/env bash
# The database at scale, on the database that the whole -c job wrote for the generated 50 MB header
# (20-target-job.sh): the frame of a database job with no steps of its own (verify, read, write, seal)
# beside cp plus sha256sum of the same file, and -dump beside a plain read and the frame.
set -euo pipefail
out="$1/database"
. "$(dirname "$0")/../bench-tools.sh"
brix="$build/brix/driver/brix"
tool="$build/bench/brix_database_bench"
require_tools "$brix" "$tool"
mkdir -p "$out"
db="$1/target-job/fw.db"
if [ ! -f "$db" ]; then
  echo "missing $db (run 20-target-job.sh first)"
  exit 1
fi
# The frame verifies its input, so the input needs its check file (the -c job wrote it).
[ -f "$(dirname "$db")/_$(basename "$db").check" ] || { echo "missing the check file of $db"; exit 1; }

# Best of three runs: prints "seconds peak_kb" (user+system CPU seconds).
measure() {
  local log="$out/time.log" best="" best_kb=""
  for _ in 1 2 3; do
    /usr/bin/time -f "%U %S %M" -o "$log" bash -c "$1" > /dev/null 2> "$out/last.err" || {
      echo "FAILED: $1" >&2; head -5 "$out/last.err" >&2; return 1; }
    read -r u s kb < "$log"
    local t
    t=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; best_kb=$kb; fi
  done
  echo "$best $best_kb"
}

declare -A secs mem
read -r secs[read] mem[read] < <(measure "'$tool' read '$db'")
read -r secs[frame] mem[frame] < <(measure "'$tool' frame '$db' '$out/copy.db'")
read -r secs[cp] mem[cp] < <(measure "cp '$db' '$out/plain.db' && sha256sum '$out/plain.db'")
read -r secs[dump] mem[dump] < <(measure "'$brix' -dump '$db' > '$out/fw.json'")

echo "database $(stat -c %s "$db") bytes, JSON $(stat -c %s "$out/fw.json") bytes"
printf "%-36s %8s %10s\n" run cpu_s peak_MB
for run in read frame cp dump; do
  case $run in
    read) l="read only";; frame) l="frame, no steps (read+write+seal)";;
    cp) l="cp + sha256sum";; dump) l="brix -dump";;
  esac
  awk -v l="$l" -v s="${secs[$run]}" -v kb="${mem[$run]}" 'BEGIN { printf "%-36s %8.2f %10.1f\n", l, s, kb / 1024 }'
done
awk -v f="${secs[frame]}" -v c="${secs[cp]}" -v d="${secs[dump]}" -v dm="${mem[dump]}" -v rm="${mem[read]}" 'BEGIN {
  z = 0.01
  printf "goals:   frame / (cp + sha256sum) %.2f (<= 3), dump / frame %.2f (<= 3), dump memory / read memory %.2f (<= 1.5)\n",
         f / (c > z ? c : z), d / (f > z ? f : z), dm / rm }'
