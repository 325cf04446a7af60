// Test streams, made on demand with the ffmpeg command-line tool into the build folder, and
// the PCM that tool decodes from them, as references for the decoder's output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_streams {

// A three-second two-tone clip encoded with the given ffmpeg output options (codec, rate,
// channels); made once and reused. Returns its path, or "" when ffmpeg failed. With frames
// above 0 the clip is cut to exactly that many sample frames before it is encoded.
std::string makeStream(const std::string &name, int sampleRate, const std::string &encodeOptions,
                       double seconds = 3.0, long frames = 0);

// What `ffmpeg -i PATH -f s16le -ac 2 -ar RATE` decodes. With keepPadding the container's
// trimming of encoder delay and padding is left out (it travels as side data that an
// OpenMAX input buffer does not carry). inputOptions go before "-i" (a raw stream's format).
std::vector<uint8_t> referencePcm(const std::string &path, int rate, bool keepPadding,
                                  const std::string &inputOptions = "");

// What FFmpeg's libraries decode from the file's first audio stream, with every trimming its
// demuxer signals applied by its decoder, converted by libswresample to 16-bit stereo at the
// rate the container states. Empty when the file cannot be decoded.
std::vector<uint8_t> libraryPcm(const std::string &path);

// A WAV file read back: the header fields omx-decode fills in at the end, and the samples.
struct WavFile {
  uint32_t riffSize = 0;
  uint32_t rate = 0;
  uint32_t dataSize = 0;
  size_t fileSize = 0;
  std::vector<uint8_t> header;
  std::vector<uint8_t> pcm;
};
WavFile readWav(const std::string &path);
std::vector<uint8_t> readFile(const std::string &path);

std::vector<int16_t> samples(const std::vector<uint8_t> &pcm);
// Largest absolute difference over the common length.
int maxDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

// Runs a shell command, returning its exit status and what it wrote to standard output.
int run(const std::string &command, std::string *output = nullptr);

}  // namespace testing_streams
