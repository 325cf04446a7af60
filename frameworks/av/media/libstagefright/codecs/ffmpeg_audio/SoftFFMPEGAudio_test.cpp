// The audio decoder component driven through its OpenMAX handle as the platform drives it:
// PCM against the ffmpeg tool's, bad packets, end of stream, codec-specific data, parameters.
#include <gtest/gtest.h>

#include <media/openmax/OMX_AudioFFMPEG.h>
#include <media/stagefright/MediaDefs.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "AudioFileDecoder.h"
#include "OmxAudioClient.h"
#include "test_streams.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using omxhost::MediaFile;
using omxhost::OmxAudioClient;
using omxhost::OutputChunk;
using omxhost::Packet;
using omxhost::StreamInfo;
using testing_streams::makeStream;
using testing_streams::maxDifference;
using testing_streams::referencePcm;

template <class T>
void initParams(T *params) {
  // Zeroing the whole record first leaves every field a test does not set at 0, including the
  // version's revision and step, so only what a test writes differs between runs.
  std::memset(params, 0, sizeof(T));
  // The component checks nSize against the record's real size: the short-record test below shrinks
  // it by 8 bytes and expects OMX_ErrorBadParameter.
  params->nSize = sizeof(T);
  params->nVersion.s.nVersionMajor = 1;
  params->nVersion.s.nVersionMinor = 1;
}

// A demuxed stream: what the container reports about it, and its packets in container order.
struct Stream {
  StreamInfo info;
  std::vector<Packet> packets;
};

// Reads a whole file through MediaFile into memory. A failed open is recorded as a test failure
// but does not stop the function, so the caller's own checks on the packets decide whether the
// test goes on.
Stream readStream(const std::string &path) {
  Stream stream;
  MediaFile file;
  EXPECT_TRUE(file.open(path)) << file.error();
  stream.info = file.info();
  Packet packet;
  while (file.next(&packet)) stream.packets.push_back(packet);
  return stream;
}

// Role and stream parameters as the container gives them, then started.
bool configure(OmxAudioClient &client, const Stream &stream) {
  // The && chain stops at the first failure: if the role is refused, no stream parameters are set
  // and the component is not started, and the result is false.
  const StreamInfo &info = stream.info;
  return client.setRole(info.codecId) == OMX_ErrorNone &&
         client.setStreamParams(info.channels, info.sampleRate, info.bitRate, info.sampleFormat, info.blockAlign) ==
             OMX_ErrorNone &&
         client.start();
}

// How decode() turns packets into input buffers; the defaults feed one packet per buffer from
// offset 0 and end with a separate empty end-of-stream buffer.
struct FeedOptions {
  bool setStreamParams = true;
  size_t offset = 0;           // where each packet starts inside its input buffer
  int packetsPerBuffer = 1;    // packets joined into one input buffer
  bool eosOnLastPacket = false;  // the last packet carries the end-of-stream flag itself
};

// What one decoding session gave back: whether the end of stream came through, each output buffer
// as delivered, their PCM joined in order, and the rate the output port reports.
struct Decoded {
  bool finished = false;
  std::vector<OutputChunk> chunks;
  std::vector<uint8_t> pcm;
  int rate = 0;
};

// Runs one full session on a fresh client: role, optional stream parameters, start, the
// codec-specific data as a CODECCONFIG buffer at time 0, the packets, then the end of stream; it
// waits for the end and collects what came out. Since each call builds its own client, two calls
// on one stream are independent and can be compared byte for byte.
Decoded decode(const Stream &stream, const FeedOptions &options = {}) {
  Decoded out;
  OmxAudioClient client;
  EXPECT_EQ(OMX_ErrorNone, client.setRole(stream.info.codecId));
  // Without this step the component keeps the defaults in its header: 2 channels, 44,100 Hz,
  // signed 16-bit samples.
  if (options.setStreamParams) {
    EXPECT_EQ(OMX_ErrorNone, client.setStreamParams(stream.info.channels, stream.info.sampleRate, stream.info.bitRate,
                                                     stream.info.sampleFormat, stream.info.blockAlign));
  }
  EXPECT_TRUE(client.start()) << client.error();
  // Only streams whose container carries codec-specific data send it, ahead of every audio buffer.
  if (!stream.info.codecConfig.empty()) {
    EXPECT_TRUE(client.queueInput(stream.info.codecConfig.data(), stream.info.codecConfig.size(), 0,
                                  OMX_BUFFERFLAG_CODECCONFIG));
  }
  size_t n = stream.packets.size();
  // Example: 10 packets, 3 per buffer: buffers start at packets 0, 3, 6 and 9, and the last one
  // holds packet 9 alone.
  for (size_t i = 0; i < n; i += options.packetsPerBuffer) {
    std::vector<uint8_t> data;
    for (size_t j = i; j < std::min(n, i + options.packetsPerBuffer); ++j)
      data.insert(data.end(), stream.packets[j].data.begin(), stream.packets[j].data.end());
    // With n = 10 and 3 per buffer, i = 6 gives 9 >= 10, false, and i = 9 gives 12 >= 10, true, so
    // only the final buffer counts as last.
    bool last = i + options.packetsPerBuffer >= n;
    uint32_t flags = (options.eosOnLastPacket && last) ? OMX_BUFFERFLAG_EOS : 0;
    // A joined buffer carries the timestamp of its first packet only.
    EXPECT_TRUE(client.queueInput(data.data(), data.size(), stream.packets[i].timeUs, flags, options.offset))
        << client.error();
  }
  // When no data buffer carried the end-of-stream flag, it is sent alone in a buffer with no data.
  if (!options.eosOnLastPacket) {
    EXPECT_TRUE(client.queueInput(nullptr, 0, 0, OMX_BUFFERFLAG_EOS));
  }
  out.finished = client.waitForEos();
  out.rate = client.outputRate();
  out.chunks = client.outputs();
  out.pcm = client.pcm();
  // Any error event fails the calling test here, even when the caller only looks at the PCM.
  EXPECT_TRUE(client.errors().empty());
  EXPECT_TRUE(client.stop()) << client.error();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Codec coverage: every audio codec that Debian's ffmpeg both encodes and decodes, in half a
// second of sound, mono and stereo, at the rates each allows. The PCM equals what the ffmpeg
// tool decodes (within one step where the decoder's samples need converting), or the component
// refuses the codec with an OpenMAX error event. The README's codec table lists these rows.

enum class Expect {
  Match,         // the tool's PCM with the container's trimming of encoder delay and padding left out
  MatchTrimmed,  // the tool's trimmed PCM: the decoder's own output starts where it does (Opus, WMA)
  Refused,       // the decoder cannot open without what no OpenMAX parameter carries
};

// Rows of kCoverage fill these fields by position, so a later field (raw, concealedFrames) can
// only be set by also writing every field before it, as the aptx and pcm_vidc rows do.
struct CoverageCase {
  const char *codec;    // FFmpeg's codec name
  const char *encoder;  // ffmpeg encoder that makes the stream
  // Passed to the encoder as -ac and then checked against what the container reports.
  int channels;
  // The rate the stream is made at; for a raw stream it is also what the component is told.
  int rate;
  const char *ext;      // the container, by file name extension
  const char *options;  // more ffmpeg options before the encoder's (inputs, maps, -strict)
  Expect expect = Expect::Match;
  int extraTailSamples = 0;  // end padding the component delivers beyond the trimmed PCM
  // A raw stream's ffmpeg format: no container says what it holds, so the test splits it
  // into packets and tells the component (and the ffmpeg tool) its codec, rate and channels.
  const char *raw = nullptr;
  // Silent frames that stand for the last packet of an odd-length stream when the decoder
  // rejects that packet: the component's 32,000 bytes, where FFmpeg's own path has nothing.
  int concealedFrames = 0;
};

// A raw stream has no container, so its codec comes from FFmpeg's descriptor and its channels and
// rate from the case; the file is cut into 4,096-byte packets with no timestamps set. Example:
// 10,000 bytes become packets of 4,096, 4,096 and 1,808 bytes.
Stream rawStream(const std::string &path, const CoverageCase &c, AVCodecID codec) {
  Stream stream;
  stream.info.codecId = codec;
  stream.info.channels = c.channels;
  stream.info.sampleRate = c.rate;
  // If the file cannot be read, bytes stays empty and no packet is made; the caller's check for an
  // empty packet list stops the test.
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t kPacketBytes = 4096;
  for (size_t at = 0; at < bytes.size(); at += kPacketBytes) {
    Packet packet;
    packet.data.assign(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + kPacketBytes));
    stream.packets.push_back(std::move(packet));
  }
  return stream;
}

