#!/usr/bin/env bash
# brix.exe (make windows) under Wine on the same preprocessed sample firmware as 10-brix.sh: its
# database and check file must equal the Linux build's byte for byte, and its enum file must equal the
# Linux one apart from the "\r\n" line ends that Windows text files have.
# Usage: 10-brix-windows.sh OUTDIR   (make demo-windows: after the demo's 10-brix.sh)
set -euo pipefail
linux="$1/brix"
out="$1/brix-windows"
exe=build-windows/bin/brix.exe
wine=build-windows/wine-run
does "runs brix.exe -c under Wine on the same preprocessed firmware and compares with the Linux brix"
if [ ! -f "$exe" ] || [ ! -x "$wine" ] || ! { command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; }; then
  result "skipped: no Windows build or no Wine (make windows; scripts/bootstrap windows installs Wine)"
  exit 0
fi
mkdir -p "$out"

# The same input names as the Linux run, the outputs in a folder of their own.
"$wine" "$exe" -c "$linux/brix_info.i" examples/config/target.cfg examples/config/pc.cfg \
  "$out/firmware.db" "$out/firmware_enum.txt" "KR-EVB V1.2" "W26.50 MP1" >"$out/c.log" 2>&1 || {
  cat "$out/c.log"
  echo "brix.exe -c failed" >&2
  exit 1
}

same=1
for f in firmware.db _firmware.db.check; do
  if cmp -s "$linux/$f" "$out/$f"; then
    printf '  %-22s identical to the Linux build'"'"'s (%d bytes)\n' "$f" "$(wc -c <"$out/$f")"
  else
    echo "  $f differs from the Linux build's"; same=0
  fi
done
for f in firmware_enum.txt c.log; do
  lines=$(wc -l <"$out/$f")
  crlf=$(grep -c $'\r$' "$out/$f" || true)
  # The log names the output folder and the times of day of its steps; apart from that it is the Linux run's.
  times='s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/{TIME}/g'
  expected=$(sed -e "s|$linux/|$out/|g" -e "$times" "$linux/$f")
  if [ "$lines" -eq "$crlf" ] && [ "$(sed -e 's/\r$//' -e "$times" "$out/$f")" = "$expected" ]; then
    printf '  %-22s equal to the Linux build'"'"'s apart from line ends (%d lines ending in \\r\\n)\n' "$f" "$lines"
  else
    echo "  $f differs from the Linux build's (beyond line ends)"; same=0
  fi
done
[ $same -eq 1 ] || { echo "brix.exe and the Linux brix disagree" >&2; exit 1; }
job "brix.exe -c" "$out/firmware.db" "$out/_firmware.db.check" "$out/firmware_enum.txt"
result "database and check file identical to the Linux build's, enum file and log equal apart from \r\n line ends"
