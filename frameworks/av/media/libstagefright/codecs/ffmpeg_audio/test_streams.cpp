// Test streams made with the ffmpeg command-line tool, and its decoded PCM as a reference.
#include "test_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace testing_streams {

namespace {

// Only a file that exists and is non-empty counts as present, so an empty output file is treated
// as a failed encode and is made again on the next call.
bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace

// Reads the pipe to its end in 64 KiB chunks before pclose and drops the text when output is null.
// The result is the command's exit code, or -1 when popen fails or the shell did not exit
// normally, for example when a signal ended it.
int run(const std::string &command, std::string *output) {
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    if (output != nullptr) output->append(chunk, got);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string makeStream(const std::string &name, int sampleRate, const std::string &encodeOptions, double seconds,
                       long frames) {
  std::string dir = TEST_STREAM_DIR;
  std::string path = dir + "/" + name;
  // A non-empty file at this path is returned as it is, whatever the other arguments are.
  if (exists(path)) return path;
  run("mkdir -p '" + dir + "'");
  // Tests may run in parallel: write under a private name, then rename into place.
  std::string ext = name.substr(name.find_last_of('.'));
  // The process id keeps parallel writers apart. The temporary name ends with the full name,
  // extension included, so when encodeOptions give no -f, ffmpeg picks the same container for it
  // as for the final path.
  std::string tmp = dir + "/tmp-" + std::to_string(getpid()) + "-" + name;
  char source[256];
  // The left channel carries tones at 440 and 3000 Hz and the right channel one at 660 Hz. With
  // frames set, the source lasts one second longer than needed. For example, 1000 frames at 8000
  // Hz gives d=1.125, and atrim then cuts the clip to exactly 1000 sample frames.
  std::snprintf(source, sizeof source,
                "aevalsrc=0.4*sin(2*PI*440*t)+0.1*sin(2*PI*3000*t)|0.3*sin(2*PI*660*t):s=%d:d=%g", sampleRate,
                frames > 0 ? static_cast<double>(frames) / sampleRate + 1 : seconds);
  std::string cut = frames > 0 ? " -af atrim=end_sample=" + std::to_string(frames) : "";
  std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i '" + std::string(source) +
                        "' " + encodeOptions + cut + " '" + tmp + "' 2>&1";
  if (run(command) != 0 || !exists(tmp)) return "";
  // rename replaces the final path in one step, so a parallel test sees either no file or a
  // complete one.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return "";
  return path;
}

std::vector<uint8_t> referencePcm(const std::string &path, int rate, bool keepPadding,
                                  const std::string &inputOptions) {
  std::string out;
  // The raw s16le stereo output goes to stdout and is captured by run. Each sample frame takes 4
  // bytes, so one second at 44100 Hz gives 176400 bytes. A non-zero exit gives an empty vector.
  std::string command = std::string("ffmpeg -nostdin -hide_banner -loglevel error ") +
                        (keepPadding ? "-flags2 +skip_manual " : "") + inputOptions + " -i '" + path +
                        "' -f s16le -ac 2 -ar " + std::to_string(rate) + " -";
  if (run(command, &out) != 0) return {};
  return std::vector<uint8_t>(out.begin(), out.end());
}

namespace {

// Owners of the FFmpeg objects one reference decode uses.
struct LibraryDecode {
  AVFormatContext *format = nullptr;
  AVCodecContext *codec = nullptr;
  SwrContext *converter = nullptr;
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  // Each free call takes the pointer's address and accepts a null object, so a decode that stopped
  // at any step is released by this one destructor.
  ~LibraryDecode() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&converter);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// Converts a frame (or, with none, what the converter still holds) and appends it.
bool appendConverted(LibraryDecode &d, const AVFrame *frame, int rate, std::vector<uint8_t> *pcm) {
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // The converter is set up from the first frame's layout, format and rate, and later frames go
  // through that same converter.
  if (frame != nullptr && d.converter == nullptr) {
    AVChannelLayout in{};
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_copy(&in, &frame->ch_layout);
    } else {
      av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    }
    int ret = swr_alloc_set_opts2(&d.converter, &stereo, AV_SAMPLE_FMT_S16, rate, &in,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (ret < 0 || swr_init(d.converter) < 0) return false;
  }
  if (d.converter == nullptr) return true;
  // The bound covers this frame plus anything the converter still buffers. With no frame it sizes
  // the final flush.
  int room = swr_get_out_samples(d.converter, frame ? frame->nb_samples : 0);
  if (room <= 0) return true;
  size_t at = pcm->size();
  // The vector grows by 4 bytes per possible output frame, one per 16-bit channel, then shrinks to
  // what swr_convert produced.
  pcm->resize(at + static_cast<size_t>(room) * 4);
  uint8_t *out = pcm->data() + at;
  int got = frame ? swr_convert(d.converter, &out, room, const_cast<const uint8_t **>(frame->extended_data),
                                frame->nb_samples)
                  : swr_convert(d.converter, &out, room, nullptr, 0);
  if (got < 0) return false;
  pcm->resize(at + static_cast<size_t>(got) * 4);
  return true;
}

// Drains every frame the decoder holds. Any negative return, whether more input is needed, the end
// after the flush, or an error, ends the loop as a success.
bool receiveAll(LibraryDecode &d, int rate, std::vector<uint8_t> *pcm) {
  for (;;) {
    int ret = avcodec_receive_frame(d.codec, d.frame);
    // Like the ffmpeg tool, a packet the decoder rejects is passed over.
    if (ret < 0) return true;
    bool ok = appendConverted(d, d.frame, rate, pcm);
    // The frame is released before ok is checked, so it is empty for the next receive even after a
    // failure.
    av_frame_unref(d.frame);
    if (!ok) return false;
  }
}

}  // namespace

std::vector<uint8_t> libraryPcm(const std::string &path) {
  LibraryDecode d;
  if (avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(d.format, nullptr) < 0)
    return {};
  int index = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return {};
  const AVCodecParameters *par = d.format->streams[index]->codecpar;
  const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
  if (decoder == nullptr || (d.codec = avcodec_alloc_context3(decoder)) == nullptr ||
      avcodec_parameters_to_context(d.codec, par) < 0 || avcodec_open2(d.codec, decoder, nullptr) < 0)
    return {};
  std::vector<uint8_t> pcm;
  int rate = par->sample_rate;
  while (av_read_frame(d.format, d.packet) >= 0) {
    bool ours = d.packet->stream_index == index;
    if (ours) avcodec_send_packet(d.codec, d.packet);
    // The packet is released before av_read_frame fills it again.
    av_packet_unref(d.packet);
    if (ours && !receiveAll(d, rate, &pcm)) return {};
  }
  // The null packet flushes the decoder. Its last frames are converted before the converter itself
  // is flushed, so the trailing samples come out in order.
  avcodec_send_packet(d.codec, nullptr);
  if (!receiveAll(d, rate, &pcm) || !appendConverted(d, nullptr, rate, &pcm)) return {};
  return pcm;
}

std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fields are read at fixed offsets of a 44-byte header, little-endian: the RIFF size at 4, the
// rate at 24 and the data size at 40. A file shorter than 44 bytes fills only fileSize.
WavFile readWav(const std::string &path) {
  WavFile wav;
  std::vector<uint8_t> bytes = readFile(path);
  wav.fileSize = bytes.size();
  if (bytes.size() < 44) return wav;
  // The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does
  // not shift into the sign bit of int.
  auto u32 = [&](size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  wav.riffSize = u32(4);
  wav.rate = u32(24);
  wav.dataSize = u32(40);
  wav.header.assign(bytes.begin(), bytes.begin() + 44);
  wav.pcm.assign(bytes.begin() + 44, bytes.end());
  return wav;
}

// An odd trailing byte is dropped. memcpy keeps host byte order, which matches s16le data on a
// little-endian host.
std::vector<int16_t> samples(const std::vector<uint8_t> &pcm) {
  std::vector<int16_t> out(pcm.size() / 2);
  std::memcpy(out.data(), pcm.data(), out.size() * 2);
  return out;
}

// Differences are taken in int, so 32767 against -32768 gives 65535 without overflow. Samples past
// the shorter vector are not compared, so two inputs that differ only in length give 0.
int maxDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  std::vector<int16_t> x = samples(a), y = samples(b);
  int worst = 0;
  for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) worst = std::max(worst, std::abs(x[i] - y[i]));
  return worst;
}

}  // namespace testing_streams
