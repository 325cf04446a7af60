// omx-decode run as its users run it: a WAV file at the decoder's rate, or a clear error.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "AudioFileDecoder.h"
#include "WavWriter.h"
#include "test_streams.h"

namespace {

using testing_streams::makeStream;
using testing_streams::readFile;
using testing_streams::readWav;
using testing_streams::WavFile;
using testing_streams::referencePcm;
using testing_streams::run;

// The ofstream is a temporary, so the file is truncated, written and closed within this one
// statement.
void writeFile(const std::string &path, const std::vector<uint8_t> &data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
}

// Merges stderr into stdout so that run() captures the error messages the failure cases search
// for. args must already be quoted.
std::string decodeCommand(const std::string &args) { return std::string(OMX_DECODE_PATH) + " " + args + " 2>&1"; }

// The pid in the name keeps concurrent test runs from sharing files.
std::string outputPath(const std::string &name) {
  return std::string(TEST_STREAM_DIR) + "/" + name + "-" + std::to_string(getpid()) + ".wav";
}

// Files a writer left beside its output under a temporary name.
std::vector<std::string> leftovers(const std::string &output) {
  // The directory is everything before the last '/'. The prefix is the base name plus ".part",
  // which matches the writer's "<path>.part-<pid>". An unopenable directory yields an empty list.
  std::string dir = output.substr(0, output.find_last_of('/'));
  std::string prefix = output.substr(output.find_last_of('/') + 1) + ".part";
  std::vector<std::string> found;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *entry = readdir(d))
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) found.push_back(entry->d_name);
    closedir(d);
  }
  return found;
}

TEST(OmxDecode, WritesSixteenBitStereoWavAtTheDecodersRate) {
  std::string input = makeStream("mono22.aac", 22050, "-c:a aac -ac 1");
  ASSERT_FALSE(input.empty());
  std::string output = std::string(TEST_STREAM_DIR) + "/omx-decode-" + std::to_string(getpid()) + ".wav";
  std::string log;
  ASSERT_EQ(0, run(decodeCommand("'" + input + "' '" + output + "'"), &log)) << log;

  WavFile wav = readWav(output);
  // Removed right after reading, so failing expectations below do not leave it behind.
  std::remove(output.c_str());
  std::vector<uint8_t> want = referencePcm(input, 22050, true);
  ASSERT_FALSE(want.empty());
  // The whole header must match one built for exactly the reference byte count at 22050 Hz.
  EXPECT_EQ(omxhost::wavHeader(22050, static_cast<uint32_t>(want.size())), wav.header);
  EXPECT_EQ(want.size(), wav.pcm.size());
  EXPECT_LE(testing_streams::maxDifference(want, wav.pcm), 1);
  // An empty list shows the rename consumed the temporary file.
  EXPECT_TRUE(leftovers(output).empty());
}

TEST(OmxDecode, SizesCountTheSilenceOfADamagedLastPacket) {
  // Matroska hands packets over as stored, so a zeroed last packet reaches the decoder, which
  // fails on it: the component delivers 32,000 bytes of silence in its place.
  std::string clean = makeStream("mono16-flac.mkv", 16000, "-c:a flac -ac 1", 0.5);
  ASSERT_FALSE(clean.empty());
  omxhost::MediaFile file;
  ASSERT_TRUE(file.open(clean)) << file.error();
  omxhost::Packet packet, last;
  while (file.next(&packet)) last = packet;
  std::vector<uint8_t> bytes = readFile(clean);
  // find_end takes the last occurrence of the payload's bytes, since the container stores packets
  // unchanged.
  auto at = std::find_end(bytes.begin(), bytes.end(), last.data.begin(), last.data.end());
  ASSERT_NE(bytes.end(), at);
  std::fill(at, at + static_cast<std::ptrdiff_t>(last.data.size()), 0);
  std::string damaged = std::string(TEST_STREAM_DIR) + "/damaged-" + std::to_string(getpid()) + ".mkv";
  writeFile(damaged, bytes);

  std::string goodOut = outputPath("clean"), badOut = outputPath("damaged");
  std::string log;
  ASSERT_EQ(0, run(decodeCommand("'" + clean + "' '" + goodOut + "'"), &log)) << log;
  ASSERT_EQ(0, run(decodeCommand("'" + damaged + "' '" + badOut + "'"), &log)) << log;
  WavFile good = readWav(goodOut), bad = readWav(badOut);
  std::remove(goodOut.c_str());
  std::remove(badOut.c_str());
  std::remove(damaged.c_str());

  // 32000 bytes is 8000 stereo 16-bit frames, half a second at 16000 Hz.
  ASSERT_GT(bad.pcm.size(), 32000u);
  // The file must end right at the data chunk, and the RIFF size must count all but its first 8
  // bytes. This is what finish() writes.
  EXPECT_EQ(bad.fileSize, 44 + static_cast<size_t>(bad.dataSize));
  EXPECT_EQ(bad.fileSize - 8, bad.riffSize);
  EXPECT_EQ(omxhost::wavHeader(16000, static_cast<uint32_t>(bad.pcm.size())), bad.header);
  // Everything before the substituted silence must match the clean decode byte for byte.
  size_t kept = bad.pcm.size() - 32000;
  ASSERT_LT(kept, good.pcm.size());
  EXPECT_TRUE(std::equal(bad.pcm.begin(), bad.pcm.begin() + kept, good.pcm.begin()));
  EXPECT_EQ(std::vector<uint8_t>(32000, 0), std::vector<uint8_t>(bad.pcm.begin() + kept, bad.pcm.end()));
}

