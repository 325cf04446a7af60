// Software OpenMAX IL audio decoder over FFmpeg: decodes whatever codec the role names
// (by FFmpeg codec number) and delivers interleaved signed 16-bit stereo PCM.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <media/stagefright/omx/SimpleSoftOMXComponent.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace android {

class SoftFFMPEGAudio : public SimpleSoftOMXComponent {
 public:
  SoftFFMPEGAudio(const char *name, const OMX_CALLBACKTYPE *callbacks, OMX_PTR appData,
                  OMX_COMPONENTTYPE **component);

 protected:
  ~SoftFFMPEGAudio() override;

  OMX_ERRORTYPE internalGetParameter(OMX_INDEXTYPE index, OMX_PTR params) override;
  OMX_ERRORTYPE internalSetParameter(OMX_INDEXTYPE index, const OMX_PTR params) override;
  void onQueueFilled(OMX_U32 portIndex) override;
  void onPortFlushCompleted(OMX_U32 portIndex) override;
  void onPortEnableCompleted(OMX_U32 portIndex, bool enabled) override;

  // Opens the decoder for an FFmpeg codec number with the stream parameters set so far.
  // Returns 0 or OMX_ErrorUndefined.
  virtual OMX_ERRORTYPE ffmpegLibInit(int codecId);

 private:
  static constexpr int kSilenceBytes = 32000;
  static constexpr OMX_U32 kMaxSamplingRate = 768000;
  static constexpr int kConversionBufferSize = 288000;
  // Samples per channel the conversion buffer holds (stereo, 2 bytes a sample).
  static constexpr int kConversionSamples = 144000 / 2;

  void initPorts();
  void initDecoder();
  OMX_ERRORTYPE setRole(const OMX_PARAM_COMPONENTROLETYPE *role);
  void setExtradata(const OMX_BUFFERHEADERTYPE *header);

  // Decodes one input buffer into the pending PCM; false when an error was signalled.
  bool decodeBuffer(OMX_BUFFERHEADERTYPE *header);
  // Takes every frame the decoder has ready; returns the number of frames, or -1 after
  // signalling an error. A decoder failure is left in *decodeError.
  int receiveFrames(int *decodeError);
  bool appendFrame(const AVFrame *frame);
  bool convert(const uint8_t **input, int samples);
  void flushConverter();
  void appendPcm(const uint8_t *data, size_t bytes);
  // Fills output buffers from the pending PCM (and the end-of-stream mark); true when nothing
  // is left pending.
  bool deliverPending(std::list<BufferInfo *> &outQueue);
  void returnInput(std::list<BufferInfo *> &inQueue);
  void signalError(OMX_U32 detail);
  void resetPending();

  int mNumInputBuffers = 4;
  int mBufferSize = 384000;
  int64_t mAnchorTimeUs = 0;
  int mNumChannels = 2;
  int mSamplingRate = 44100;
  int mBitRate = 0;
  int mSampleFormat = AV_SAMPLE_FMT_S16;
  int mBlockAlign = 0;
  bool mSignalledError = false;
  bool mInitialized = false;
  std::mutex mMutex;

  AVPacket *mPacket = nullptr;
  const AVCodec *mCodec = nullptr;
  AVCodecContext *mCodecContext = nullptr;
  bool mExtradataPending = true;
  int mCodecId = 0;
  AVFrame *mFrame = nullptr;

  // The converter and the input it was made for; it is remade when a frame differs.
  SwrContext *mConverter = nullptr;
  AVChannelLayout mConverterLayout{};
  int mConverterFormat = -1;
  int mConverterRate = 0;
  alignas(32) uint8_t mConversionBuffer[kConversionBufferSize];

  // Decoded PCM not yet handed out, with the timestamp it carries; a packet may decode into
  // more than one output buffer holds.
  std::vector<uint8_t> mPending;
  size_t mPendingOffset = 0;
  int64_t mPendingTimeUs = 0;
  bool mOutputEosPending = false;
};

}  // namespace android
