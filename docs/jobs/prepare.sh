#!/usr/bin/env bash
# Prepares the inputs the job pages' examples run on: the sample firmware's headers preprocessed as a
# firmware build does (gcc -E), and the information files the later jobs extend, in out/jobs.
# Usage: docs/jobs/prepare.sh   (from the repository root; brix must be on the PATH)
set -euo pipefail
fw=examples/firmware
cfg=examples/config
out=out/jobs
rm -rf "$out"
mkdir -p "$out/ptr" "$out/split" "$out/l1/inc" "$out/l1/defs"

cpp() { gcc -E -nostdinc -x c "$@"; }
inc() { local d; for d in "$@"; do printf -- '-I\n%s\n' "$d"; done; }
mapfile -t info_includes < <(inc "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom "$fw")
cpp -DBRIX_INFO_GEN "${info_includes[@]}" "$fw/brix_info.h" -o "$out/brix_info.i"
cpp -DBRIX_INFO_GEN "${info_includes[@]}" "$fw/split/split_info.h" -o "$out/split/split_info.i"
for h in "$fw"/traces/*_trace.h; do
  cpp -DBRIX_TRACE_GEN -I "$fw/include" -I "$fw/traces" "$h" -o "$out/ptr/$(basename "$h" .h).ptr"
done
mapfile -t customer_includes < <(inc "$fw"/include "$fw"/nvram "$fw"/custom "$fw"/customer)
cpp -DCUSTOMER_INFO_GEN "${customer_includes[@]}" "$fw/customer/customer_info.h" -o "$out/customer_info.i"
cpp "${customer_includes[@]}" "$fw/customer/mmi_app_info.h" -o "$out/mmi_app_info.i"
cp "$fw"/l1trace/*.l1tr "$out/l1/defs/"

# The platform's information file, and the two sides of the split firmware.
brix -c "$out/brix_info.i" "$cfg/target.cfg" "$cfg/pc.cfg" "$out/firmware.db" "$out/firmware_enum.txt" \
  "KR-EVB V1.2" "W26.50 MP1" >"$out/prepare.log"
for side in target mnt; do
  brix -c "$out/split/split_info.i" "$cfg/$side.cfg" "$cfg/pc.cfg" "$out/split/$side.db" \
    "$out/split/${side}_enum.txt" >>"$out/prepare.log"
done
