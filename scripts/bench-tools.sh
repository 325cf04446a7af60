# Sourced by every bench step: the project root, the build folder (BRIX_BUILD_DIR or build/), the check
# that a step's programs were built, the one way to measure a program and the shared 50 MB database.
#
# A step reads like this:
#   out="$1/mystep"; . "$(dirname "$0")/../bench-tools.sh"; require_tools "$brix"; mkdir -p "$out"
#   shared_database "$1"                                  # when it works on the shared database
#   measure job "brix -un" "$brix" -un "$out/x.db" "$shared_db" "$out/empty.un"
#   measure peer "cp + sha256sum" sh -c "cp '$shared_db' '$out/c.db' && sha256sum '$out/c.db'"
#   ratio "-un / peer, CPU" "${cpu[job]}" "${cpu[peer]}" "<= 2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRIX_BUILD_DIR:-$root/build}"
brix="$build/brix/driver/brix"
gen="$build/bench/brix_header_gen"
require_tools() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)"; exit 1; }
  done
}

# Runs per measured program (BENCH_REPEAT, default 3); a step may set bench_repeat before measuring.
bench_repeat="${BENCH_REPEAT:-3}"
# Input bytes of the programs measured next: when set, a row also shows MB/s of CPU time.
measure_bytes=""
# The figures of every measured program, by the NAME given to measure: wall and CPU (user + system)
# seconds and peak resident kilobytes.
declare -A wall cpu mem

# measure NAME LABEL COMMAND...: runs COMMAND bench_repeat times in a row, keeps each figure's best (the
# least: on a machine shared with other work the least disturbed run is the one that tells), stores them
# in wall[NAME], cpu[NAME] and mem[NAME] and prints one row of the step's table. The standard output of run
# I is left in $out/NAME.I.out, that of the last run also in $out/NAME.out. The runs in a row let every
# program meet memory as warm as it leaves it. A failing run stops the step with its first error lines.
measure() {
  local name="$1" label="$2" i
  local log="$out/$name.time"
  shift 2
  [ -n "${_bench_table_started:-}" ] || {
    printf "%-44s %8s %8s %9s %8s\n" run wall_s cpu_s peak_MB MB/s
    _bench_table_started=1
  }
  rm -f "$out/$name".*.out
  unset "wall[$name]" "cpu[$name]" "mem[$name]"
  for ((i = 1; i <= bench_repeat; i++)); do
    /usr/bin/time -f "%e %U %S %M" -o "$log" "$@" > "$out/$name.$i.out" 2> "$out/$name.err" || {
      echo "FAILED: $*" >&2; head -5 "$out/$name.err" >&2; exit 1; }
    read -r "wall[$name]" "cpu[$name]" "mem[$name]" < <(awk -v w="${wall[$name]:-}" -v c="${cpu[$name]:-}" -v kb="${mem[$name]:-}" '{
      t = $2 + $3
      printf "%.2f %.2f %d\n", (w == "" || $1 < w) ? $1 : w, (c == "" || t < c) ? t : c, (kb == "" || $4 < kb) ? $4 : kb }' "$log")
  done
  cp "$out/$name.$bench_repeat.out" "$out/$name.out"
  awk -v l="$label" -v w="${wall[$name]}" -v c="${cpu[$name]}" -v kb="${mem[$name]}" -v bytes="$measure_bytes" 'BEGIN {
    rate = bytes == "" ? "-" : sprintf("%.1f", bytes / 1048576 / (c > 0 ? c : 0.01))
    printf "%-44s %8.2f %8.2f %9.1f %8s\n", l, w, c, kb / 1024, rate }'
}

# ratio TEXT A B [GOAL]: prints A / B (B of 0 counts as 0.01 s) beside the goal it is held to.
ratio() {
  awk -v t="$1" -v a="$2" -v b="$3" -v g="${4:-}" 'BEGIN {
    printf "ratio  %-52s %6.2f%s\n", t, a / (b > 0 ? b : 0.01), g == "" ? "" : "  (goal " g ")" }'
}

# shared_database BENCH_OUT: the database of the generated 50 MB header (BENCH_DB_MB to change the size)
# that the database jobs' steps work on, built with the example configurations in BENCH_OUT/shared once
# per build of brix and its generator. Sets shared_header (the header, for its module names) and
# shared_db (the check file _NAME.check lies beside it).
shared_database() {
  local dir="$1/shared" mb="${BENCH_DB_MB:-50}"
  require_tools "$gen" "$brix"
  shared_header="$dir/fw_${mb}mb.h"
  shared_db="$dir/fw_${mb}mb.db"
  if [ ! -f "$shared_db" ] || [ "$brix" -nt "$shared_db" ] || [ "$gen" -nt "$shared_db" ]; then
    mkdir -p "$dir"
    rm -f "$shared_db"
    "$gen" "$mb" "$shared_header" 1
    "$brix" -c "$shared_header" "$root/examples/config/target.cfg" "$root/examples/config/pc.cfg" "$shared_db" \
      "$dir/fw_${mb}mb_enum.txt" > "$dir/c.log" || { echo "FAILED: brix -c on $shared_header" >&2; exit 1; }
  fi
}
