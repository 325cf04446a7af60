// audio-bench INPUT: decodes INPUT through the audio decoder component and prints the
// seconds of audio decoded per second of wall time, for comparison with the ffmpeg tool.
#include <chrono>
#include <cstdio>

#include "AudioFileDecoder.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio-bench INPUT\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  omxhost::DecodeResult result = omxhost::decodeFile(argv[1], false);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.ok) {
    std::fprintf(stderr, "audio-bench: %s\n", result.error.c_str());
    return 1;
  }
  double audio = static_cast<double>(result.pcmBytes) / 4.0 / result.sampleRate;
  std::printf("component: %.1f s of audio in %.3f s: %.1fx real time\n", audio, seconds, audio / seconds);
  return 0;
}
