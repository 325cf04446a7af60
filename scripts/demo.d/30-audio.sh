#!/usr/bin/env bash
# Audio decoder: decodes a short generated clip with omx-decode into a WAV file.
set -euo pipefail
out="$1/audio"
build="${BUILD_DIR:-build}"
decoder="$build/frameworks/av/media/libstagefright/codecs/ffmpeg_audio/omx-decode"
mkdir -p "$out"
does "decodes a two-second AAC chord with omx-decode into WAV, and sees bad input refused"
needs omx-decode

# Two seconds of a chord, mono at 22.05 kHz in AAC: the decoder converts it to 16-bit stereo.
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
  -i "aevalsrc=0.3*sin(2*PI*262*t)+0.3*sin(2*PI*330*t)+0.3*sin(2*PI*392*t):s=22050:d=2" \
  -c:a aac -ac 1 "$out/chord.m4a"
"$decoder" "$out/chord.m4a" "$out/chord.wav"
echo "input:  $(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels \
  -of csv=p=0 "$out/chord.m4a") ($out/chord.m4a)"
echo "output: $(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels \
  -of csv=p=0 "$out/chord.wav") ($out/chord.wav)"

# A file that is not audio is refused with a message and a non-zero status.
echo "not audio" > "$out/not-audio.txt"
if "$decoder" "$out/not-audio.txt" "$out/not-audio.wav"; then
  echo "omx-decode accepted a text file" >&2
  exit 1
fi

# A codec the component cannot open (IMA ADPCM in WAV needs its bits per sample, which no OpenMAX
# parameter carries) is refused with the component's OpenMAX error, and no WAV is left behind.
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=f=440:r=22050:d=1" -c:a adpcm_ima_wav \
  "$out/ima.wav"
rm -f "$out/ima-decoded.wav"
if ANDROID_LOG_LEVEL=S "$decoder" "$out/ima.wav" "$out/ima-decoded.wav"; then
  echo "omx-decode accepted a codec it cannot open" >&2
  exit 1
fi
if [ -e "$out/ima-decoded.wav" ]; then
  echo "omx-decode left a WAV behind after a failed decode" >&2
  exit 1
fi
job "omx-decode" "$out/chord.wav"
result "$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 "$out/chord.wav" | awk -F, '{print $2 " channels at " $1 " Hz"}'), $(wc -c <"$out/chord.wav") bytes; a text file and an IMA ADPCM stream refused; listen: $out/chord.wav"