// Example: {"aac", …, 2, 48000} gives "aac_stereo48000", and 6 channels give "_surround". The name
// is both the test's name and part of the generated file's name, so each row needs a different
// one.
std::string coverageName(const CoverageCase &c) {
  return std::string(c.codec) + (c.channels == 1 ? "_mono" : c.channels == 2 ? "_stereo" : "_surround") +
         std::to_string(c.rate);
}

class CodecCoverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CodecCoverage, MatchesTheFfmpegToolOrIsRefused) {
  const CoverageCase &c = GetParam();
  // Case options come first so that extra inputs and maps precede the encoder; for aac stereo this
  // gives " -ac 2 -c:a aac".
  std::string options = std::string(c.options) + " -ac " + std::to_string(c.channels) + " -c:a " + c.encoder;
  // Half a second of sound; an empty path means ffmpeg could not encode the row.
  std::string path = makeStream("cov-" + coverageName(c) + "." + c.ext, c.rate, options, 0.5);
  ASSERT_FALSE(path.empty()) << "ffmpeg could not make the stream: " << options;
  // FFmpeg's codec number for the name is what the role carries and what the container must
  // report.
  const AVCodecDescriptor *descriptor = avcodec_descriptor_get_by_name(c.codec);
  ASSERT_NE(nullptr, descriptor);
  Stream stream = c.raw ? rawStream(path, c, descriptor->id) : readStream(path);
  ASSERT_FALSE(stream.packets.empty());
  // Fails early when the container holds a codec other than the row names; for a raw stream the
  // number was set from this same descriptor.
  ASSERT_EQ(static_cast<int>(descriptor->id), stream.info.codecId);
  ASSERT_EQ(c.channels, stream.info.channels);

  // A refused codec is fed just its first packet, since the decoder opens there and nothing after
  // the failure is taken.
  if (c.expect == Expect::Refused) {
    OmxAudioClient client;
    ASSERT_TRUE(configure(client, stream)) << client.error();
    // The decoder opens with the first buffer: it is refused there and nothing after it is taken.
    const Packet &first = stream.packets.front();
    ASSERT_TRUE(client.queueInput(first.data.data(), first.data.size(), first.timeUs, 0));
    EXPECT_FALSE(client.waitForEos());
    ASSERT_TRUE(client.stop());
    // Exactly one error event, and its detail matches the OMX_ErrorUndefined that ffmpegLibInit
    // returns when the decoder does not open.
    ASSERT_EQ(1u, client.errors().size());
    EXPECT_EQ(static_cast<OMX_U32>(OMX_ErrorUndefined), client.errors()[0].error);
    EXPECT_EQ(static_cast<OMX_U32>(OMX_ErrorUndefined), client.errors()[0].detail);
    EXPECT_TRUE(client.outputs().empty());
    return;
  }
  Decoded got = decode(stream);
  ASSERT_TRUE(got.finished);
  // The stream's rate was given through the stream parameters, so the output port must report it
  // unchanged.
  EXPECT_EQ(stream.info.sampleRate, got.rate);
  // The ffmpeg tool gets the same format, rate and channels the component was told, e.g. "-f vidc
  // -ar 22050 -ac 2".
  std::string input = c.raw ? std::string("-f ") + c.raw + " -ar " + std::to_string(c.rate) + " -ac " +
                                  std::to_string(c.channels)
                            : "";
  // The third argument picks the tool's output without the container's trimming for Match rows and
  // with it for MatchTrimmed rows.
  std::vector<uint8_t> want = referencePcm(path, got.rate, c.expect == Expect::Match, input);
  ASSERT_FALSE(want.empty());
  // The component may deliver more than the reference but never less; extraTailSamples counts
  // stereo 16-bit frames of 4 bytes, so Opus's 960 allows up to 3,840 extra bytes.
  EXPECT_GE(got.pcm.size(), want.size());
  EXPECT_LE(got.pcm.size(), want.size() + 4u * c.extraTailSamples);
  EXPECT_LE(maxDifference(got.pcm, want), 1);
  // decode() ends with a separate empty end-of-stream buffer, so the last output carries only the
  // EOS flag and no PCM.
  EXPECT_EQ(OMX_BUFFERFLAG_EOS, got.chunks.back().flags);
  EXPECT_EQ(0u, got.chunks.back().data.size());
}

// An AMV file needs its video stream first, with one audio block per video frame.
constexpr const char *kAmvVideo =
    "-f lavfi -i color=c=black:s=32x32:r=30 -map 1:v -map 0:a -c:v amv -pix_fmt yuvj420p -strict -1 "
    "-block_size 735 -t 0.5";

