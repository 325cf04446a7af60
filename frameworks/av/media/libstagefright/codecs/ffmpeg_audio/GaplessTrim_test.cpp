// The player's trimming of encoder delay and padding, on made-up packets whose output frames
// are numbered, so that each case says exactly which frames reach the output.
#include "GaplessTrim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using omxhost::GaplessTrim;
using omxhost::PacketTrim;

// Keeps the frame numbers it is given (each frame carries its number in both channels).
class FrameRecorder : public omxhost::PcmOutput {
 public:
  bool begin(uint32_t, uint64_t) override { return true; }
  bool write(const uint8_t *data, size_t size, int64_t) override {
    if (refuseAfter >= 0 && static_cast<int>(frames.size()) >= refuseAfter) return false;
    for (size_t at = 0; at + 4 <= size; at += 4) {
      int16_t value;
      std::memcpy(&value, data + at, 2);
      frames.push_back(value);
    }
    return true;
  }
  std::vector<int> frames;
  int refuseAfter = -1;
};

struct FedPacket {
  PacketTrim trim;
  std::vector<int> chunks;  // frames in each output buffer the packet decodes to
};

PacketTrim skip(uint32_t start, uint32_t end = 0) {
  PacketTrim trim;
  trim.hasSkip = true;
  trim.skipStart = start;
  trim.discardEnd = end;
  return trim;
}

PacketTrim discarded(uint32_t start) {
  PacketTrim trim = skip(start);
  trim.discard = true;
  return trim;
}

struct TrimCase {
  const char *name;
  uint32_t decoderSkip;
  std::vector<FedPacket> packets;
  std::vector<std::pair<int, int>> kept;  // [first, last) ranges of frame numbers written
};

// Feeds every packet's trimming first, then its output, as the feeder runs ahead of the decoder.
std::vector<int> run(const TrimCase &c, FrameRecorder &out, bool *finished) {
  GaplessTrim trim(out, c.decoderSkip);
  EXPECT_TRUE(trim.begin(44100, 0));
  int64_t time = 0;
  for (const FedPacket &packet : c.packets) {
    PacketTrim expected = packet.trim;
    expected.timeUs = time;
    trim.expect(expected);
    time += 1000;
  }
  int number = 0;
  time = 0;
  for (const FedPacket &packet : c.packets) {
    for (int frames : packet.chunks) {
      std::vector<int16_t> pcm;
      for (int i = 0; i < frames; ++i, ++number) pcm.insert(pcm.end(), {static_cast<int16_t>(number), 0});
      trim.write(reinterpret_cast<const uint8_t *>(pcm.data()), pcm.size() * 2, time);
    }
    time += 1000;
  }
  *finished = trim.finish();
  EXPECT_EQ(out.frames.size() * 4, trim.bytesWritten());
  return out.frames;
}

class Trimming : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trimming, KeepsTheFramesTheContainersDecodePathKeeps) {
  const TrimCase &c = GetParam();
  FrameRecorder out;
  bool finished = false;
  std::vector<int> got = run(c, out, &finished);
  EXPECT_TRUE(finished);
  std::vector<int> want;
  for (auto [first, last] : c.kept)
    for (int i = first; i < last; ++i) want.push_back(i);
  EXPECT_EQ(want, got);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, Trimming,
    ::testing::Values(
        TrimCase{"NothingSignalledKeepsEverything", 0, {{{}, {1152}}, {{}, {1152, 100}}, {{}, {7}}}, {{0, 2411}}},
        // An MP3 info header's delay is longer than a frame: the skip runs on into the next.
        TrimCase{"StartSkipRunsAcrossPackets", 0, {{skip(1105), {576}}, {{}, {576}}, {{}, {576}}}, {{1105, 1728}}},
        // The end padding spans the last packet's two output buffers.
        TrimCase{"EndPaddingCutsAcrossOutputBuffers", 0, {{{}, {1152}}, {skip(0, 700), {600, 552}}}, {{0, 1604}}},
        TrimCase{"EndPaddingOfAWholePacketDropsIt", 0, {{{}, {1152}}, {skip(0, 1152), {1152}}}, {{0, 1152}}},
        TrimCase{"EndPaddingLongerThanThePacketIsIgnored", 0, {{{}, {1152}}, {skip(0, 1200), {1152}}}, {{0, 2304}}},
        TrimCase{"StartSkipAndEndPaddingOnOnePacket", 0, {{skip(100, 50), {1000}}}, {{100, 950}}},
        // An edit list's pre-roll packet is dropped and counts against the skip it carries.
        TrimCase{"DiscardedPacketCountsAgainstTheSkip", 0, {{discarded(1024), {1024}}, {{}, {1024}}}, {{1024, 2048}}},
        TrimCase{"SkipLongerThanADiscardedPacketGoesOn", 0, {{discarded(1500), {1024}}, {{}, {1024}}},
                 {{1500, 2048}}},
        // An Opus pre-skip the decoder already dropped is not dropped again; a longer skip is.
        TrimCase{"DecoderSkipIsNotDroppedTwice", 312, {{skip(312), {648}}, {{}, {960}}}, {{0, 1608}}},
        TrimCase{"SkipBeyondTheDecodersIsDropped", 312, {{skip(400), {648}}, {{}, {960}}}, {{88, 1608}}},
        TrimCase{"DecoderSkipWithoutAContainerSkipStands", 120, {{{}, {840}}, {skip(0, 40), {960}}}, {{0, 1760}}},
        // A packet that decodes to nothing still starts the skip for the frames that follow.
        TrimCase{"PacketWithoutOutputStartsTheSkip", 0, {{skip(1000), {}}, {{}, {1152}}}, {{1000, 1152}}}),
    [](const ::testing::TestParamInfo<TrimCase> &info) { return std::string(info.param.name); });

TEST(GaplessTrimOutput, UnknownTimestampPassesUntrimmedAndARefusedWriteFailsTheEnd) {
  FrameRecorder out;
  GaplessTrim trim(out, 0);
  PacketTrim padded = skip(0, 10);
  padded.timeUs = 5;
  trim.expect(padded);
  std::vector<int16_t> pcm(2 * 20, 1);
  EXPECT_TRUE(trim.write(reinterpret_cast<const uint8_t *>(pcm.data()), pcm.size() * 2, 99));
  EXPECT_EQ(20u, out.frames.size());

  out.refuseAfter = 20;
  // The first ten frames of the padded packet are held back, as they may be its padding.
  EXPECT_TRUE(trim.write(reinterpret_cast<const uint8_t *>(pcm.data()), 10 * 4, 5));
  EXPECT_FALSE(trim.write(reinterpret_cast<const uint8_t *>(pcm.data()), pcm.size() * 2, 5));
  EXPECT_FALSE(trim.finish());
}

}  // namespace
