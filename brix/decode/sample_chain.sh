#!/usr/bin/env bash
# The sample firmware's information file with every section the decoder reads: brix -c, -ps, -un, -l1
# and -l1v in a row, leaving OUTDIR/sample.db, the generated layer-1 C text in OUTDIR/l1 and the trace
# definitions in OUTDIR/ptr. Usage: sample_chain.sh BRIX SOURCE_DIR OUTDIR
set -euo pipefail
brix=$1; src=$2; out=$3
fw=$src/examples/firmware
rm -rf "$out/ptr" "$out/l1"
mkdir -p "$out/ptr" "$out/l1/inc" "$out/l1/defs"

includes=()
for d in "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom "$fw"/traces; do includes+=(-I "$d"); done
gcc -E -nostdinc -x c -DBRIX_INFO_GEN "${includes[@]}" "$fw/brix_info.h" -o "$out/info.i"
for h in "$fw"/traces/*_trace.h; do
  gcc -E -nostdinc -x c -DBRIX_TRACE_GEN "${includes[@]}" "$h" -o "$out/ptr/$(basename "$h" .h).ptr"
done
cp "$fw"/l1trace/phy.l1tr "$fw"/l1trace/dsp.l1tr "$out/l1/defs/"

run() {  # run STEP brix-arguments...: the log is shown only when the step fails
  local log="$out/$1.log"; shift
  "$brix" "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "brix $1 failed" >&2; exit 1; }
}
run c -c "$out/info.i" "$src/examples/config/target.cfg" "$src/examples/config/pc.cfg" "$out/fw.db" "$out/enum.txt"
run ps -ps "$out/ps.db" "$out/fw.db" "$out/ptr" "$out/PS_TRC.h"
run un -un "$out/un.db" "$out/ps.db" "$fw/union_tags.un"
run l1 -l1 "$out/l1.db" "$out/un.db" __L1_TRACE__ "$out/l1/inc/l1trc_filter.c" "$out/l1/inc/l1trc_all.h" \
  "$out/l1/defs/phy.l1tr" "$out/l1/defs/dsp.l1tr"
run l1v -l1v "$out/sample.db" "$out/l1.db" "$fw/l1v"
