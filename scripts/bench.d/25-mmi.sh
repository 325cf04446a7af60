#!/usr/bin/env bash
# The custom information job and the screen-id candidate header.
# -cm: a 5 MB custom header folded into the shared database of the generated 50 MB header, beside its peers in
# the same run: the reader's two parses of the custom header, and the job's read, tables and write with
# nothing to merge (-cm with a header of one enum). Goal: -cm within 1.2x of their sum.
# -src: an MMI tree of 2,000 files beside one `grep -r` over it.
set -euo pipefail
out="$1/mmi"
. "$(dirname "$0")/../bench-tools.sh"
parse="$build/bench/brix_parse_bench"
require_tools "$gen" "$parse" "$brix"
mkdir -p "$out"
cfg="$root/examples/config"
custom_mb="${BENCH_CUSTOM_MB:-5}"
shared_database "$1"

"$gen" "$custom_mb" "$out/custom.h" 7
echo "typedef enum { MOD_NOOP = 1 } custom_module_type;" > "$out/noop.h"
measure cm "brix -cm (${custom_mb} MB header)" "$brix" -cm "$out/new.db" "$shared_db" "$out/custom.h" "$out/new_enum.txt"
measure parse "two parses of the custom header" "$parse" "$out/custom.h" "$cfg/target.cfg" "$cfg/pc.cfg"
measure noop "brix -cm, nothing to merge" "$brix" -cm "$out/noop.db" "$shared_db" "$out/noop.h" "$out/noop_enum.txt"
ratio "-cm / (two parses + nothing to merge), CPU" "${cpu[cm]}" "$(awk -v p="${cpu[parse]}" -v n="${cpu[noop]}" 'BEGIN { print p + n }')" "1.20"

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
measure src "brix -src, 2000 files" "$brix" -src "$out/candidates.h" "$tree"
measure grep "grep -r, same tree" grep -r "SCR_ID_" "$tree"
ratio "-src / grep -r, wall" "${wall[src]}" "${wall[grep]}"
echo "candidate header $(stat -c %s "$out/candidates.h") bytes, $(grep -c ',' "$out/candidates.h") identifiers"
