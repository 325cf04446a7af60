#!/usr/bin/env bash
# brix's custom and MMI application jobs on the sample firmware: -cm folds the customer header into the
# database of 10-brix.sh, -ap folds the MMI applications' header and the screen and event identifiers of
# examples/mmi into that, and -src writes the screen-id candidate header of the same tree.
# Usage: 15-mmi.sh OUTDIR   (run from the repository root after 10-brix.sh; BRIX may name another brix)
set -euo pipefail
out="$1/brix"
brix="${BRIX:-build/brix/driver/brix}"
fw=examples/firmware
does "folds the customer header (brix -cm) and the MMI applications (-ap) in, and lists screen ids (-src)"
needs brix
includes=()
for d in "$fw"/include "$fw"/nvram "$fw"/custom "$fw"/customer; do includes+=(-I "$d"); done

run() {  # run LOG ARGS...: brix with its output in LOG, shown when it fails
  local log="$1"; shift
  "$brix" "$@" >"$log" 2>&1 || { cat "$log"; echo "brix $1 failed" >&2; exit 1; }
}
summary() {  # summary DB: the counts that -cm and -ap change
  "$brix" -dump "$1" | jq -r '
    def count(x): (x // {}) | length;
    "  structures \(count(.target_types.structs)), unions \(count(.target_types.unions)), " +
    "enums \(count(.target_types.enums)), typedefs \(count(.target_types.typedefs)), " +
    "modules \(count(.module_table.modules)), NVRAM items \(count(.module_table.nvram_items))"'
}

gcc -E -nostdinc -x c -DCUSTOMER_INFO_GEN "${includes[@]}" "$fw/customer/customer_info.h" -o "$out/customer_info.i"
gcc -E -nostdinc -x c "${includes[@]}" "$fw/customer/mmi_app_info.h" -o "$out/mmi_app_info.i"

echo "platform database $out/firmware.db:"
summary "$out/firmware.db"
run "$out/cm.log" -cm "$out/custom.db" "$out/firmware.db" "$out/customer_info.i" "$out/custom_enum.txt"
echo "after -cm with $fw/customer/customer_info.h ($out/custom.db):"
summary "$out/custom.db"
grep -h "replaced" "$out/cm.log" | sed 's/^/  /'

run "$out/ap.log" -ap "$out/mmi.db" "$out/custom.db" "$out/mmi_app_info.i" "$out/mmi_enum.txt" - mmi_ examples/mmi
echo "after -ap with $fw/customer/mmi_app_info.h and examples/mmi ($out/mmi.db):"
summary "$out/mmi.db"
grep -h "has been added\|Warning" "$out/ap.log" | sed 's/^/  /'
"$brix" -dump "$out/mmi.db" | jq -r '.target_types.enums.mmi_screen_id_brix_enum.enumerators // [] |
  "  first screen ids: " + (.[0:4] | map("\(.[0])=\(.[1])") | join(", "))' 2>/dev/null || true

run "$out/src.log" -src "$out/screen_id_candidates.h" examples/mmi
echo "-src over examples/mmi: $out/screen_id_candidates.h, $(grep -c ',' "$out/screen_id_candidates.h") identifiers"
job "brix -cm" "$out/custom.db" "$out/_custom.db.check" "$out/custom_enum.txt"
job "brix -ap" "$out/mmi.db" "$out/_mmi.db.check" "$out/mmi_SCR.dbg" "$out/mmi_enum.txt"
job "brix -src" "$out/screen_id_candidates.h"
result "$out/mmi.db: $("$brix" -dump "$out/mmi.db" | jq -r '"\(.target_types.enums.mmi_screen_id_brix_enum.enumerators // [] | length) screen ids, \(.target_types.enums.mmi_event_id_brix_enum.enumerators // [] | length) event ids"'); $(grep -c ',' "$out/screen_id_candidates.h") candidates in $out/screen_id_candidates.h"
