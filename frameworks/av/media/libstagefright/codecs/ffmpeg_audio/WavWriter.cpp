// Writes interleaved signed 16-bit stereo PCM as a canonical WAV file.
#include "WavWriter.h"

#include <fstream>

namespace omxhost {

namespace {

void put32(std::vector<uint8_t> &out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put16(std::vector<uint8_t> &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void putTag(std::vector<uint8_t> &out, const char *tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> wavHeader(uint32_t sampleRate, uint32_t dataBytes) {
  constexpr uint16_t kChannels = 2, kBits = 16, kBlockAlign = kChannels * kBits / 8;
  std::vector<uint8_t> header;
  putTag(header, "RIFF");
  put32(header, 36 + dataBytes);
  putTag(header, "WAVE");
  putTag(header, "fmt ");
  put32(header, 16);
  put16(header, 1);
  put16(header, kChannels);
  put32(header, sampleRate);
  put32(header, sampleRate * kBlockAlign);
  put16(header, kBlockAlign);
  put16(header, kBits);
  putTag(header, "data");
  put32(header, dataBytes);
  return header;
}

bool writeWav(const std::string &path, uint32_t sampleRate, const std::vector<uint8_t> &pcm) {
  if (pcm.size() > UINT32_MAX - 36) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::vector<uint8_t> header = wavHeader(sampleRate, static_cast<uint32_t>(pcm.size()));
  out.write(reinterpret_cast<const char *>(header.data()), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char *>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace omxhost
