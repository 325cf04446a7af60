// The player's side of gapless playback: removes from the decoder's PCM the encoder delay and
// padding that only the container knows, packet by packet, before the PCM reaches its output.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "PcmOutput.h"

namespace omxhost {

// What the container says about one packet's decoded samples (counted in sample frames).
struct PacketTrim {
  int64_t timeUs = 0;
  // The container's start skip: from this packet on, the next skipStart frames are dropped
  // (it replaces a count still running, as a decoder's skip counter does).
  bool hasSkip = false;
  uint32_t skipStart = 0;
  // Frames dropped from the end of this packet's output; ignored when the packet decodes to
  // fewer frames than that, as in the container's own decode path.
  uint32_t discardEnd = 0;
  // The whole packet is decoded only to prime the decoder (an edit list's pre-roll): its frames
  // are dropped and count against a running start skip.
  bool discard = false;

  bool trims() const { return hasSkip || discardEnd > 0 || discard; }
};

// A PcmOutput in front of another. Output is matched to packets by timestamp: the decoder
// stamps its PCM with the timestamp of the input buffer it decoded, in feed order.
// expect() runs on the thread that feeds the decoder, before the packet is queued; write() on
// the decoder's thread; finish() once the decoder has handed out its end-of-stream buffer.
class GaplessTrim : public PcmOutput {
 public:
  // decoderSkip: leading frames the decoder discards by itself (a pre-skip in the codec's own
  // header); the container's first start skip counts them too, so only the rest is dropped here.
  GaplessTrim(PcmOutput &next, uint32_t decoderSkip);

  void expect(const PacketTrim &packet);
  bool begin(uint32_t sampleRate, uint64_t expectedBytes) override;
  bool write(const uint8_t *data, size_t size, int64_t timeUs) override;
  // Applies the last packet's end padding; false when the output refused PCM.
  bool finish();
  uint64_t bytesWritten() const { return mBytesWritten; }

 private:
  static constexpr size_t kFrameBytes = 4;  // 16-bit stereo
  // Packets fed but not yet matched to output. The decoder holds a few input buffers at most,
  // so an entry this far behind belongs to a packet whose output has long gone by.
  static constexpr size_t kMaxExpected = 256;

  void select(int64_t timeUs);
  void assign(const PacketTrim &packet);
  void finishPacket();
  bool emit(const uint8_t *data, size_t size);

  PcmOutput &mNext;
  uint32_t mDecoderSkip;

  std::mutex mLock;  // guards mExpected, shared by the feeding thread and the decoder's
  std::deque<PacketTrim> mExpected;

  // The decoder's thread alone (finish() runs after it has handed out everything).
  bool mHasCurrent = false;
  PacketTrim mCurrent;
  uint64_t mCurrentFrames = 0;  // frames of the current packet kept after the start skip
  std::vector<uint8_t> mHeld;   // its last frames, up to its end padding, not yet written
  uint64_t mSkip = 0;
  bool mFailed = false;
  uint64_t mBytesWritten = 0;
};

}  // namespace omxhost