// Two rows, g726le and pcm_vidc, are raw streams; only aptx sets concealedFrames, its 8,000 frames
// of 4 bytes being the component's 32,000 bytes of silence.
const CoverageCase kCoverage[] = {
    {"aac", "aac", 1, 22050, "aac", ""},
    {"aac", "aac", 2, 48000, "m4a", ""},
    {"ac3", "ac3", 1, 32000, "ac3", ""},
    {"ac3", "ac3", 2, 48000, "ac3", ""},
    {"ac3", "ac3", 6, 48000, "ac3", ""},
    {"adpcm_adx", "adpcm_adx", 2, 44100, "adx", ""},
    {"adpcm_argo", "adpcm_argo", 1, 22050, "asf", "-f argo_asf", Expect::Refused},
    {"adpcm_g722", "g722", 1, 16000, "g722", ""},
    {"adpcm_g726", "g726", 1, 8000, "wav", "", Expect::Refused},
    {"adpcm_g726le", "g726le", 1, 8000, "g726le", "-f g726le", Expect::Refused, 0, "g726le"},
    {"adpcm_ima_alp", "adpcm_ima_alp", 2, 22050, "tun", "-f alp"},
    {"adpcm_ima_amv", "adpcm_ima_amv", 1, 22050, "amv", kAmvVideo},
    {"adpcm_ima_apm", "adpcm_ima_apm", 2, 22050, "apm", ""},
    {"adpcm_ima_qt", "adpcm_ima_qt", 1, 8000, "mov", ""},
    {"adpcm_ima_qt", "adpcm_ima_qt", 2, 44100, "mov", ""},
    {"adpcm_ima_ssi", "adpcm_ima_ssi", 2, 22050, "vag", "-f kvag"},
    {"adpcm_ima_wav", "adpcm_ima_wav", 1, 11025, "wav", "", Expect::Refused},
    {"adpcm_ima_wav", "adpcm_ima_wav", 2, 22050, "wav", "", Expect::Refused},
    {"adpcm_ima_ws", "adpcm_ima_ws", 1, 22050, "aud", "-f wsaud"},
    {"adpcm_ms", "adpcm_ms", 2, 22050, "wav", ""},
    {"adpcm_swf", "adpcm_swf", 1, 22050, "flv", ""},
    {"adpcm_yamaha", "adpcm_yamaha", 2, 22050, "wav", ""},
    {"alac", "alac", 1, 44100, "m4a", ""},
    {"alac", "alac", 2, 96000, "m4a", ""},
    {"aptx", "aptx", 2, 48000, "aptx", "", Expect::Match, 0, nullptr, 8000},
    {"aptx_hd", "aptx_hd", 2, 48000, "aptxhd", ""},
    {"codec2", "libcodec2", 1, 8000, "c2", ""},
    {"comfortnoise", "comfortnoise", 1, 8000, "nut", ""},
    {"dfpwm", "dfpwm", 1, 48000, "dfpwm", ""},
    {"dts", "dca", 2, 48000, "dts", "-strict -2"},
    {"eac3", "eac3", 1, 44100, "mkv", ""},
    {"eac3", "eac3", 2, 48000, "eac3", ""},
    {"flac", "flac", 1, 16000, "flac", ""},
    {"flac", "flac", 2, 96000, "flac", ""},
    {"g723_1", "g723_1", 1, 8000, "mkv", "-b:a 6300"},
    {"gsm", "libgsm", 1, 8000, "gsm", ""},
    {"gsm_ms", "libgsm_ms", 1, 8000, "wav", ""},
    {"mlp", "mlp", 2, 48000, "mlp", "-strict -2"},
    {"mp2", "mp2", 1, 48000, "mp2", ""},
    {"mp2", "mp2", 2, 32000, "mp2", ""},
    {"mp3", "libmp3lame", 1, 8000, "mp3", ""},
    {"mp3", "libmp3lame", 2, 44100, "mp3", "-b:a 128k"},
    {"nellymoser", "nellymoser", 1, 22050, "flv", ""},
    {"opus", "libopus", 1, 16000, "opus", "", Expect::MatchTrimmed, 960},
    {"opus", "opus", 2, 48000, "mkv", "-strict -2", Expect::MatchTrimmed, 960},
    {"pcm_alaw", "pcm_alaw", 1, 8000, "wav", ""},
    {"pcm_alaw", "pcm_alaw", 2, 44100, "wav", ""},
    {"pcm_bluray", "pcm_bluray", 2, 48000, "m2ts", ""},
    {"pcm_dvd", "pcm_dvd", 2, 48000, "vob", ""},
    {"pcm_f32be", "pcm_f32be", 2, 44100, "mov", ""},
    {"pcm_f32le", "pcm_f32le", 1, 44100, "wav", ""},
    {"pcm_f64be", "pcm_f64be", 2, 32000, "mov", ""},
    {"pcm_f64le", "pcm_f64le", 1, 48000, "wav", ""},
    {"pcm_mulaw", "pcm_mulaw", 1, 8000, "wav", ""},
    {"pcm_mulaw", "pcm_mulaw", 2, 16000, "wav", ""},
    {"pcm_s16be", "pcm_s16be", 2, 44100, "mov", ""},
    {"pcm_s16be_planar", "pcm_s16be_planar", 2, 44100, "nut", ""},
    {"pcm_s16le", "pcm_s16le", 1, 22050, "wav", ""},
    {"pcm_s16le", "pcm_s16le", 2, 44100, "wav", ""},
    {"pcm_s16le_planar", "pcm_s16le_planar", 2, 48000, "nut", ""},
    {"pcm_s24be", "pcm_s24be", 2, 48000, "mov", ""},
    {"pcm_s24daud", "pcm_s24daud", 6, 96000, "302", "-f daud"},
    {"pcm_s24le", "pcm_s24le", 2, 96000, "wav", ""},
    {"pcm_s24le_planar", "pcm_s24le_planar", 1, 48000, "nut", ""},
    {"pcm_s32be", "pcm_s32be", 2, 48000, "mov", ""},
    {"pcm_s32le", "pcm_s32le", 2, 48000, "wav", ""},
    {"pcm_s32le_planar", "pcm_s32le_planar", 2, 44100, "nut", ""},
    {"pcm_s64be", "pcm_s64be", 1, 48000, "nut", ""},
    {"pcm_s64le", "pcm_s64le", 2, 48000, "wav", ""},
    {"pcm_s8", "pcm_s8", 1, 22050, "mov", ""},
    {"pcm_s8_planar", "pcm_s8_planar", 2, 22050, "nut", ""},
    {"pcm_u16be", "pcm_u16be", 2, 22050, "nut", ""},
    {"pcm_u16le", "pcm_u16le", 1, 22050, "nut", ""},
    {"pcm_u24be", "pcm_u24be", 2, 32000, "nut", ""},
    {"pcm_u24le", "pcm_u24le", 2, 22050, "nut", ""},
    {"pcm_u32be", "pcm_u32be", 1, 22050, "nut", ""},
    {"pcm_u32le", "pcm_u32le", 2, 22050, "nut", ""},
    {"pcm_u8", "pcm_u8", 1, 11025, "wav", ""},
    {"pcm_u8", "pcm_u8", 2, 8000, "wav", ""},
    {"pcm_vidc", "pcm_vidc", 2, 22050, "vidc", "-f vidc", Expect::Match, 0, "vidc"},
    {"ra_144", "real_144", 1, 8000, "rm", ""},
    {"roq_dpcm", "roq_dpcm", 2, 22050, "roq", ""},
    {"s302m", "s302m", 2, 48000, "ts", "-strict -2"},
    {"sbc", "sbc", 1, 32000, "sbc", ""},
    {"sbc", "sbc", 2, 48000, "sbc", ""},
    {"sonic", "sonic", 2, 44100, "nut", "-strict -2", Expect::Refused},
    {"speex", "libspeex", 1, 16000, "ogg", ""},
    {"truehd", "truehd", 2, 48000, "thd", "-strict -2"},
    {"tta", "tta", 2, 44100, "tta", ""},
    {"vorbis", "libvorbis", 1, 22050, "ogg", ""},
    {"vorbis", "libvorbis", 2, 44100, "ogg", ""},
    {"wavpack", "wavpack", 2, 44100, "wv", ""},
    {"wmav1", "wmav1", 1, 22050, "wma", "", Expect::MatchTrimmed},
    {"wmav1", "wmav1", 2, 44100, "wma", "", Expect::MatchTrimmed},
    {"wmav2", "wmav2", 1, 22050, "wma", "", Expect::MatchTrimmed},
    {"wmav2", "wmav2", 2, 48000, "wma", "", Expect::MatchTrimmed},
};

