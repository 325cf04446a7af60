#!/usr/bin/env bash
# brix-decode: a 100 MB layer-1 capture of the sample firmware's compiled send functions decoded to text
# (to /dev/null), beside cat of the same file; peak memory beside the same decode of a 10 MB capture
# (flat memory: the capture is streamed). Then message decodes per second (bench/decode_bench.cpp).
set -euo pipefail
out="$1/decode"
. "$(dirname "$0")/../bench-tools.sh"
brix="$build/brix/driver/brix"
decode="$build/brix/decode/brix-decode"
mbench="$build/bench/brix_decode_bench"
require_tools "$brix" "$decode" "$mbench"
cap="$root/brix/decode/capture"
mkdir -p "$out"
bash "$root/brix/decode/sample_chain.sh" "$brix" "$root" "$out"
gcc -O2 -std=c99 -D__L1_TRACE__ -I "$cap" -I "$out/l1/inc" -o "$out/sample_sends" "$cap/sample_sends.c" \
  "$cap/l1trc_capture.c" "$out/l1/inc/l1trc_filter.c" "$out/l1/defs/phy.c" "$out/l1/defs/dsp.c"
"$out/sample_sends" "$out/one.bin" 1
per_round=$(stat -c %s "$out/one.bin")
traces_per_round=$("$decode" "$out/sample.db" l1 "$out/one.bin" | wc -l)
r100=$(( 100000000 / per_round )); r10=$(( 10000000 / per_round ))
"$out/sample_sends" "$out/capture100.bin" $r100
"$out/sample_sends" "$out/capture10.bin" $r10
traces=$(( r100 * traces_per_round )); traces10=$(( r10 * traces_per_round ))

measure() {  # prints "seconds peak_kb"
  /usr/bin/time -f "%e %M" -o "$out/time.log" "$@" >/dev/null 2>"$out/last.err" || {
    echo "FAILED: $*" >&2; head -5 "$out/last.err" >&2; return 1; }
  cat "$out/time.log"
}
read -r sc mc < <(measure cat "$out/capture100.bin")
read -r s100 m100 < <(measure "$decode" "$out/sample.db" l1 "$out/capture100.bin")
read -r s10 m10 < <(measure "$decode" "$out/sample.db" l1 "$out/capture10.bin")
read -r sj mj < <(measure "$decode" --json "$out/sample.db" l1 "$out/capture10.bin")
printf "%-44s %8s %10s %14s\n" run seconds peak_MB traces/s
awk -v s="$sc" -v m="$mc" -v n="$traces" 'BEGIN { printf "%-44s %8.2f %10.1f %14.0f\n", "cat, 100 MB capture", s, m / 1024, n / (s > 0 ? s : 0.01) }'
awk -v s="$s100" -v m="$m100" -v n="$traces" 'BEGIN { printf "%-44s %8.2f %10.1f %14.0f\n", "brix-decode l1, 100 MB capture (text)", s, m / 1024, n / s }'
awk -v s="$s10" -v m="$m10" -v n="$traces10" 'BEGIN { printf "%-44s %8.2f %10.1f %14.0f\n", "brix-decode l1, 10 MB capture (text)", s, m / 1024, n / s }'
awk -v s="$sj" -v m="$mj" -v n="$traces10" 'BEGIN { printf "%-44s %8.2f %10.1f %14.0f\n", "brix-decode --json l1, 10 MB capture", s, m / 1024, n / s }'
awk -v a="$m100" -v b="$m10" 'BEGIN { printf "memory 100 MB / 10 MB capture: %.2f (flat: 1.00)\n", a / b }'
echo "capture: $(stat -c %s "$out/capture100.bin") bytes, $traces traces"
"$mbench" "$out/sample.db"
