// Writes interleaved signed 16-bit stereo PCM as a canonical WAV file while it is decoded:
// the header first, the samples as they come, the sizes filled in when the stream ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PcmOutput.h"

namespace omxhost {

// The 44-byte RIFF/WAVE header: "RIFF", size, "WAVE", a 16-byte PCM "fmt " chunk (format 1,
// 2 channels, the rate, byte rate, block align 4, 16 bits), then "data" and its size.
std::vector<uint8_t> wavHeader(uint32_t sampleRate, uint32_t dataBytes);

// The most PCM a WAV file describes: its RIFF size (data + 36) is a 32-bit number.
constexpr uint64_t kWavMaxDataBytes = UINT32_MAX - 36;

// One WAV file in the making. It is written under a temporary name beside its path and
// renamed into place by finish(); a writer destroyed unfinished removes what it wrote, so a
// failed decode leaves no WAV behind (and an older file of that name untouched).
class WavWriter : public PcmOutput {
 public:
  explicit WavWriter(std::string path, uint64_t maxDataBytes = kWavMaxDataBytes);
  ~WavWriter() override;
  WavWriter(const WavWriter &) = delete;
  WavWriter &operator=(const WavWriter &) = delete;

  // Refuses, before anything is written, a stream whose PCM (expectedBytes, 0 when not
  // known) would not fit; else creates the file with a header for the given rate.
  bool begin(uint32_t sampleRate, uint64_t expectedBytes) override;
  // Appends samples; false once the file cannot take them (write error, size limit).
  bool write(const uint8_t *data, size_t size, int64_t timeUs) override;
  // Writes the final header (the rate may differ from begin's), closes and renames the file.
  bool finish(uint32_t sampleRate);

  uint64_t dataBytes() const { return mDataBytes; }
  const std::string &error() const { return mError; }

 private:
  bool fail(const std::string &message);
  void discard();

  std::string mPath;
  std::string mTempPath;
  uint64_t mMaxDataBytes;
  std::FILE *mFile = nullptr;
  std::vector<char> mBuffer;
  uint64_t mDataBytes = 0;
  std::string mError;
};

}  // namespace omxhost
