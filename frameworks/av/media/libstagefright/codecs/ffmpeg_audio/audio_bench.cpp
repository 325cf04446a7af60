// audio-bench INPUT: decodes INPUT through the audio decoder component, counting its PCM
// without writing it, and prints the seconds of audio decoded per second of wall time.
#include <chrono>
#include <cstdio>

#include "AudioFileDecoder.h"

namespace {

class CountingOutput : public omxhost::PcmOutput {
 public:
  bool begin(uint32_t, uint64_t) override { return true; }
  bool write(const uint8_t *, size_t, int64_t) override { return true; }
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio-bench INPUT\n");
    return 2;
  }
  CountingOutput output;
  auto start = std::chrono::steady_clock::now();
  omxhost::DecodeResult result = omxhost::decodeFile(argv[1], output);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.ok) {
    std::fprintf(stderr, "audio-bench: %s\n", result.error.c_str());
    return 1;
  }
  double audio = static_cast<double>(result.pcmBytes) / 4.0 / result.sampleRate;
  std::printf("component: %.1f s of audio in %.3f s: %.1fx real time\n", audio, seconds, audio / seconds);
  return 0;
}
