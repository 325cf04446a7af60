#!/usr/bin/env bash
# Audio decoder: decodes long streams through the OpenMAX component and with the ffmpeg tool
# in the same run, and prints both speeds (times real time) and their ratio.
set -euo pipefail
out="$1/audio"
build="${BUILD_DIR:-build}"
bench="$build/frameworks/av/media/libstagefright/codecs/ffmpeg_audio/audio-bench"
minutes=10
mkdir -p "$out"

now() { date +%s.%N; }

for entry in "mp3:-c:a libmp3lame -b:a 192k" "flac:-c:a flac" "m4a:-c:a aac -ac 1"; do
  ext="${entry%%:*}"
  options="${entry#*:}"
  input="$out/long.$ext"
  if [ ! -s "$input" ]; then
    # shellcheck disable=SC2086
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
      -i "aevalsrc=0.4*sin(2*PI*440*t)+0.1*sin(2*PI*3000*t)|0.3*sin(2*PI*660*t):s=44100:d=$((minutes * 60))" \
      $options "$input"
  fi
  seconds=$((minutes * 60))

  start=$(now)
  "$bench" "$input" > "$out/component-$ext.txt"
  component=$(echo "$(now) $start" | awk '{print $1 - $2}')

  rate=$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 "$input")
  start=$(now)
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$input" -f s16le -ac 2 -ar "$rate" /dev/null
  tool=$(echo "$(now) $start" | awk '{print $1 - $2}')

  awk -v ext="$ext" -v s="$seconds" -v c="$component" -v f="$tool" 'BEGIN {
    printf "%-4s %d s of audio: component %.1fx real time (%.2f s), ffmpeg %.1fx (%.2f s), ratio %.2f\n",
      ext, s, s / c, c, s / f, f, f / c }'
done
