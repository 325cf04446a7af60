#!/usr/bin/env bash
# brix-decode: a 100 MB layer-1 capture of the sample firmware's compiled send functions decoded to text
# beside cat of the same file (both into /dev/null), the same decode of a 10 MB capture (memory stays flat:
# the capture is streamed) and of the 10 MB one as JSON; then message decodes per second
# (bench/decode_bench.cpp, beside a copy of the payloads).
set -euo pipefail
out="$1/decode"
. "$(dirname "$0")/../bench-tools.sh"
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

measure_bytes=$(stat -c %s "$out/capture100.bin")
measure cat "cat, 100 MB capture" sh -c "cat '$out/capture100.bin' > /dev/null"
measure l1 "brix-decode l1, 100 MB capture (text)" sh -c "'$decode' '$out/sample.db' l1 '$out/capture100.bin' > /dev/null"
measure_bytes=$(stat -c %s "$out/capture10.bin")
measure l1_10 "brix-decode l1, 10 MB capture (text)" sh -c "'$decode' '$out/sample.db' l1 '$out/capture10.bin' > /dev/null"
measure json "brix-decode --json l1, 10 MB capture" sh -c "'$decode' --json '$out/sample.db' l1 '$out/capture10.bin' > /dev/null"
rates() {  # rates KIND SECONDS...: traces per second of decode, cat and JSON
  awk -v k="$1" -v n="$traces" -v a="$2" -v c="$3" -v n10="$traces10" -v j="$4" 'BEGIN {
    printf "traces per %s second: decode %.0f, cat of the same bytes %.0f, JSON %.0f (%d traces in 100 MB)\n",
      k, n / (a > 0 ? a : 0.01), n / (c > 0 ? c : 0.01), n10 / (j > 0 ? j : 0.01), n }'
}
rates wall "${wall[l1]}" "${wall[cat]}" "${wall[json]}"
rates CPU "${cpu[l1]}" "${cpu[cat]}" "${cpu[json]}"
ratio "decode / cat, 100 MB, wall" "${wall[l1]}" "${wall[cat]}"
ratio "decode / cat, 100 MB, CPU" "${cpu[l1]}" "${cpu[cat]}"
ratio "peak memory, 100 MB / 10 MB capture" "${mem[l1]}" "${mem[l1_10]}" "1.00: flat"
"$mbench" "$out/sample.db"