INSTANTIATE_TEST_SUITE_P(Codecs, CodecCoverage, ::testing::ValuesIn(kCoverage),
                         [](const ::testing::TestParamInfo<CoverageCase> &info) { return coverageName(info.param); });

// ---------------------------------------------------------------------------------------------
// Exact length: omx-decode, run as its users run it, writes the samples FFmpeg's own libraries
// decode from the same file once its demuxer's trimming of encoder delay and padding is
// applied: the same number of sample frames, each within one step, from the first one on.
// Every codec of the coverage table that the component takes and omx-decode can read (a raw
// stream has no container to read) is tried on a stream of an odd number of samples.

class ExactLength : public ::testing::TestWithParam<CoverageCase> {};

// Encodes an odd number of sample frames, runs the omx-decode tool on the file and compares its
// WAV output with FFmpeg's libraries' trimmed PCM, frame count first.
TEST_P(ExactLength, OmxDecodeWritesWhatFfmpegsLibrariesDecode) {
  const CoverageCase &c = GetParam();
  // Example: 44,100 Hz gives 22,050 + 77 = 22,127, already odd; 22,050 Hz gives 11,102, which
  // becomes 11,103.
  long frames = c.rate / 2 + 77;
  if (frames % 2 == 0) ++frames;
  std::string options = std::string(c.options) + " -ac " + std::to_string(c.channels) + " -c:a " + c.encoder;
  // Duration 0 with an explicit frame count makes the stream exactly that many frames long.
  std::string path = makeStream("odd-" + coverageName(c) + "." + c.ext, c.rate, options, 0, frames);
  ASSERT_FALSE(path.empty()) << "ffmpeg could not make the stream: " << options;
  std::vector<uint8_t> want = testing_streams::libraryPcm(path);
  ASSERT_FALSE(want.empty());

  // The process id in the name keeps concurrent runs from writing the same file.
  std::string output = std::string(TEST_STREAM_DIR) + "/odd-" + coverageName(c) + "-" + std::to_string(getpid()) + ".wav";
  std::string log;
  // stderr is merged into the log, which is printed only when the tool exits with a nonzero
  // status.
  ASSERT_EQ(0, testing_streams::run(std::string(OMX_DECODE_PATH) + " '" + path + "' '" + output + "' 2>&1", &log))
      << log;
  testing_streams::WavFile wav = testing_streams::readWav(output);
  // The WAV file is removed once read, before any expectation can fail.
  std::remove(output.c_str());
  // Both sides are 16-bit stereo, so bytes / 4 is sample frames; for aptx the tool must write
  // 8,000 more frames than the libraries give.
  EXPECT_EQ(want.size() / 4 + c.concealedFrames, wav.pcm.size() / 4) << frames << " sample frames were encoded";
  EXPECT_LE(maxDifference(want, wav.pcm), 1);
  // With concealedFrames 0 this compares two empty vectors; otherwise the last 4 × concealedFrames
  // bytes must all be zero.
  size_t concealed = static_cast<size_t>(c.concealedFrames) * 4;
  ASSERT_GE(wav.pcm.size(), concealed);
  EXPECT_EQ(std::vector<uint8_t>(concealed, 0), std::vector<uint8_t>(wav.pcm.end() - concealed, wav.pcm.end()));
}

// Keeps the rows the component decodes and that come in a container, since omx-decode reads files
// through their container.
std::vector<CoverageCase> readByOmxDecode() {
  std::vector<CoverageCase> cases;
  for (const CoverageCase &c : kCoverage)
    if (c.expect != Expect::Refused && c.raw == nullptr) cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Codecs, ExactLength, ::testing::ValuesIn(readByOmxDecode()),
                         [](const ::testing::TestParamInfo<CoverageCase> &info) { return coverageName(info.param); });

// ---------------------------------------------------------------------------------------------
// Buffer handling

TEST(SoftFFMPEGAudio, PacketsAtAnOffsetDecodeLikePacketsAtTheStart) {
  // The same stream decoded twice, once with every packet at the start of its buffer and once
  // 1,000 bytes in.
  Stream stream = readStream(makeStream("stereo32.mp2", 32000, "-c:a mp2"));
  Decoded plain = decode(stream);
  FeedOptions options;
  options.offset = 1000;
  Decoded shifted = decode(stream, options);
  ASSERT_TRUE(shifted.finished);
  // Byte-exact, so the offset must neither be decoded as data nor shift the output.
  EXPECT_EQ(plain.pcm, shifted.pcm);
}

TEST(SoftFFMPEGAudio, EveryFrameOfAMultiFramePacketReachesTheOutput) {
  std::string path = makeStream("stereo32.mp2", 32000, "-c:a mp2");
  Stream stream = readStream(path);
  FeedOptions options;
  // Three packets joined into one buffer must all be decoded, with no frame after the first
  // dropped.
  options.packetsPerBuffer = 3;
  Decoded got = decode(stream, options);
  ASSERT_TRUE(got.finished);
  // Exact equality with the tool's output without the container's trimming.
  EXPECT_EQ(referencePcm(path, 32000, true), got.pcm);
}

