#!/usr/bin/env bash
# Audio decoder as a user runs it: `omx-decode IN OUT.wav` beside `ffmpeg -i IN -ac 2 OUT.wav` on
# the same 10-minute streams (wall time and peak memory, best of three runs each, taken in
# turn), with the component alone (audio-bench, PCM counted but not written) beside them.
set -euo pipefail
out="$1/audio"
build="${BUILD_DIR:-build}"
dir="$build/frameworks/av/media/libstagefright/codecs/ffmpeg_audio"
minutes=10
runs=3
mkdir -p "$out"

# measure NAME COMMAND...: appends "wall-seconds kilobytes cpu-seconds" of one run to $out/NAME.runs
measure() {
  local name="$1"
  shift
  /usr/bin/time -f "%e %M %U %S" -o "$out/$name.one" "$@" > /dev/null
  awk '{print $1, $2, $3 + $4}' "$out/$name.one" >> "$out/$name.runs"
}

# best NAME FIELD: the smallest value of a field (1 wall seconds, 2 kilobytes, 3 cpu seconds) over the runs
best() { sort -n -k"$2" "$out/$1.runs" | head -1 | awk -v f="$2" '{print $f}'; }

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

  rm -f "$out"/{omx,ffmpeg,component}-"$ext".runs
  for _ in $(seq "$runs"); do
    measure "omx-$ext" "$dir/omx-decode" "$input" "$out/omx-$ext.wav"
    measure "ffmpeg-$ext" ffmpeg -nostdin -hide_banner -loglevel error -y -i "$input" -ac 2 "$out/ffmpeg-$ext.wav"
    measure "component-$ext" "$dir/audio-bench" "$input"
  done
  rm -f "$out/omx-$ext.wav" "$out/ffmpeg-$ext.wav"

  awk -v ext="$ext" -v s="$seconds" \
    -v ot="$(best "omx-$ext" 1)" -v om="$(best "omx-$ext" 2)" \
    -v ft="$(best "ffmpeg-$ext" 1)" -v fm="$(best "ffmpeg-$ext" 2)" \
    -v ct="$(best "component-$ext" 1)" -v cm="$(best "component-$ext" 2)" \
    -v oc="$(best "omx-$ext" 3)" -v fc="$(best "ffmpeg-$ext" 3)" 'BEGIN {
      printf "%-4s %d s of audio: omx-decode %.2f s %.0f MB, ffmpeg %.2f s %.0f MB: speed %.2fx ffmpeg (goal >= 0.95), memory %.2fx (goal <= 1)\n",
        ext, s, ot, om / 1024, ft, fm / 1024, ft / ot, om / fm
      printf "%-4s processor time: omx-decode %.2f s, ffmpeg %.2f s\n", ext, oc, fc
      printf "%-4s component alone: %.2f s %.0f MB (%.0fx real time), %.2fx ffmpeg\n", ext, ct, cm / 1024, s / ct, ft / ct
    }'
done
