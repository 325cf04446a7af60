// Test streams, made on demand with the ffmpeg command-line tool into the build folder, and
// the PCM that tool decodes from them, as references for the decoder's output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_streams {

// A three-second two-tone clip encoded with the given ffmpeg output options (codec, rate,
// channels); made once and reused. Returns its path, or "" when ffmpeg failed.
std::string makeStream(const std::string &name, int sampleRate, const std::string &encodeOptions,
                       double seconds = 3.0);

// What `ffmpeg -i PATH -f s16le -ac 2 -ar RATE` decodes. With keepPadding the container's
// trimming of encoder delay and padding is left out (it travels as side data that an
// OpenMAX input buffer does not carry). inputOptions go before "-i" (a raw stream's format).
std::vector<uint8_t> referencePcm(const std::string &path, int rate, bool keepPadding,
                                  const std::string &inputOptions = "");

std::vector<int16_t> samples(const std::vector<uint8_t> &pcm);
// Largest absolute difference over the common length.
int maxDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

// Runs a shell command, returning its exit status and what it wrote to standard output.
int run(const std::string &command, std::string *output = nullptr);

}  // namespace testing_streams
