// Decodes the first audio stream of a media file through the OpenMAX audio decoder: the file
// is demuxed with libavformat, its packets fed to the component, its PCM handed on as it comes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GaplessTrim.h"
#include "OmxAudioClient.h"

struct AVFormatContext;
struct AVPacket;

namespace omxhost {

// What the container says about the stream, as the decoder's input port wants it.
struct StreamInfo {
  int codecId = 0;
  int channels = 0;
  int sampleRate = 0;
  int bitRate = 0;
  int sampleFormat = -1;
  int blockAlign = 0;
  int64_t durationUs = 0;  // 0 when the container does not say
  std::vector<uint8_t> codecConfig;
  // Leading sample frames the decoder discards by itself: the pre-skip an Opus header carries.
  uint32_t decoderSkip = 0;
};

struct Packet {
  std::vector<uint8_t> data;
  int64_t timeUs = 0;
  bool key = false;
  PacketTrim trim;  // the container's delay and padding in this packet's samples
};

// One audio stream of a file, read packet by packet.
class MediaFile {
 public:
  ~MediaFile();
  // Opens the file and picks its first audio stream; false with error() when it cannot.
  bool open(const std::string &path);
  bool next(Packet *packet);
  const StreamInfo &info() const { return mInfo; }
  const std::string &error() const { return mError; }

 private:
  AVFormatContext *mFormat = nullptr;
  AVPacket *mPacket = nullptr;
  int mStream = -1;
  StreamInfo mInfo;
  std::string mError;
};

struct DecodeResult {
  bool ok = false;
  std::string error;
  uint64_t pcmBytes = 0;  // interleaved signed 16-bit stereo handed to the output
  int sampleRate = 0;     // as the decoder's output port reports it at the end
};

// Feeds a stream to a started client: the codec-specific data first (with the codec-config
// flag), then each packet, then an empty end-of-stream buffer, and waits for the end.
bool feedStream(OmxAudioClient &client, const StreamInfo &info, const std::function<bool(Packet *)> &next,
                std::string *error);

// Decodes the file into the output; memory stays flat whatever the stream's length. The
// output's begin() may refuse the stream before anything is decoded.
DecodeResult decodeFile(const std::string &path, PcmOutput &output);

}  // namespace omxhost