TEST(SoftFFMPEGAudio, OutputLargerThanABufferSpansBuffersWithoutLoss) {
  // 190,000 unsigned 8-bit stereo samples in one packet: 760,000 bytes of 16-bit PCM, more
  // than an output buffer and than the conversion buffer hold.
  Stream stream;
  stream.info.codecId = AV_CODEC_ID_PCM_U8;
  stream.info.channels = 2;
  stream.info.sampleRate = 44100;
  stream.info.sampleFormat = AV_SAMPLE_FMT_U8;
  stream.info.blockAlign = 2;
  Packet packet;
  // The pattern changes across the buffer, so a span lost, repeated or moved at a buffer boundary
  // shows as a wrong sample. 380,000 bytes are 190,000 stereo frames, which become 760,000 bytes
  // of 16-bit PCM.
  for (int i = 0; i < 380000; ++i) packet.data.push_back(static_cast<uint8_t>((i * 7 + i / 1000) & 0xff));
  // Every output buffer the packet fills must carry this timestamp, as the pending PCM keeps the
  // packet's time while it spans buffers.
  packet.timeUs = 5000;
  stream.packets.push_back(packet);

  Decoded got = decode(stream);
  ASSERT_TRUE(got.finished);
  ASSERT_EQ(760000u, got.pcm.size());
  std::vector<int16_t> pcm = testing_streams::samples(got.pcm);
  for (size_t i = 0; i < pcm.size(); ++i)
    ASSERT_EQ(static_cast<int16_t>((packet.data[i] - 128) * 256), pcm[i]) << "sample " << i;
  for (const OutputChunk &chunk : got.chunks) {
    // No output buffer may exceed the 384,000-byte buffer size of the port definition.
    EXPECT_LE(chunk.data.size(), 384000u);
    EXPECT_EQ(5000, chunk.timeUs);
  }
}

TEST(SoftFFMPEGAudio, CorruptPacketBecomesSilenceAtItsTimestampAndDecodingGoesOn) {
  Stream stream = readStream(makeStream("mono16.flac", 16000, "-c:a flac -ac 1"));
  // Enough packets that the damaged one, index 3, has clean packets on both sides.
  ASSERT_GT(stream.packets.size(), 6u);
  Decoded clean = decode(stream);
  // A clean FLAC stream gives one output buffer per packet, then the empty end buffer, so chunk i
  // answers packet i.
  ASSERT_EQ(stream.packets.size() + 1, clean.chunks.size());  // one per packet, then the end

  const size_t bad = 3;
  // An all-zero packet is one the decoder rejects, which the component turns into silence.
  std::fill(stream.packets[bad].data.begin(), stream.packets[bad].data.end(), 0);
  Decoded got = decode(stream);
  ASSERT_TRUE(got.finished);
  ASSERT_EQ(clean.chunks.size(), got.chunks.size());
  for (size_t i = 0; i < got.chunks.size(); ++i) {
    if (i == bad) {
      // 32,000 bytes of silence, the component's kSilenceBytes, whatever length the packet would
      // have decoded to.
      EXPECT_EQ(std::vector<uint8_t>(32000, 0), got.chunks[i].data);
      EXPECT_EQ(stream.packets[bad].timeUs, got.chunks[i].timeUs);
      // A nonzero time proves the silence carries the packet's own timestamp rather than a default
      // of 0.
      EXPECT_NE(0, got.chunks[i].timeUs);
      // The silence is an ordinary buffer, not an end-of-stream mark, and the buffers around it
      // match the clean run.
      EXPECT_EQ(0u, got.chunks[i].flags);
    } else {
      EXPECT_EQ(clean.chunks[i].data, got.chunks[i].data) << "chunk " << i;
      EXPECT_EQ(clean.chunks[i].timeUs, got.chunks[i].timeUs) << "chunk " << i;
    }
  }
}

// Damaged packets (a byte in every 50 changed) never stop the stream: each decodes to
// something or to silence, and the end of the stream comes through without an error.
struct DamagedCase {
  const char *file;
  int rate;
  const char *encode;
};

class DamagedStream : public ::testing::TestWithParam<DamagedCase> {};

