#!/usr/bin/env bash
# brix -ps, -gv and -un on the sample firmware, after 10-brix.sh wrote firmware.db: the trace headers
# preprocessed into ".ptr" text, the global-variable files and the union-tag file, each job extending
# the database of the one before. Prints traces per module, values per variable and the tag cases.
# Usage: 15-brix-traces-globals.sh OUTDIR   (run from the repository root; BRIX may name another binary)
set -euo pipefail
out="$1/brix"
brix="${BRIX:-build/brix/driver/brix}"
fw=examples/firmware
[ -f "$out/firmware.db" ] || { echo "run 10-brix.sh first" >&2; exit 1; }
does "adds protocol-stack traces (brix -ps), global variables (-gv) and union tags (-un) to firmware.db"
needs brix
rm -rf "$out/ptr"; mkdir -p "$out/ptr"

includes=()
for d in "$fw"/include "$fw"/traces; do includes+=(-I "$d"); done
for h in "$fw"/traces/*_trace.h; do
  gcc -E -nostdinc -x c -DBRIX_TRACE_GEN "${includes[@]}" "$h" -o "$out/ptr/$(basename "$h" .h).ptr"
done

run() {  # run LOG ARGS...: brix with its output in LOG, shown only when it fails
  local log=$1; shift
  "$brix" "$@" >"$out/$log" 2>&1 || { cat "$out/$log"; echo "brix $1 failed" >&2; exit 1; }
}
run ps.log -ps "$out/firmware_ps.db" "$out/firmware.db" "$out/ptr" "$out/PS_TRC.h"
run gv.log -gv "$out/firmware_gv.db" "$out/firmware_ps.db" "$fw/globals" "$out/GV.c"
run un.log -un "$out/firmware_un.db" "$out/firmware_gv.db" "$fw/union_tags.un"
"$brix" -dump "$out/firmware_un.db" >"$out/firmware_un.json"

# The real global variables in gvTBL order, as GV.c lists them.
mapfile -t table < <(sed -n 's/^\t\t&(\(.*\)),$/\1/p' "$out/GV.c")
jq -r --argjson table "$(printf '%s\n' "${table[@]}" | jq -R . | jq -s .)" '
  (.module_table.modules | with_entries(.key |= tostring)) as $m |
  "protocol-stack traces per module:",
  (.ps_traces | [.[]] | group_by(.module_id)[] |
     "  \($m[(.[0].module_id | tostring)].name // .[0].module_id)  \(length) traces, ids \(.[0].id)..\(.[-1].id)"),
  "values per global variable:",
  (.global_vars | to_entries | group_by(.value.table_index)[] |
     "  gvTBL[\(.[0].value.table_index)] \($table[.[0].value.table_index])  \(map(.key) | join(", "))"),
  "union tag cases:",
  (.union_tag_fields[] | "  \(.struct).\(.tag_field) == \(.tag_value) -> \(.member)")
' "$out/firmware_un.json"
job "brix -ps" "$out/firmware_ps.db" "$out/_firmware_ps.db.check" "$out/PS_TRC.h"
job "brix -gv" "$out/firmware_gv.db" "$out/GV.c"
job "brix -un" "$out/firmware_un.db"
result "$(jq -r '"\(.ps_traces | length) traces, \(.global_vars | length) global values, \(.union_tag_fields | length) union tag cases"' "$out/firmware_un.json") in $out/firmware_un.db; headers $out/PS_TRC.h and $out/GV.c"
