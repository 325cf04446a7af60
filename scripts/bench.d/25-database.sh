#!/usr/bin/env bash
# The database at scale, on the shared database of the generated 50 MB header: the frame of a database
# job with no steps of its own (verify, read, write, seal) beside cp plus sha256sum of the same file, and
# -dump beside a plain read and the frame.
set -euo pipefail
out="$1/database"
. "$(dirname "$0")/../bench-tools.sh"
tool="$build/bench/brix_database_bench"
require_tools "$brix" "$tool"
mkdir -p "$out"
shared_database "$1"
db="$shared_db"

measure read "read only" "$tool" read "$db"
measure frame "frame, no steps (read+write+seal)" "$tool" frame "$db" "$out/copy.db"
measure cp "cp + sha256sum" sh -c "cp '$db' '$out/plain.db' && sha256sum '$out/plain.db'"
measure dump "brix -dump" sh -c "'$brix' -dump '$db' > '$out/fw.json'"
echo "database $(stat -c %s "$db") bytes, JSON $(stat -c %s "$out/fw.json") bytes"
ratio "frame / (cp + sha256sum), CPU" "${cpu[frame]}" "${cpu[cp]}" "<= 2"
ratio "frame / (cp + sha256sum), wall" "${wall[frame]}" "${wall[cp]}" "<= 2"
ratio "dump / frame, CPU" "${cpu[dump]}" "${cpu[frame]}" "<= 3"
ratio "dump / read, peak memory" "${mem[dump]}" "${mem[read]}" "<= 1.5"
