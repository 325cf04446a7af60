// omx-decode INPUT OUTPUT.wav: decodes the first audio stream of INPUT through the OpenMAX
// audio decoder and writes 16-bit stereo PCM at the rate the decoder's output port reports.
#include <cstdio>

#include "AudioFileDecoder.h"
#include "WavWriter.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: omx-decode INPUT OUTPUT.wav\n");
    return 2;
  }
  omxhost::DecodeResult result = omxhost::decodeFile(argv[1]);
  if (!result.ok) {
    std::fprintf(stderr, "omx-decode: %s\n", result.error.c_str());
    return 1;
  }
  if (result.sampleRate <= 0) {
    std::fprintf(stderr, "omx-decode: the decoder reports no output rate for %s\n", argv[1]);
    return 1;
  }
  if (!omxhost::writeWav(argv[2], static_cast<uint32_t>(result.sampleRate), result.pcm)) {
    std::fprintf(stderr, "omx-decode: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %zu stereo samples at %d Hz written to %s\n", argv[1], result.pcm.size() / 4, result.sampleRate,
              argv[2]);
  return 0;
}
