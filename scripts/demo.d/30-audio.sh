#!/usr/bin/env bash
# Audio decoder: decodes the sample clip (examples/audio/chord.m4a, two seconds of a chord, mono AAC at
# 22.05 kHz) with omx-decode into 16-bit stereo WAV, and sees bad input refused.
# Usage: 30-audio.sh OUTDIR   (run from the repository root; BUILD_DIR may name another build folder)
set -euo pipefail
out="$1/audio"
build="${BUILD_DIR:-build}"
decoder="$build/frameworks/av/media/libstagefright/codecs/ffmpeg_audio/omx-decode"
samples=examples/audio
mkdir -p "$out"
does "decodes a two-second AAC chord with omx-decode into WAV, and sees bad input refused"
needs omx-decode

"$decoder" "$samples/chord.m4a" "$out/chord.wav"
# The WAV header: channels at byte 22 (16 bits), sample rate at byte 24 (32 bits), little-endian.
channels=$(od -An -t u2 -j 22 -N 2 --endian=little "$out/chord.wav" | tr -d ' ')
rate=$(od -An -t u4 -j 24 -N 4 --endian=little "$out/chord.wav" | tr -d ' ')
echo "output: $channels channels at $rate Hz ($out/chord.wav)"

# A file that is not audio is refused with a message and a non-zero status.
echo "not audio" > "$out/not-audio.txt"
if "$decoder" "$out/not-audio.txt" "$out/not-audio.wav"; then
  echo "omx-decode accepted a text file" >&2
  exit 1
fi

# A codec the component cannot open (IMA ADPCM in WAV needs its bits per sample, which no OpenMAX
# parameter carries) is refused with the component's OpenMAX error, and no WAV is left behind.
rm -f "$out/ima-decoded.wav"
if ANDROID_LOG_LEVEL=S "$decoder" "$samples/ima_adpcm.wav" "$out/ima-decoded.wav"; then
  echo "omx-decode accepted a codec it cannot open" >&2
  exit 1
fi
if [ -e "$out/ima-decoded.wav" ]; then
  echo "omx-decode left a WAV behind after a failed decode" >&2
  exit 1
fi
job "omx-decode" "$out/chord.wav"
result "$channels channels at $rate Hz, $(wc -c <"$out/chord.wav") bytes; a text file and an IMA ADPCM stream refused; listen: $out/chord.wav"
