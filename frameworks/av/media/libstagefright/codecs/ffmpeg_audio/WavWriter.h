// Writes interleaved signed 16-bit stereo PCM as a canonical WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace omxhost {

// The 44-byte RIFF/WAVE header: "RIFF", size, "WAVE", a 16-byte PCM "fmt " chunk (format 1,
// 2 channels, the rate, byte rate, block align 4, 16 bits), then "data" and its size.
std::vector<uint8_t> wavHeader(uint32_t sampleRate, uint32_t dataBytes);

// False when the file cannot be written or the data does not fit a WAV file.
bool writeWav(const std::string &path, uint32_t sampleRate, const std::vector<uint8_t> &pcm);

}  // namespace omxhost
