#!/usr/bin/env bash
# brix-decode on the sample firmware: the information file with every section (brix -c, -ps, -un, -l1,
# -l1v), the generated layer-1 send functions compiled with a trace buffer that writes a capture, the
# capture decoded, then one message payload, one protocol-stack trace and a damaged capture.
# Usage: 17-decode.sh OUTDIR   (run from the repository root; BRIX and BRIX_DECODE may name other binaries)
set -euo pipefail
out="$1/decode"
brix="${BRIX:-build/brix/driver/brix}"
decode="${BRIX_DECODE:-${BUILD_DIR:-build}/brix/decode/brix-decode}"
cap=brix/decode/capture
mkdir -p "$out"
does "decodes a layer-1 capture, a message payload and a trace of the sample firmware with brix-decode"
needs brix brix-decode
bash brix/decode/sample_chain.sh "$brix" . "$out"

gcc -std=c99 -Wall -D__L1_TRACE__ -I "$cap" -I "$out/l1/inc" -o "$out/sample_sends" "$cap/sample_sends.c" \
  "$cap/l1trc_capture.c" "$out/l1/inc/l1trc_filter.c" "$out/l1/defs/phy.c" "$out/l1/defs/dsp.c"
"$out/sample_sends" "$out/capture.bin" 2
echo "layer-1 capture of the sample's send functions ($(wc -c <"$out/capture.bin") bytes):"
"$decode" "$out/sample.db" l1 "$out/capture.bin" >"$out/capture.txt"
sed 's/^/  /' "$out/capture.txt"

echo "message MSG_ID_CC_SETUP_CNF (call 2, result KAL_TRUE, cause 17):"
printf '\x01\x00\x08\x00\x02\x01\x11\x00' >"$out/setup_cnf.bin"
"$decode" "$out/sample.db" msg MSG_ID_CC_SETUP_CNF "$out/setup_cnf.bin" | sed 's/^/  /'
echo "  as JSON: $("$decode" --json "$out/sample.db" msg MSG_ID_CC_SETUP_CNF "$out/setup_cnf.bin")"

echo "protocol-stack trace CC_TRC_STATE with the values 0xbeef, 42 and 8:"
printf '\xef\xbe\x00\x00\x2a\x00\x00\x00\x08\x00\x00\x00' | "$decode" "$out/sample.db" ps CC_TRC_STATE | sed 's/^/  /'

echo "the capture behind 6 stray bytes and cut short by 3 (errors name the byte; the rest still decodes):"
{ printf 'stray!'; head -c $(( $(wc -c <"$out/capture.bin") - 3 )) "$out/capture.bin"; } >"$out/damaged.bin"
status=0
"$decode" "$out/sample.db" l1 "$out/damaged.bin" >"$out/damaged.txt" 2>"$out/damaged.err" || status=$?
sed 's/^/  /' "$out/damaged.err"
echo "  $(wc -l <"$out/damaged.txt") traces decoded, exit status $status"
job "brix-decode" "$out/capture.txt" "$out/damaged.txt"
result "$(wc -l <"$out/capture.txt") traces decoded, first: $(head -n 1 "$out/capture.txt"); damaged copy: $(wc -l <"$out/damaged.txt") decoded, status $status; every line: $out/capture.txt"
