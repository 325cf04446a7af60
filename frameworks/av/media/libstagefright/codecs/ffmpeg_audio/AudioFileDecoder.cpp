// Decodes the first audio stream of a media file through the OpenMAX audio decoder.
#include "AudioFileDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/intreadwrite.h>
}

namespace omxhost {

namespace {

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::string omxError(OMX_ERRORTYPE err) {
  char text[48];
  const char *name = err == OMX_ErrorUndefined              ? " OMX_ErrorUndefined"
                     : err == OMX_ErrorInsufficientResources ? " OMX_ErrorInsufficientResources"
                     : err == OMX_ErrorBadParameter          ? " OMX_ErrorBadParameter"
                                                             : "";
  std::snprintf(text, sizeof text, "0x%08x%s", static_cast<unsigned>(err), name);
  return text;
}

// Why the client stopped: the component's first error event when it sent one.
std::string failure(OmxAudioClient &client) {
  std::vector<ErrorEvent> errors = client.errors();
  if (errors.empty()) return client.error();
  char detail[16];
  std::snprintf(detail, sizeof detail, "0x%08x", static_cast<unsigned>(errors.front().detail));
  return "the decoder reported error " + omxError(static_cast<OMX_ERRORTYPE>(errors.front().error)) +
         " (detail " + detail + ")";
}

// 16-bit stereo bytes of a stream of that length at that rate; saturates rather than wraps.
uint64_t expectedPcmBytes(int64_t durationUs, int rate) {
  if (durationUs <= 0 || rate <= 0) return 0;
  double bytes = static_cast<double>(durationUs) / 1e6 * rate * 4;
  return bytes >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

// An Opus header ("OpusHead", version, channels, then the little-endian pre-skip) tells the
// decoder how many leading samples to drop; FFmpeg's decoder drops them itself.
uint32_t decoderSkip(const AVCodecParameters *par) {
  if (par->codec_id != AV_CODEC_ID_OPUS || par->extradata_size < 12 || std::memcmp(par->extradata, "OpusHead", 8) != 0)
    return 0;
  return AV_RL16(par->extradata + 10);
}

// The container's trimming of one packet: libavformat turns what each container records (an
// MP3 encoder's info header, MP4 edit lists, Ogg granule positions, Opus pre-skip, Matroska's
// discard padding) into skip side data and discard flags on the packets.
PacketTrim packetTrim(const AVPacket *packet, int64_t timeUs) {
  PacketTrim trim;
  trim.timeUs = timeUs;
  trim.discard = (packet->flags & AV_PKT_FLAG_DISCARD) != 0;
  size_t size = 0;
  const uint8_t *side = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
  if (side != nullptr && size >= 10) {
    trim.hasSkip = true;
    trim.skipStart = AV_RL32(side);
    trim.discardEnd = AV_RL32(side + 4);
  }
  return trim;
}

}  // namespace

MediaFile::~MediaFile() {
  av_packet_free(&mPacket);
  avformat_close_input(&mFormat);
}

bool MediaFile::open(const std::string &path) {
  int ret = avformat_open_input(&mFormat, path.c_str(), nullptr, nullptr);
  if (ret < 0) {
    mError = "cannot read " + path + ": " + avError(ret);
    return false;
  }
  ret = avformat_find_stream_info(mFormat, nullptr);
  if (ret < 0) {
    mError = "cannot read the streams of " + path + ": " + avError(ret);
    return false;
  }
  mStream = av_find_best_stream(mFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (mStream < 0) {
    mError = path + " has no audio stream";
    return false;
  }
  const AVCodecParameters *par = mFormat->streams[mStream]->codecpar;
  mInfo.codecId = par->codec_id;
  mInfo.channels = par->ch_layout.nb_channels;
  mInfo.sampleRate = par->sample_rate;
  mInfo.bitRate = static_cast<int>(par->bit_rate);
  mInfo.sampleFormat = par->format;
  mInfo.blockAlign = par->block_align;
  const AVStream *stream = mFormat->streams[mStream];
  if (stream->duration > 0) {
    mInfo.durationUs = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
  } else if (mFormat->duration > 0) {
    mInfo.durationUs = mFormat->duration;  // already in AV_TIME_BASE (microsecond) units
  }
  if (par->extradata_size > 0) mInfo.codecConfig.assign(par->extradata, par->extradata + par->extradata_size);
  mInfo.decoderSkip = decoderSkip(par);
  mPacket = av_packet_alloc();
  return mPacket != nullptr;
}

bool MediaFile::next(Packet *packet) {
  for (;;) {
    if (av_read_frame(mFormat, mPacket) < 0) return false;
    if (mPacket->stream_index != mStream) {
      av_packet_unref(mPacket);
      continue;
    }
    AVRational timeBase = mFormat->streams[mStream]->time_base;
    packet->data.assign(mPacket->data, mPacket->data + mPacket->size);
    packet->timeUs = mPacket->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(mPacket->pts, timeBase, AVRational{1, 1000000});
    packet->key = (mPacket->flags & AV_PKT_FLAG_KEY) != 0;
    packet->trim = packetTrim(mPacket, packet->timeUs);
    av_packet_unref(mPacket);
    return true;
  }
}

bool feedStream(OmxAudioClient &client, const StreamInfo &info, const std::function<bool(Packet *)> &next,
                std::string *error) {
  if (!info.codecConfig.empty() &&
      !client.queueInput(info.codecConfig.data(), info.codecConfig.size(), 0, OMX_BUFFERFLAG_CODECCONFIG)) {
    *error = failure(client);
    return false;
  }
  Packet packet;
  while (next(&packet)) {
    if (!client.queueInput(packet.data.data(), packet.data.size(), packet.timeUs,
                           packet.key ? OMX_BUFFERFLAG_SYNCFRAME : 0)) {
      *error = failure(client);
      return false;
    }
  }
  if (!client.queueInput(nullptr, 0, packet.timeUs, OMX_BUFFERFLAG_EOS) || !client.waitForEos()) {
    *error = failure(client);
    return false;
  }
  return true;
}

DecodeResult decodeFile(const std::string &path, PcmOutput &output) {
  DecodeResult result;
  MediaFile file;
  if (!file.open(path)) {
    result.error = file.error();
    return result;
  }
  const StreamInfo &info = file.info();
  // Outlives the client, whose component thread writes to it.
  GaplessTrim trimmed(output, info.decoderSkip);
  OmxAudioClient client;
  OMX_ERRORTYPE err = client.setRole(info.codecId);
  if (err != OMX_ErrorNone) {
    result.error = "the decoder does not take codec " + std::to_string(info.codecId) + " of " + path + " (error " +
                   omxError(err) + ")";
    return result;
  }
  err = client.setStreamParams(info.channels, info.sampleRate, info.bitRate, info.sampleFormat, info.blockAlign);
  if (err != OMX_ErrorNone) {
    result.error = "the decoder refused the stream parameters of " + path + " (error " + omxError(err) + ")";
    return result;
  }
  // The output port's rate is the configured one, or the stream's once decoding shows it.
  int rate = client.outputRate() > 0 ? client.outputRate() : info.sampleRate;
  if (!trimmed.begin(static_cast<uint32_t>(std::max(rate, 0)), expectedPcmBytes(info.durationUs, rate))) {
    result.error = "the output refused " + path;
    return result;
  }
  client.sendOutputTo(&trimmed);
  if (!client.start()) {
    result.error = client.error();
    return result;
  }
  // Each packet's trimming is known before the packet is queued, so before any of its output.
  auto next = [&](Packet *packet) {
    if (!file.next(packet)) return false;
    trimmed.expect(packet->trim);
    return true;
  };
  if (!feedStream(client, info, next, &result.error)) {
    result.error = "cannot decode " + path + ": " + result.error;
    return result;
  }
  if (!trimmed.finish()) {
    result.error = "cannot decode " + path + ": the decoded PCM could not be written";
    return result;
  }
  result.sampleRate = client.outputRate();
  result.pcmBytes = trimmed.bytesWritten();
  if (!client.stop()) {
    result.error = client.error();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace omxhost