// Damages every packet, then decodes the whole stream; it passes if the end comes through without
// an error event.
TEST_P(DamagedStream, DecodesToTheEnd) {
  const DamagedCase &c = GetParam();
  std::string path = makeStream(c.file, c.rate, c.encode);
  ASSERT_FALSE(path.empty());
  Stream stream = readStream(path);
  // A fixed seed and a linear congruential step give the same damage on every run.
  uint32_t seed = 12345;
  for (Packet &packet : stream.packets) {
    for (size_t i = 0; i < packet.data.size(); ++i) {
      seed = seed * 1103515245 + 12345;
      // About one byte in 50 is XORed with another byte of the seed; if that byte is zero the data
      // byte stays as it was.
      if ((seed >> 16) % 50 == 0) packet.data[i] ^= static_cast<uint8_t>(seed >> 8);
    }
  }
  Decoded got = decode(stream);
  EXPECT_TRUE(got.finished);
  // Only whole 16-bit stereo frames of 4 bytes may come out, even from damaged packets.
  EXPECT_EQ(0u, got.pcm.size() % 4);
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedStream,
                         ::testing::Values(DamagedCase{"stereo44.mp3", 44100, "-c:a libmp3lame -b:a 128k"},
                                           DamagedCase{"stereo48.m4a", 48000, "-c:a aac"},
                                           DamagedCase{"mono16.flac", 16000, "-c:a flac -ac 1"},
                                           DamagedCase{"stereo44.ogg", 44100, "-c:a libvorbis"},
                                           DamagedCase{"mono16.opus", 16000, "-c:a libopus -ac 1"},
                                           DamagedCase{"surround48.ac3", 48000, "-c:a ac3 -ac 6"}),
                         [](const ::testing::TestParamInfo<DamagedCase> &info) {
                           // Test names take only letters, digits and underscores, so
                           // "stereo44.mp3" becomes "stereo44_mp3".
                           std::string name = info.param.file;
                           for (char &ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

TEST(SoftFFMPEGAudio, EndOfStreamOnTheLastPacketStillDecodesIt) {
  std::string path = makeStream("stereo32.mp2", 32000, "-c:a mp2");
  Stream stream = readStream(path);
  FeedOptions options;
  // The last data buffer carries the EOS flag itself; its packet must still be decoded, so the PCM
  // equals the tool's in full.
  options.eosOnLastPacket = true;
  Decoded got = decode(stream, options);
  ASSERT_TRUE(got.finished);
  EXPECT_EQ(referencePcm(path, 32000, true), got.pcm);
}

TEST(SoftFFMPEGAudio, EndOfStreamAloneYieldsOneEmptyEndBuffer) {
  Stream stream = readStream(makeStream("stereo44.ogg", 44100, "-c:a libvorbis"));
  // With no packets decode() sends only the Vorbis codec-specific data, then the end-of-stream
  // buffer alone.
  stream.packets.clear();
  Decoded got = decode(stream);
  ASSERT_TRUE(got.finished);
  ASSERT_EQ(1u, got.chunks.size());
  EXPECT_EQ(0u, got.chunks[0].data.size());
  EXPECT_EQ(OMX_BUFFERFLAG_EOS, got.chunks[0].flags);
}

// ---------------------------------------------------------------------------------------------
// Codec-specific data

TEST(SoftFFMPEGAudio, CodecConfigBufferOnlyOpensTheDecoderAndComesBack) {
  // An MP4 container holds AAC's codec-specific data outside the packets, so this stream has some
  // to send.
  Stream stream = readStream(makeStream("stereo48.m4a", 48000, "-c:a aac"));
  ASSERT_FALSE(stream.info.codecConfig.empty());
  OmxAudioClient client;
  ASSERT_TRUE(configure(client, stream));
  ASSERT_TRUE(client.queueInput(stream.info.codecConfig.data(), stream.info.codecConfig.size(), 0,
                                OMX_BUFFERFLAG_CODECCONFIG));
  // The codec-specific buffer must come back as an empty input, with no output buffer and no
  // error.
  ASSERT_TRUE(client.waitForInputs());
  // A second block of codec-specific data once the decoder is open is not audio either.
  ASSERT_TRUE(client.queueInput(stream.info.codecConfig.data(), stream.info.codecConfig.size(), 0,
                                OMX_BUFFERFLAG_CODECCONFIG));
  ASSERT_TRUE(client.waitForInputs());
  EXPECT_TRUE(client.outputs().empty());
  EXPECT_TRUE(client.errors().empty());
  for (const Packet &packet : stream.packets)
    ASSERT_TRUE(client.queueInput(packet.data.data(), packet.data.size(), packet.timeUs, 0));
  ASSERT_TRUE(client.queueInput(nullptr, 0, 0, OMX_BUFFERFLAG_EOS));
  ASSERT_TRUE(client.waitForEos());
  // A full decode that sent the codec-specific data once must give the same PCM, so the second
  // block changed nothing.
  EXPECT_EQ(decode(stream).pcm, client.pcm());
}

TEST(SoftFFMPEGAudio, FirstBufferWithoutCodecConfigIsDecoded) {
  // An ADTS stream carries its setup in each packet, so the container gives no codec-specific data
  // and the first audio buffer opens the decoder.
  std::string path = makeStream("mono22.aac", 22050, "-c:a aac -ac 1");
  Stream stream = readStream(path);
  ASSERT_TRUE(stream.info.codecConfig.empty());
  Decoded got = decode(stream);
  EXPECT_LE(maxDifference(referencePcm(path, 22050, true), got.pcm), 1);
  // The length must equal the untrimmed reference exactly, not only come within one step.
  EXPECT_EQ(referencePcm(path, 22050, true).size(), got.pcm.size());
}

// ---------------------------------------------------------------------------------------------
// The output rate is the rate of the samples delivered.

TEST(SoftFFMPEGAudio, StreamAtAnotherRateIsConvertedToTheReportedRate) {
  // Nobody tells the component the stream's 48 kHz: it keeps reporting its 44.1 kHz and
  // delivers 44.1 kHz, for the first buffer and for every later one.
  std::string path = makeStream("stereo48.flac", 48000, "-c:a flac");
  Stream stream = readStream(path);
  FeedOptions options;
  // The component is told nothing and keeps its 44,100 Hz default, so the 48 kHz samples must be
  // converted.
  options.setStreamParams = false;
  Decoded got = decode(stream, options);
  ASSERT_TRUE(got.finished);
  EXPECT_EQ(44100, got.rate);
  std::vector<uint8_t> want = referencePcm(path, 44100, true);
  EXPECT_EQ(want.size(), got.pcm.size());
  EXPECT_LE(maxDifference(got.pcm, want), 1);
}

TEST(SoftFFMPEGAudio, UnknownConfiguredRateBecomesTheStreamsRate) {
  std::string path = makeStream("stereo44.ogg", 44100, "-c:a libvorbis");
  Stream stream = readStream(path);
  // The stream parameters are set, but with a rate of 0; the component must take the rate of the
  // decoded samples instead.
  stream.info.sampleRate = 0;
  Decoded got = decode(stream);
  ASSERT_TRUE(got.finished);
  EXPECT_EQ(44100, got.rate);
  EXPECT_EQ(referencePcm(path, 44100, true), got.pcm);
}

// Half the stream goes in, the ports are flushed, and then the whole stream is decoded from the
// start on the same component.
TEST(SoftFFMPEGAudio, FlushDropsWhatWasDecodedAndDecodingRestarts) {
  Stream stream = readStream(makeStream("stereo32.mp2", 32000, "-c:a mp2"));
  Decoded clean = decode(stream);
  OmxAudioClient client;
  ASSERT_TRUE(configure(client, stream));
  for (size_t i = 0; i < stream.packets.size() / 2; ++i)
    ASSERT_TRUE(client.queueInput(stream.packets[i].data.data(), stream.packets[i].data.size(), 0, 0));
  ASSERT_TRUE(client.flush()) << client.error();
  // Drops every output collected so far, so only what follows the flush is compared.
  client.clearOutputs();
  for (const Packet &packet : stream.packets)
    ASSERT_TRUE(client.queueInput(packet.data.data(), packet.data.size(), packet.timeUs, 0));
  ASSERT_TRUE(client.queueInput(nullptr, 0, 0, OMX_BUFFERFLAG_EOS));
  ASSERT_TRUE(client.waitForEos());
  std::vector<uint8_t> got = client.pcm();
  // The restart must match a clean decode byte for byte, so nothing decoded or pending before the
  // flush may leak into it.
  ASSERT_EQ(clean.pcm.size(), got.size());
  EXPECT_EQ(clean.pcm, got) << "first difference at byte "
                            << std::mismatch(got.begin(), got.end(), clean.pcm.begin()).first - got.begin();
}

// ---------------------------------------------------------------------------------------------
// Errors are signalled once; the component then ignores its input.

struct ErrorCase {
  const char *name;
  bool setRole;
  int channels;
  int sampleRate;
  std::vector<uint8_t> packet;
  // The second value of the error event, compared as it stands.
  OMX_U32 detail;
};

class SignalledError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SignalledError, IsReportedOnceAndLaterBuffersAreIgnored) {
  const ErrorCase &c = GetParam();
  OmxAudioClient client;
  if (c.setRole) {
    // pcm_s16le needs its block alignment, 2 bytes a sample per channel: 4 for stereo.
    ASSERT_EQ(OMX_ErrorNone, client.setRole(AV_CODEC_ID_PCM_S16LE));
    ASSERT_EQ(OMX_ErrorNone, client.setStreamParams(c.channels, c.sampleRate, 0, AV_SAMPLE_FMT_S16, 2 * c.channels));
  }
  ASSERT_TRUE(client.start());
  ASSERT_TRUE(client.queueInput(c.packet.data(), c.packet.size(), 0, 0));
  EXPECT_FALSE(client.waitForEos());
  // A later buffer after the error must produce neither output nor a second event.
  std::vector<uint8_t> more(4000, 1);
  ASSERT_TRUE(client.queueInput(more.data(), more.size(), 0, 0));
  ASSERT_TRUE(client.stop());  // runs after the buffer above on the component's thread
  ASSERT_EQ(1u, client.errors().size());
  EXPECT_EQ(static_cast<OMX_U32>(OMX_ErrorUndefined), client.errors()[0].error);
  EXPECT_EQ(c.detail, client.errors()[0].detail);
  EXPECT_TRUE(client.outputs().empty());
}

// Without a role, with 0 or 100,000 channels, the detail is OMX_ErrorUndefined; an empty packet
// gives a detail of 0.
INSTANTIATE_TEST_SUITE_P(
    Component, SignalledError,
    ::testing::Values(ErrorCase{"NoRole", false, 2, 44100, std::vector<uint8_t>(400, 0), OMX_ErrorUndefined},
                      ErrorCase{"EmptyPacket", true, 2, 44100, {}, 0},
                      ErrorCase{"NoChannels", true, 0, 44100, std::vector<uint8_t>(400, 0), OMX_ErrorUndefined},
                      ErrorCase{"AbsurdChannels", true, 100000, 44100, std::vector<uint8_t>(400, 0),
                                OMX_ErrorUndefined},
                      // The decoder opens, but no converter takes samples at 0 Hz.
                      ErrorCase{"NoRate", true, 2, 0, std::vector<uint8_t>(400, 0), static_cast<OMX_U32>(-1)}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The factory is found in the library the way the platform's plugin finds it.

TEST(SoftFFMPEGAudio, FactoryIsExportedUnderThePlatformsName) {
  // RTLD_NOW makes loading fail at once if the library has an unresolved symbol, rather than at
  // the first call.
  void *library = dlopen(SOFTAUDIODEC_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, library) << dlerror();
  // The factory is looked up by its mangled C++ name, so a change in its parameter types makes
  // dlsym return null.
  auto factory = reinterpret_cast<omxhost::ComponentFactory>(
      dlsym(library, "_Z22createSoftOMXComponentPKcPK16OMX_CALLBACKTYPEPvPP17OMX_COMPONENTTYPE"));
  ASSERT_NE(nullptr, factory);
  {
    // The client sits in its own scope so the component is destroyed before dlclose unloads the
    // code it runs.
    OmxAudioClient client(factory);
    OMX_STATETYPE state = OMX_StateInvalid;
    ASSERT_EQ(OMX_ErrorNone, client.handle()->GetState(client.handle(), &state));
    EXPECT_EQ(OMX_StateLoaded, state);
  }
  dlclose(library);
}

// ---------------------------------------------------------------------------------------------
// Parameters

struct RoleCase {
  const char *role;
  OMX_ERRORTYPE result;
};

class RoleSelectsCodec : public ::testing::TestWithParam<RoleCase> {};

TEST_P(RoleSelectsCodec, ByTheNumberAfterTheLastDash) {
  OmxAudioClient client;
  EXPECT_EQ(GetParam().result, client.setRoleText(GetParam().role));
}

// Only the number after the last dash is read: no dash gives OMX_ErrorBadParameter, while an
// empty, non-numeric or unknown number gives OMX_ErrorInsufficientResources.
INSTANTIATE_TEST_SUITE_P(
    Roles, RoleSelectsCodec,
    ::testing::Values(RoleCase{"audio_decoder.ffmpeg-86017", OMX_ErrorNone},  // MP3
                      RoleCase{"any-thing-at-all-86016", OMX_ErrorNone},     // MP2; the prefix is not read
                      RoleCase{"audio_decoder.ffmpeg-999999", OMX_ErrorInsufficientResources},
                      RoleCase{"audio_decoder.ffmpeg-abc", OMX_ErrorInsufficientResources},
                      RoleCase{"audio_decoder.ffmpeg-", OMX_ErrorInsufficientResources},
                      RoleCase{"audio_decoder.ffmpeg", OMX_ErrorBadParameter}),
    [](const ::testing::TestParamInfo<RoleCase> &info) { return "Role" + std::to_string(info.index); });

// Calls GetParameter and SetParameter on the raw handle, so records go to the component exactly as
// the test builds them.
class Parameters : public ::testing::Test {
 protected:
  OMX_ERRORTYPE get(OMX_INDEXTYPE index, void *params) { return handle()->GetParameter(handle(), index, params); }
  OMX_ERRORTYPE set(OMX_INDEXTYPE index, void *params) { return handle()->SetParameter(handle(), index, params); }
  OMX_COMPONENTTYPE *handle() { return client.handle(); }
  OmxAudioClient client;
};

TEST_F(Parameters, PcmModeDescribesSixteenBitStereoOnTheOutputPortOnly) {
  OMX_AUDIO_PARAM_PCMMODETYPE pcm;
  initParams(&pcm);
  pcm.nPortIndex = 1;
  ASSERT_EQ(OMX_ErrorNone, get(OMX_IndexParamAudioPcm, &pcm));
  EXPECT_EQ(2u, pcm.nChannels);
  EXPECT_EQ(OMX_NumericalDataSigned, pcm.eNumData);
  EXPECT_EQ(0, pcm.eEndian);
  EXPECT_EQ(OMX_TRUE, pcm.bInterleaved);
  EXPECT_EQ(16u, pcm.nBitPerSample);
  // No stream parameters were set, so the output reports the 44,100 Hz default.
  EXPECT_EQ(44100u, pcm.nSamplingRate);
  EXPECT_EQ(OMX_AUDIO_PCMModeLinear, pcm.ePCMMode);
  EXPECT_EQ(OMX_AUDIO_ChannelLF, pcm.eChannelMapping[0]);
  EXPECT_EQ(OMX_AUDIO_ChannelRF, pcm.eChannelMapping[1]);

  pcm.nPortIndex = 0;
  // The PCM record exists on the output port only; port 0 is refused.
  EXPECT_EQ(OMX_ErrorUndefined, get(OMX_IndexParamAudioPcm, &pcm));
}

TEST_F(Parameters, StreamParametersBelongToTheInputPort) {
  OMX_AUDIO_PARAM_FFMPEGTYPE params;
  initParams(&params);
  params.nPortIndex = 0;
  params.nChannels = 1;
  params.nSamplingRate = 22050;
  params.nBitRate = 64000;
  params.eSampleFormat = AV_SAMPLE_FMT_FLTP;
  // The block alignment is set but not read back below.
  params.nBlockAlign = 7;
  ASSERT_EQ(OMX_ErrorNone, set(OMX_IndexParamAudioFFMPEG, &params));

  OMX_AUDIO_PARAM_FFMPEGTYPE read;
  initParams(&read);
  read.nPortIndex = 0;
  ASSERT_EQ(OMX_ErrorNone, get(OMX_IndexParamAudioFFMPEG, &read));
  EXPECT_EQ(1u, read.nChannels);
  EXPECT_EQ(22050u, read.nSamplingRate);
  EXPECT_EQ(64000u, read.nBitRate);
  EXPECT_EQ(static_cast<OMX_U32>(AV_SAMPLE_FMT_FLTP), read.eSampleFormat);

  read.nPortIndex = 1;
  // The FFmpeg stream record belongs to the input port only, for both getting and setting.
  EXPECT_EQ(OMX_ErrorUndefined, get(OMX_IndexParamAudioFFMPEG, &read));
  params.nPortIndex = 1;
  EXPECT_EQ(OMX_ErrorUndefined, set(OMX_IndexParamAudioFFMPEG, &params));
  params.nPortIndex = 0;
  // 1,000 is not an FFmpeg sample format, so the record is refused.
  params.eSampleFormat = 1000;
  EXPECT_EQ(OMX_ErrorBadParameter, set(OMX_IndexParamAudioFFMPEG, &params));
  params.eSampleFormat = AV_SAMPLE_FMT_S16;
  // Above the component's 768,000 Hz ceiling, so the record is refused.
  params.nSamplingRate = 2000000000;
  EXPECT_EQ(OMX_ErrorBadParameter, set(OMX_IndexParamAudioFFMPEG, &params));
  read.nPortIndex = 0;
  ASSERT_EQ(OMX_ErrorNone, get(OMX_IndexParamAudioFFMPEG, &read));
  EXPECT_EQ(22050u, read.nSamplingRate);  // a refused record changes nothing
}

TEST_F(Parameters, OtherIndicesAndShortRecordsAreRefused) {
  OMX_AUDIO_PARAM_AACPROFILETYPE aac;
  initParams(&aac);
  EXPECT_EQ(OMX_ErrorUndefined, get(OMX_IndexParamAudioAac, &aac));
  EXPECT_EQ(OMX_ErrorUndefined, set(OMX_IndexParamAudioAac, &aac));
  OMX_PARAM_PORTDEFINITIONTYPE def;
  initParams(&def);
  EXPECT_EQ(OMX_ErrorUndefined, set(OMX_IndexParamPortDefinition, &def));

  OMX_AUDIO_PARAM_PCMMODETYPE pcm;
  initParams(&pcm);
  pcm.nPortIndex = 1;
  // A record 8 bytes short of its type is refused, as is a null pointer.
  pcm.nSize = sizeof(pcm) - 8;
  EXPECT_EQ(OMX_ErrorBadParameter, get(OMX_IndexParamAudioPcm, &pcm));
  EXPECT_EQ(OMX_ErrorBadParameter, get(OMX_IndexParamAudioPcm, nullptr));
  def.nPortIndex = 2;
  // Only ports 0 and 1 are defined; port 2 gets OMX_ErrorBadPortIndex.
  EXPECT_EQ(OMX_ErrorBadPortIndex, get(OMX_IndexParamPortDefinition, &def));
}

struct PortCase {
  OMX_U32 port;
  OMX_DIRTYPE dir;
  OMX_U32 count;
  OMX_U32 alignment;
  const char *mime;
  int encoding;
};

class PortDefinition : public ::testing::TestWithParam<PortCase> {};

// Reads each port's definition on a fresh component and checks every field against what the
// component set up when it was made.
TEST_P(PortDefinition, IsTheOneAddedAtConstruction) {
  const PortCase &c = GetParam();
  OmxAudioClient client;
  OMX_PARAM_PORTDEFINITIONTYPE def;
  initParams(&def);
  def.nPortIndex = c.port;
  ASSERT_EQ(OMX_ErrorNone, client.handle()->GetParameter(client.handle(), OMX_IndexParamPortDefinition, &def));
  EXPECT_EQ(sizeof(def), def.nSize);
  EXPECT_EQ(1, def.nVersion.s.nVersionMajor);
  EXPECT_EQ(1, def.nVersion.s.nVersionMinor);
  EXPECT_EQ(1, def.nVersion.s.nRevision);
  EXPECT_EQ(1, def.nVersion.s.nStep);
  EXPECT_EQ(c.port, def.nPortIndex);
  EXPECT_EQ(c.dir, def.eDir);
  EXPECT_EQ(c.count, def.nBufferCountActual);
  EXPECT_EQ(c.count, def.nBufferCountMin);
  // Both ports use the component's 384,000-byte buffer size.
  EXPECT_EQ(384000u, def.nBufferSize);
  EXPECT_EQ(OMX_TRUE, def.bEnabled);
  EXPECT_EQ(OMX_FALSE, def.bPopulated);
  EXPECT_EQ(OMX_PortDomainAudio, def.eDomain);
  EXPECT_STREQ(c.mime, def.format.audio.cMIMEType);
  EXPECT_EQ(nullptr, def.format.audio.pNativeRender);
  EXPECT_EQ(OMX_FALSE, def.format.audio.bFlagErrorConcealment);
  EXPECT_EQ(c.encoding, def.format.audio.eEncoding);
  EXPECT_EQ(OMX_FALSE, def.bBuffersContiguous);
  EXPECT_EQ(c.alignment, def.nBufferAlignment);
}

// The input port has 4 buffers with alignment 1; the output port has 2 buffers with alignment 2
// and raw PCM.
INSTANTIATE_TEST_SUITE_P(Ports, PortDefinition,
                         ::testing::Values(PortCase{0, OMX_DirInput, 4, 1, android::MEDIA_MIMETYPE_AUDIO_FFMPEG, 4},
                                           PortCase{1, OMX_DirOutput, 2, 2, "audio/raw", OMX_AUDIO_CodingPCM}),
                         [](const ::testing::TestParamInfo<PortCase> &info) {
                           return info.param.port == 0 ? std::string("Input") : std::string("Output");
                         });

}  // namespace
