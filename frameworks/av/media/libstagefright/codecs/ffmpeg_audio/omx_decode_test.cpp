// omx-decode run as its users run it: a WAV file at the decoder's rate, or a clear error.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "WavWriter.h"
#include "test_streams.h"

namespace {

using testing_streams::makeStream;
using testing_streams::referencePcm;
using testing_streams::run;

std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string decodeCommand(const std::string &args) { return std::string(OMX_DECODE_PATH) + " " + args + " 2>&1"; }

TEST(OmxDecode, WritesSixteenBitStereoWavAtTheDecodersRate) {
  std::string input = makeStream("mono22.aac", 22050, "-c:a aac -ac 1");
  ASSERT_FALSE(input.empty());
  std::string output = std::string(TEST_STREAM_DIR) + "/omx-decode-" + std::to_string(getpid()) + ".wav";
  std::string log;
  ASSERT_EQ(0, run(decodeCommand("'" + input + "' '" + output + "'"), &log)) << log;

  std::vector<uint8_t> wav = readFile(output);
  std::remove(output.c_str());
  ASSERT_GE(wav.size(), 44u);
  std::vector<uint8_t> pcm(wav.begin() + 44, wav.end());
  std::vector<uint8_t> want = referencePcm(input, 22050, true);
  EXPECT_EQ(omxhost::wavHeader(22050, static_cast<uint32_t>(pcm.size())),
            std::vector<uint8_t>(wav.begin(), wav.begin() + 44));
  EXPECT_EQ(want.size(), pcm.size());
  EXPECT_LE(testing_streams::maxDifference(want, pcm), 1);
}

TEST(OmxDecode, WavHeaderFields) {
  std::vector<uint8_t> h = omxhost::wavHeader(48000, 1000);
  ASSERT_EQ(44u, h.size());
  auto u32 = [&](size_t at) {
    return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | static_cast<uint32_t>(h[at + 3]) << 24;
  };
  auto u16 = [&](size_t at) { return h[at] | h[at + 1] << 8; };
  EXPECT_EQ("RIFF", std::string(h.begin(), h.begin() + 4));
  EXPECT_EQ(1036u, u32(4));
  EXPECT_EQ("WAVEfmt ", std::string(h.begin() + 8, h.begin() + 16));
  EXPECT_EQ(16u, u32(16));
  EXPECT_EQ(1, u16(20));      // PCM
  EXPECT_EQ(2, u16(22));      // channels
  EXPECT_EQ(48000u, u32(24));
  EXPECT_EQ(192000u, u32(28));  // bytes a second
  EXPECT_EQ(4, u16(32));
  EXPECT_EQ(16, u16(34));
  EXPECT_EQ("data", std::string(h.begin() + 36, h.begin() + 40));
  EXPECT_EQ(1000u, u32(40));
}

struct FailureCase {
  const char *name;
  std::string args;
  int status;
  const char *message;
};

class OmxDecodeFailure : public ::testing::TestWithParam<FailureCase> {};

// Made when a test runs, not when the tests are listed.
std::string textFile() {
  std::string path = std::string(TEST_STREAM_DIR) + "/not-audio.txt";
  run("mkdir -p '" TEST_STREAM_DIR "'");
  std::ofstream(path) << "this is not a media file\n";
  return path;
}

// "{text}" stands for a file that is not media, "{mp2}" for a valid stream.
std::string expand(std::string args) {
  if (size_t at = args.find("{text}"); at != std::string::npos) args.replace(at, 6, textFile());
  if (size_t at = args.find("{mp2}"); at != std::string::npos)
    args.replace(at, 5, makeStream("stereo32.mp2", 32000, "-c:a mp2"));
  return args;
}

TEST_P(OmxDecodeFailure, SaysWhatWentWrong) {
  std::string log;
  EXPECT_EQ(GetParam().status, run(decodeCommand(expand(GetParam().args)), &log));
  EXPECT_NE(std::string::npos, log.find(GetParam().message)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OmxDecodeFailure,
    ::testing::Values(FailureCase{"NoArguments", "", 2, "usage: omx-decode INPUT OUTPUT.wav"},
                      FailureCase{"MissingInput", "/nonexistent/in.mp3 /tmp/out.wav", 1,
                                  "omx-decode: cannot read /nonexistent/in.mp3"},
                      FailureCase{"NotMedia", "{text} /tmp/out.wav", 1, "omx-decode: cannot read"},
                      FailureCase{"UnwritableOutput",
                                  "{mp2} /nonexistent/dir/out.wav", 1,
                                  "omx-decode: cannot write /nonexistent/dir/out.wav"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

}  // namespace
