// omx-decode INPUT OUTPUT.wav: decodes the first audio stream of INPUT through the OpenMAX
// audio decoder and writes 16-bit stereo PCM at the rate the decoder's output port reports,
// as the decoder hands it out. A decode that fails leaves no OUTPUT behind.
#include <cstdio>

#include "AudioFileDecoder.h"
#include "WavWriter.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: omx-decode INPUT OUTPUT.wav\n");
    return 2;
  }
  omxhost::WavWriter wav(argv[2]);
  omxhost::DecodeResult result = omxhost::decodeFile(argv[1], wav);
  if (!result.ok) {
    // The file's own failure says more than the decode it stopped.
    std::fprintf(stderr, "omx-decode: %s\n", wav.error().empty() ? result.error.c_str() : wav.error().c_str());
    return 1;
  }
  if (result.sampleRate <= 0) {
    std::fprintf(stderr, "omx-decode: the decoder reports no output rate for %s\n", argv[1]);
    return 1;
  }
  if (!wav.finish(static_cast<uint32_t>(result.sampleRate))) {
    std::fprintf(stderr, "omx-decode: %s\n", wav.error().c_str());
    return 1;
  }
  std::printf("%s: %llu stereo samples at %d Hz written to %s\n", argv[1],
              static_cast<unsigned long long>(wav.dataBytes() / 4), result.sampleRate, argv[2]);
  return 0;
}
