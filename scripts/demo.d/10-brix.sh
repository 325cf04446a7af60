#!/usr/bin/env bash
# brix on the sample firmware (examples/): preprocess its headers as a firmware build does, build the
# information file and the enum file with `brix -c`, and summarise the database from `brix -dump`.
# Usage: 10-brix.sh OUTDIR   (run from the repository root; BRIX may name another brix binary)
set -euo pipefail
out="$1/brix"
brix="${BRIX:-build/brix/driver/brix}"
fw=examples/firmware
mkdir -p "$out"
does "builds the sample firmware's information file: gcc -E on its headers, then brix -c"
needs brix

# gcc -E writes the "# N "file"" line markers that brix follows in its error lines.
includes=()
for d in "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom; do includes+=(-I "$d"); done
gcc -E -nostdinc -x c -DBRIX_INFO_GEN "${includes[@]}" "$fw/brix_info.h" -o "$out/brix_info.i"
echo "preprocessed $fw/brix_info.h -> $out/brix_info.i ($(wc -l <"$out/brix_info.i") lines)"

# The information file, its check file and the enum file; the two version texts go into both type models.
"$brix" -c "$out/brix_info.i" examples/config/target.cfg examples/config/pc.cfg \
  "$out/firmware.db" "$out/firmware_enum.txt" "KR-EVB V1.2" "W26.50 MP1" >"$out/c.log" 2>&1 || {
  cat "$out/c.log"
  echo "brix -c failed" >&2
  exit 1
}
"$brix" -dump "$out/firmware.db" >"$out/firmware.json"

jq -r '
  def count(x): (x // {}) | length;
  "information file summary (target side):",
  "  structures      \(count(.target_types.structs))",
  "  unions          \(count(.target_types.unions))",
  "  enums           \(count(.target_types.enums))",
  "  typedefs        \(count(.target_types.typedefs))",
  "  messages        \(count(.target_types.messages))",
  "  modules         \(count(.module_table.modules))",
  "  SAPs            \(count(.module_table.saps))",
  "  trace classes   \(count(.trace_classes))",
  "  NVRAM items     \(count(.module_table.nvram_items))"
' "$out/firmware.json"
job "brix -c" "$out/firmware.db" "$out/_firmware.db.check" "$out/firmware_enum.txt"
job "brix -dump" "$out/firmware.json"
result "$out/firmware.db: $(jq -r '"\(.target_types.structs | length) structures, \(.target_types.enums | length) enums, \(.target_types.messages // {} | length) messages, \(.module_table.modules | length) modules, \(.module_table.nvram_items // {} | length) NVRAM items"' "$out/firmware.json")"