TEST(OmxDecode, WriterStopsAtItsLimitAndLeavesNothingBehind) {
  std::string output = outputPath("limit");
  std::vector<uint8_t> samples(1000, 7);
  {
    // The cap of 2500 bytes lets two 1000-byte writes through (2000) but not a third, which needs
    // 1000 with only 500 left.
    omxhost::WavWriter wav(output, 2500);
    ASSERT_TRUE(wav.begin(44100, 0)) << wav.error();
    EXPECT_TRUE(wav.write(samples.data(), samples.size(), 0));
    EXPECT_TRUE(wav.write(samples.data(), samples.size(), 0));
    EXPECT_FALSE(wav.write(samples.data(), samples.size(), 0));
    EXPECT_EQ("cannot write " + output + ": the 16-bit stereo PCM passes the 2500 bytes a WAV file holds",
              wav.error());
    // finish() fails because the failed write already closed and removed the file.
    EXPECT_FALSE(wav.finish(44100));
  }
  // The checks run after the scope ends, so the destructor has also run; access returns -1 when no
  // file exists.
  EXPECT_EQ(-1, access(output.c_str(), F_OK));
  EXPECT_TRUE(leftovers(output).empty());
}

TEST(OmxDecode, WavHeaderFields) {
  std::vector<uint8_t> h = omxhost::wavHeader(48000, 1000);
  ASSERT_EQ(44u, h.size());
  // The top byte is widened to uint32_t before the 24-bit shift, because a uint8_t promotes to
  // int, where bit 31 is the sign.
  auto u32 = [&](size_t at) {
    return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | static_cast<uint32_t>(h[at + 3]) << 24;
  };
  auto u16 = [&](size_t at) { return h[at] | h[at + 1] << 8; };
  EXPECT_EQ("RIFF", std::string(h.begin(), h.begin() + 4));
  // 36 + 1000 data bytes.
  EXPECT_EQ(1036u, u32(4));
  EXPECT_EQ("WAVEfmt ", std::string(h.begin() + 8, h.begin() + 16));
  EXPECT_EQ(16u, u32(16));
  EXPECT_EQ(1, u16(20));      // PCM
  EXPECT_EQ(2, u16(22));      // channels
  EXPECT_EQ(48000u, u32(24));
  // 48000 frames of 4 bytes.
  EXPECT_EQ(192000u, u32(28));  // bytes a second
  EXPECT_EQ(4, u16(32));
  EXPECT_EQ(16, u16(34));
  EXPECT_EQ("data", std::string(h.begin() + 36, h.begin() + 40));
  EXPECT_EQ(1000u, u32(40));
}

// status is the expected exit code, and message is a substring looked for in the merged output.
struct FailureCase {
  const char *name;
  std::string args;  // "{out}" is an output file that exists before the run
  int status;
  const char *message;
  const char *shell = "";  // what the shell does before starting omx-decode
};

class OmxDecodeFailure : public ::testing::TestWithParam<FailureCase> {};

// Made when a test runs, not when the tests are listed.
std::string textFile() {
  std::string path = std::string(TEST_STREAM_DIR) + "/not-audio.txt";
  // The stream directory may not exist yet when this is the first file made.
  run("mkdir -p '" TEST_STREAM_DIR "'");
  std::ofstream(path) << "this is not a media file\n";
  return path;
}

