// Where a decode's PCM goes as the decoder's output buffers come back: a file being written,
// or a counter for measurements.
#pragma once

#include <cstddef>
#include <cstdint>

namespace omxhost {

class PcmOutput {
 public:
  virtual ~PcmOutput() = default;
  // Called once before any input is fed, with the rate the output port reports and the PCM
  // bytes the container's duration promises (0 when it does not say); false refuses the stream.
  virtual bool begin(uint32_t sampleRate, uint64_t expectedBytes) = 0;
  // Interleaved signed 16-bit stereo, called on the component's thread, in stream order, with
  // the timestamp of the input buffer it was decoded from; false stops the decode.
  virtual bool write(const uint8_t *data, size_t size, int64_t timeUs) = 0;
};

}  // namespace omxhost
