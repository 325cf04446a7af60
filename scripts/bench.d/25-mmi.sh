#!/usr/bin/env bash
# The custom information job and the screen-id candidate header.
# -cm: a 5 MB custom header folded into the database of the generated 50 MB header, beside its peers in
# the same run: the reader's two parses of the custom header, and the job's read, tables and write with
# nothing to merge (-cm with a header of one enum). Goal: -cm within 1.2x of their sum.
# -src: an MMI tree of 2,000 files beside one `grep -r` over it.
set -euo pipefail
out="$1/mmi"
. "$(dirname "$0")/../bench-tools.sh"
gen="$build/bench/brix_header_gen"
parse="$build/bench/brix_parse_bench"
brix="$build/brix/driver/brix"
require_tools "$gen" "$parse" "$brix"
mkdir -p "$out"
cfg="$root/examples/config"
db_mb="${BENCH_DB_MB:-50}"
custom_mb="${BENCH_CUSTOM_MB:-5}"
repeat="${BENCH_REPEAT:-3}"

# The best of $repeat runs (least user + system time): prints "cpu_seconds peak_kb".
measure() {
  local best="" log="$out/time.log"
  for _ in $(seq "$repeat"); do
    /usr/bin/time -f "%U %S %M" -o "$log" "$@" > "$out/last.out" 2> "$out/last.err" || {
      echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
    best=$(awk -v best="$best" '{ t = $1 + $2; if (best == "" || t < substr(best, 1, index(best, " ") - 1)) print t, $3; else print best }' "$log")
  done
  echo "$best"
}

"$gen" "$db_mb" "$out/fw.h" 1
"$brix" -c "$out/fw.h" "$cfg/target.cfg" "$cfg/pc.cfg" "$out/fw.db" "$out/fw_enum.txt" > "$out/c.log"
"$gen" "$custom_mb" "$out/custom.h" 7
echo "typedef enum { MOD_NOOP = 1 } custom_module_type;" > "$out/noop.h"

declare -A secs mem label
label[cm]="brix -cm"
label[parse]="two parses of the custom header"
label[noop]="brix -cm, nothing to merge"
read -r secs[cm] mem[cm] < <(measure "$brix" -cm "$out/new.db" "$out/fw.db" "$out/custom.h" "$out/new_enum.txt")
read -r secs[parse] mem[parse] < <(measure "$parse" "$out/custom.h" "$cfg/target.cfg" "$cfg/pc.cfg")
read -r secs[noop] mem[noop] < <(measure "$brix" -cm "$out/noop.db" "$out/fw.db" "$out/noop.h" "$out/noop_enum.txt")
printf "%-34s %8s %10s\n" "run (${db_mb} MB database, ${custom_mb} MB header)" cpu_s peak_MB
for run in cm parse noop; do
  awk -v l="${label[$run]}" -v s="${secs[$run]}" -v kb="${mem[$run]}" 'BEGIN { printf "%-34s %8.2f %10.1f\n", l, s, kb / 1024 }'
done
awk -v c="${secs[cm]}" -v p="${secs[parse]}" -v n="${secs[noop]}" 'BEGIN {
  printf "ratio: -cm / (two parses + nothing to merge) %.2f (goal 1.20)\n", c / (p + n > 0 ? p + n : 0.01) }'

# An MMI tree of 2,000 files in 100 folders; half of the files are identifier files.
tree="$out/mmi_tree"
if [ ! -d "$tree" ]; then
  for app in $(seq 0 99); do mkdir -p "$tree/app$app"; done
  awk -v tree="$tree" 'BEGIN {
    for (app = 0; app < 100; app++) for (f = 0; f < 20; f++) {
      name = (f % 2 == 0) ? sprintf("App%dFile%dDefs.h", app, f) : sprintf("app%d_file%d.h", app, f)
      path = tree "/app" app "/" name
      printf "/* application %d, file %d */\ntypedef enum {\n", app, f > path
      printf "    SCR_ID_APP%d_F%d_MAIN = APP%d_BASE + %d,\n", app, f, app, f * 40 > path
      for (i = 1; i <= 30; i++) printf "    SCR_ID_APP%d_F%d_%d, // screen %d\n", app, f, i, i > path
      printf "    EVT_ID_APP%d_F%d_DONE\n} app%d_f%d_enum;\n", app, f, app, f > path
      for (i = 1; i <= 20; i++) printf "extern void app%d_f%d_handler_%d(void);\n", app, f, i > path
      close(path)
    }
  }'
fi
read -r secs[src] mem[src] < <(measure "$brix" -src "$out/candidates.h" "$tree")
read -r secs[grep] mem[grep] < <(measure grep -r "SCR_ID_" "$tree")
printf "%-34s %8.2f %10.1f\n" "brix -src, 2000 files" "${secs[src]}" "$(awk -v kb="${mem[src]}" 'BEGIN { print kb / 1024 }')"
printf "%-34s %8.2f %10.1f\n" "grep -r, same tree" "${secs[grep]}" "$(awk -v kb="${mem[grep]}" 'BEGIN { print kb / 1024 }')"
echo "candidate header $(stat -c %s "$out/candidates.h") bytes, $(grep -c ',' "$out/candidates.h") identifiers"