// A short stream whose container says it lasts ten hours: more PCM than a WAV file holds.
std::string tenHourStream() {
  std::string path = makeStream("ten-hours.mkv", 44100, "-c:a flac", 0.5);
  std::vector<uint8_t> bytes = readFile(path);
  // The segment's Duration element: ID 0x4489, size 8, a big-endian double in milliseconds.
  const uint8_t id[] = {0x44, 0x89, 0x88};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(id), std::end(id));
  // Three ID/size bytes plus the 8-byte double make 11.
  if (at == bytes.end() || bytes.end() - at < 11) return "";
  // 36,000,000 ms. At 44100 Hz × 4 bytes, 36000 s gives the 6,350,400,000 bytes in the
  // TooLongForWav message.
  double ms = 10 * 3600 * 1000.0;
  uint64_t bits;
  // memcpy takes the double's bit pattern without breaking aliasing rules. The loop then stores it
  // most significant byte first.
  std::memcpy(&bits, &ms, sizeof bits);
  for (int i = 0; i < 8; ++i) at[3 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  std::string patched = std::string(TEST_STREAM_DIR) + "/ten-hours-claimed.mkv";
  writeFile(patched, bytes);
  return patched;
}

std::string replace(std::string text, const std::string &key, const std::string &value) {
  // Only the first occurrence is replaced; text without the key is returned unchanged.
  if (size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}

// "{text}" stands for a file that is not media, "{mp2}" for a valid stream, "{ima}" for one
// the decoder refuses, "{long}" for one too long for a WAV file.
std::string expand(std::string args, const std::string &output) {
  if (args.find("{text}") != std::string::npos) args = replace(args, "{text}", textFile());
  if (args.find("{mp2}") != std::string::npos)
    args = replace(args, "{mp2}", makeStream("stereo32.mp2", 32000, "-c:a mp2"));
  if (args.find("{ima}") != std::string::npos)
    args = replace(args, "{ima}", makeStream("stereo22-ima.wav", 22050, "-c:a adpcm_ima_wav", 0.5));
  if (args.find("{long}") != std::string::npos) args = replace(args, "{long}", tenHourStream());
  return replace(args, "{out}", output);
}

TEST_P(OmxDecodeFailure, SaysWhatWentWrongAndLeavesTheOutputAsItWas) {
  const FailureCase &c = GetParam();
  std::string output = outputPath(c.name);
  // A file of that name exists before the run. A failing decode must leave its seven bytes
  // untouched, because the writer only renames over it on success.
  writeFile(output, {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
  std::string log;
  EXPECT_EQ(c.status, run(std::string(c.shell) + decodeCommand(expand(c.args, output)), &log));
  EXPECT_NE(std::string::npos, log.find(replace(c.message, "{out}", output))) << log;
  EXPECT_EQ("earlier", std::string(reinterpret_cast<const char *>(readFile(output).data()), readFile(output).size()));
  EXPECT_TRUE(leftovers(output).empty());
  std::remove(output.c_str());
}

// TooLongForWav's limit is 4294967295 − 36 = 4294967259. UnwritableOutput fails in open() because
// the directory does not exist. Each case's name field becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OmxDecodeFailure,
    ::testing::Values(
        FailureCase{"NoArguments", "", 2, "usage: omx-decode INPUT OUTPUT.wav"},
        FailureCase{"MissingInput", "/nonexistent/in.mp3 {out}", 1, "omx-decode: cannot read /nonexistent/in.mp3"},
        FailureCase{"NotMedia", "{text} {out}", 1, "omx-decode: cannot read"},
        FailureCase{"UnwritableOutput", "{mp2} /nonexistent/dir/out.wav", 1,
                    "omx-decode: cannot write /nonexistent/dir/out.wav: No such file or directory"},
        FailureCase{"RefusedCodec", "{ima} {out}", 1,
                    "the decoder reported error 0x80001001 OMX_ErrorUndefined (detail 0x80001001)"},
        FailureCase{"TooLongForWav", "{long} {out}", 1,
                    "omx-decode: cannot write {out}: the stream's 16-bit stereo PCM (about 6350400000 bytes) "
                    "would pass the 4294967259 bytes a WAV file holds"},
        // The file size limit fails a write part-way through the stream (the signal that would
        // end the process is ignored, so the write itself fails).
        FailureCase{"DiskFullMidway", "{mp2} {out}", 1, "omx-decode: cannot write {out}: File too large",
                    "ulimit -f 64; trap '' XFSZ; "}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

}  // namespace
