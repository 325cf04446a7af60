#!/usr/bin/env bash
# -ps with 100,000 traces in 200 files and -gv with 20,000 values, each on the database of the generated
# 50 MB header, beside a no-op run that only reads and writes the same database (-un with an empty
# union-tag file): wall time and peak resident memory of each, and each job's ratio to the no-op.
set -euo pipefail
out="$1/ps-gv"
. "$(dirname "$0")/../bench-tools.sh"
gen="$build/bench/brix_header_gen"
brix="$build/brix/driver/brix"
require_tools "$gen" "$brix"
mb="${BENCH_MB:-50}"
traces=100000 files=200 values=20000
rm -rf "$out"; mkdir -p "$out/ptr" "$out/gv"
cfg="$root/examples/config"

"$gen" "$mb" "$out/fw.h" 1
"$brix" -c "$out/fw.h" "$cfg/target.cfg" "$cfg/pc.cfg" "$out/fw.db" "$out/fw_enum.txt" >/dev/null
# The first identifiers are taken over by the customer's modules; the rest keep their names.
mapfile -t modules < <(sed -n 's/^  \(MOD_[A-Za-z0-9_]*\),$/\1/p' "$out/fw.h" | tail -n +5)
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

measure() {  # prints "seconds peak_kb cpu_seconds"
  /usr/bin/time -f "%e %M %U %S" -o "$out/time.log" "$@" >"$out/last.out" 2>"$out/last.err" || {
    echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
  awk '{ print $1, $2, $3 + $4 }' "$out/time.log"
}
declare -A secs mem cpu label
label[noop]="read+write (-un, empty)"
label[ps]="-ps $traces traces"
label[gv]="-gv $values values"
read -r secs[noop] mem[noop] cpu[noop] < <(measure "$brix" -un "$out/noop.db" "$out/fw.db" "$out/empty.un")
read -r secs[ps] mem[ps] cpu[ps] < <(measure "$brix" -ps "$out/ps.db" "$out/fw.db" "$out/ptr" "$out/PS_TRC.h")
read -r secs[gv] mem[gv] cpu[gv] < <(measure "$brix" -gv "$out/gv.db" "$out/fw.db" "$out/gv" "$out/GV.c")

# The machine is shared: CPU seconds (user + system) beside the wall time, and a ratio of each.
printf "%-28s %8s %8s %10s %8s %8s\n" run seconds cpu_s peak_MB ratio cpu_ratio
for run in noop ps gv; do
  awk -v l="${label[$run]}" -v s="${secs[$run]}" -v c="${cpu[$run]}" -v kb="${mem[$run]}" \
      -v n="${secs[noop]}" -v nc="${cpu[noop]}" 'BEGIN {
    printf "%-28s %8.2f %8.2f %10.1f %8.2f %8.2f\n", l, s, c, kb / 1024, s / (n > 0 ? n : 0.01), c / (nc > 0 ? nc : 0.01) }'
done
echo "database $(stat -c %s "$out/fw.db") bytes; $(grep -c '__enum' "$out/PS_TRC.h") header macros; gvTBL_size $(sed -n 's/^unsigned int gvTBL_size = \(.*\);/\1/p' "$out/GV.c")"
