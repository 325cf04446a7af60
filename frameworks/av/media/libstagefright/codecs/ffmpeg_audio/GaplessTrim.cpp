// The player's side of gapless playback: the container's encoder delay and padding, per packet.
#include "GaplessTrim.h"

#include <algorithm>

namespace omxhost {

GaplessTrim::GaplessTrim(PcmOutput &next, uint32_t decoderSkip) : mNext(next), mDecoderSkip(decoderSkip) {}

void GaplessTrim::expect(const PacketTrim &packet) {
  std::lock_guard<std::mutex> lock(mLock);
  mExpected.push_back(packet);
  // Its output went by under another timestamp, or it had none: nothing is left to match.
  if (mExpected.size() > kMaxExpected) mExpected.pop_front();
}

bool GaplessTrim::begin(uint32_t sampleRate, uint64_t expectedBytes) { return mNext.begin(sampleRate, expectedBytes); }

void GaplessTrim::assign(const PacketTrim &packet) {
  if (!packet.hasSkip) return;
  mSkip = packet.skipStart > mDecoderSkip ? packet.skipStart - mDecoderSkip : 0;
  mDecoderSkip = 0;
}

void GaplessTrim::select(int64_t timeUs) {
  finishPacket();
  std::lock_guard<std::mutex> lock(mLock);
  auto found = std::find_if(mExpected.begin(), mExpected.end(),
                            [&](const PacketTrim &packet) { return packet.timeUs == timeUs; });
  if (found == mExpected.end()) {
    // Output of no packet fed under that timestamp: nothing is known to trim from it.
    mCurrent = PacketTrim{};
    mCurrent.timeUs = timeUs;
  } else {
    // Packets before it gave no output; their start skips still run on.
    for (auto it = mExpected.begin(); it != found; ++it) assign(*it);
    mCurrent = *found;
    mExpected.erase(mExpected.begin(), found + 1);
    assign(mCurrent);
  }
  mHasCurrent = true;
}

bool GaplessTrim::write(const uint8_t *data, size_t size, int64_t timeUs) {
  if (mFailed) return false;
  if (!mHasCurrent || mCurrent.timeUs != timeUs) select(timeUs);
  uint64_t frames = size / kFrameBytes;
  if (mCurrent.discard) {
    mSkip -= std::min(mSkip, frames);
    return true;
  }
  uint64_t skipped = std::min(mSkip, frames);
  mSkip -= skipped;
  data += skipped * kFrameBytes;
  size -= skipped * kFrameBytes;
  if (size == 0) return true;
  mCurrentFrames += frames - skipped;
  if (mCurrent.discardEnd == 0) return emit(data, size);
  // The packet's last discardEnd frames stay back until its output is complete.
  mHeld.insert(mHeld.end(), data, data + size);
  size_t keep = static_cast<size_t>(mCurrent.discardEnd) * kFrameBytes;
  if (mHeld.size() <= keep) return true;
  size_t out = mHeld.size() - keep;
  bool ok = emit(mHeld.data(), out);
  mHeld.erase(mHeld.begin(), mHeld.begin() + static_cast<std::ptrdiff_t>(out));
  return ok;
}

void GaplessTrim::finishPacket() {
  // A packet that decoded to fewer frames than its end padding keeps them all.
  if (!mHeld.empty() && mCurrentFrames < mCurrent.discardEnd) emit(mHeld.data(), mHeld.size());
  mHeld.clear();
  mCurrentFrames = 0;
}

bool GaplessTrim::finish() {
  finishPacket();
  mHasCurrent = false;
  return !mFailed;
}

bool GaplessTrim::emit(const uint8_t *data, size_t size) {
  if (mFailed) return false;
  if (!mNext.write(data, size, mCurrent.timeUs)) {
    mFailed = true;
    return false;
  }
  mBytesWritten += size;
  return true;
}

}  // namespace omxhost
