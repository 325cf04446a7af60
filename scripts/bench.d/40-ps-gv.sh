#!/usr/bin/env bash
# -ps with 100,000 traces in 200 files and -gv with 20,000 values, each on the shared database of the
# generated 50 MB header, beside a no-op run that only reads and writes the same database (-un with an empty
# union-tag file), and each job's ratio to the no-op.
set -euo pipefail
out="$1/ps-gv"
. "$(dirname "$0")/../bench-tools.sh"
require_tools "$brix"
traces=100000 files=200 values=20000
rm -rf "$out"; mkdir -p "$out/ptr" "$out/gv"
shared_database "$1"

# The first identifiers are taken over by the customer's modules; the rest keep their names.
mapfile -t modules < <(sed -n 's/^  \(MOD_[A-Za-z0-9_]*\),$/\1/p' "$shared_header" | tail -n +5)
[ "${#modules[@]}" -gt 0 ] || { echo "no module in the generated header"; exit 1; }

# Trace files: one module block each (modules reused when there are fewer than files, each reuse in a
# block of its own shift so that nothing is replaced), every fourth trace with reserved lines.
per_file=$((traces / files))
for ((f = 0; f < files; f++)); do
  m=${modules[$((f % ${#modules[@]}))]}
  shift=$((16 + f / ${#modules[@]}))
  {
    echo "# 1 \"trace_$f.c\""
    echo "START_MODULE_MSG $m $shift"
    for ((t = 0; t < per_file; t++)); do
      if ((t % 4 == 3)); then
        echo " T${f}_$t, \"step %d of %hu\\nstate %08X\", 2;"
      else
        echo " T${f}_$t, \"value %d name %s flag %c mask %x\";"
      fi
    done
    echo "END_MODULE_MSG"
  } >"$out/ptr/trace_$f.ptr"
done
# Variable files: definitions of ten values each on the test frame's structures.
for ((f = 0; f < 20; f++)); do
  for ((d = 0; d < values / 200; d++)); do
    echo "vars ${modules[0]} tst_log_prim_header_struct \"g_hdr_${f}_$d.\" {"
    for ((v = 0; v < 5; v++)); do echo " {length} V${f}_${d}_${v}L; {msg_id} V${f}_${d}_${v}M;"; done
    echo "};"
  done >"$out/gv/vars_$f.gv"
done
: >"$out/empty.un"

measure noop "read+write (-un, empty)" "$brix" -un "$out/noop.db" "$shared_db" "$out/empty.un"
measure ps "-ps $traces traces" "$brix" -ps "$out/ps.db" "$shared_db" "$out/ptr" "$out/PS_TRC.h"
measure gv "-gv $values values" "$brix" -gv "$out/gv.db" "$shared_db" "$out/gv" "$out/GV.c"
for run in ps gv; do
  ratio "$run / read+write, wall" "${wall[$run]}" "${wall[noop]}"
  ratio "$run / read+write, CPU" "${cpu[$run]}" "${cpu[noop]}"
done
echo "database $(stat -c %s "$shared_db") bytes; $(grep -c '__enum' "$out/PS_TRC.h") header macros; gvTBL_size $(sed -n 's/^unsigned int gvTBL_size = \(.*\);/\1/p' "$out/GV.c")"
