#!/usr/bin/env bash
# Audio decoder as a user runs it: `omx-decode IN OUT.wav` beside `ffmpeg -i IN -ac 2 OUT.wav` on
# the same 10-minute streams, with the component alone (audio-bench, PCM counted but not written)
# beside them.
set -euo pipefail
out="$1/audio"
. "$(dirname "$0")/../bench-tools.sh"
dir="$build/frameworks/av/media/libstagefright/codecs/ffmpeg_audio"
require_tools "$dir/omx-decode" "$dir/audio-bench"
minutes=10
seconds=$((minutes * 60))
mkdir -p "$out"

for entry in "mp3:-c:a libmp3lame -b:a 192k" "flac:-c:a flac" "m4a:-c:a aac -ac 1"; do
  ext="${entry%%:*}"
  options="${entry#*:}"
  input="$out/long.$ext"
  if [ ! -s "$input" ]; then
    # shellcheck disable=SC2086
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
      -i "aevalsrc=0.4*sin(2*PI*440*t)+0.1*sin(2*PI*3000*t)|0.3*sin(2*PI*660*t):s=44100:d=$seconds" \
      $options "$input"
  fi
  measure omx "$ext $seconds s: omx-decode" "$dir/omx-decode" "$input" "$out/omx-$ext.wav"
  measure ffmpeg "$ext $seconds s: ffmpeg" ffmpeg -nostdin -hide_banner -loglevel error -y -i "$input" -ac 2 "$out/ffmpeg-$ext.wav"
  measure component "$ext $seconds s: component alone" "$dir/audio-bench" "$input"
  rm -f "$out/omx-$ext.wav" "$out/ffmpeg-$ext.wav"
  ratio "$ext speed: ffmpeg / omx-decode, wall" "${wall[ffmpeg]}" "${wall[omx]}" ">= 0.95"
  ratio "$ext omx-decode / ffmpeg, peak memory" "${mem[omx]}" "${mem[ffmpeg]}" "<= 1"
  ratio "$ext component alone: times real time" "$seconds" "${wall[component]}"
  ratio "$ext speed: ffmpeg / component alone, wall" "${wall[ffmpeg]}" "${wall[component]}"
done
