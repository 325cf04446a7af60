#!/usr/bin/env bash
# brix on a split firmware: the sample firmware built for the target side and for the MNT side (-c with
# each side's configuration), the global values of both sides (-gv, when this brix has it), then -ss
# with the sample routing file; and -rle on the sample trace definitions. Prints short summaries.
# Usage: 15-brix-split.sh OUTDIR   (run from the repository root; BRIX may name another brix binary)
set -euo pipefail
out="$1/brix/split"
brix="${BRIX:-build/brix/driver/brix}"
fw=examples/firmware
cfg=examples/config
mkdir -p "$out"
does "builds a split firmware: brix -c for each side, -gv, -ss with the routing file, and -rle"
needs brix

run() {  # run LOG brix-arguments...: keeps the output in LOG, shows it when the job fails
  local log=$1; shift
  "$brix" "$@" >"$log" 2>&1 || { cat "$log"; echo "brix $1 failed" >&2; exit 1; }
}

includes=()
for d in "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom "$fw"; do includes+=(-I "$d"); done
gcc -E -nostdinc -x c -DBRIX_INFO_GEN "${includes[@]}" "$fw/split/split_info.h" -o "$out/split_info.i"
for side in target mnt; do
  run "$out/c_$side.log" -c "$out/split_info.i" "$cfg/$side.cfg" "$cfg/pc.cfg" "$out/$side.db" "$out/${side}_enum.txt"
  job "brix -c" "$out/$side.db" "$out/${side}_enum.txt"
done

# The global values of both sides.
for side in target mnt; do
  if "$brix" -gv "$out/${side}_gv.db" "$out/$side.db" "$fw/split" "$out/${side}_gv.c" >"$out/gv_$side.log" 2>&1; then
    mv "$out/${side}_gv.db" "$out/$side.db"
    job "brix -gv" "$out/${side}_gv.c"
  else
    cat "$out/gv_$side.log"; echo "brix -gv failed" >&2; exit 1
  fi
done

run "$out/ss.log" -ss "$out/firmware_split.db" "$out/target.db" "$out/mnt.db" "$fw/split/routing.txt" \
  "$out/routing_table.c"
job "brix -ss" "$out/firmware_split.db" "$out/routing_table.c"
echo "split system: routing table $out/routing_table.c"
echo "  MNT modules:  $(sed -n 's|^/\* 1:\([0-9]*\) \(.*\) \*/$|\2 (\1)|p' "$out/routing_table.c" | paste -sd, - | sed 's/,/, /g')"
echo "  table bytes:  $(grep -c '^        0x' "$out/routing_table.c")"
echo "  values on MNT: $(grep -c '^Got a gv:' "$out/ss.log" || true)"
gcc -std=c99 -Wall -Werror -DSPLIT_SYS -c "$out/routing_table.c" -o "$out/routing_table.o"
echo "  compiled with SPLIT_SYS: $(nm "$out/routing_table.o" | awk '{print $3}')"

run "$out/rle.log" -rle "$out/cc_trace_rle.h" "$fw/trace/cc_trace.h"
echo "trace counting: $fw/trace/cc_trace.h -> $out/cc_trace_rle.h"
sed -n 's/^There are /  /p' "$out/rle.log"
printf '  %d bytes -> %d bytes\n' "$(wc -c <"$fw/trace/cc_trace.h")" "$(wc -c <"$out/cc_trace_rle.h")"
job "brix -rle" "$out/cc_trace_rle.h"
result "MNT modules $(sed -n 's|^/\* 1:\([0-9]*\) \(.*\) \*/$|\2|p' "$out/routing_table.c" | paste -sd, - | sed 's/,/, /g') in $out/routing_table.c (compiles with SPLIT_SYS); cc_trace.h $(wc -c <"$fw/trace/cc_trace.h") -> $(wc -c <"$out/cc_trace_rle.h") bytes run-length encoded"
