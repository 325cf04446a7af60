#!/usr/bin/env bash
# Layer-1 traces of the sample firmware: `brix -l1` on its trace definitions and `brix -l1v` on its
# validation tree, both on the database that 10-brix.sh wrote, then a short summary.
# Usage: 12-l1trace.sh OUTDIR   (run from the repository root; BRIX may name another brix binary)
set -euo pipefail
out="$1/brix"
brix="${BRIX:-build/brix/driver/brix}"
l1="$out/l1trace"
does "generates the layer-1 trace code (brix -l1) and reads the validation tree (brix -l1v)"
needs brix
rm -rf "$l1"
mkdir -p "$l1/inc" "$l1/defs"
cp examples/firmware/l1trace/*.l1tr "$l1/defs/"

run() {  # run LOG brix-arguments...
  local log=$1; shift
  "$brix" "$@" >"$log" 2>&1 || { cat "$log"; echo "brix $1 failed" >&2; exit 1; }
}
run "$l1/l1.log" -l1 "$out/firmware_l1.db" "$out/firmware.db" __L1_TRACE__ "$l1/inc/l1trc_filter.c" \
  "$l1/inc/l1trc_all.h" "$l1/defs/phy.l1tr" "$l1/defs/dsp.l1tr"
run "$l1/l1v.log" -l1v "$out/firmware_l1v.db" "$out/firmware_l1.db" examples/firmware/l1v
"$brix" -dump "$out/firmware_l1v.db" >"$l1/firmware_l1v.json"

jq -r '
  "layer-1 summary:",
  (.l1_modules[] | "  module \(.name): \(.messages | length) messages, \(.classes | length) classes, \(.strings | length) strings"),
  (.module_table.l1_points[] | "  validation \"\(.title)\" for \(.msg_name): \(.points | length) parameters")
' "$l1/firmware_l1v.json"
job "brix -l1" "$out/firmware_l1.db" "$l1"/inc/* "$l1"/defs/*.c
job "brix -l1v" "$out/firmware_l1v.db"
result "$(jq -r '"\(.l1_modules | length) layer-1 modules with \([.l1_modules[].messages | length] | add) messages, \(.module_table.l1_points | length) validations"' "$l1/firmware_l1v.json"); code in $l1/inc and $l1/defs"
