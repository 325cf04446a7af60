// Software OpenMAX IL audio decoder over FFmpeg: packets in on port 0, 16-bit stereo PCM out
// on port 1, at the rate the output port reports.
#define LOG_TAG "SoftFFMPEGAudio"
#include "SoftFFMPEGAudio.h"

#include <log/log.h>
#include <media/openmax/OMX_AudioFFMPEG.h>
#include <media/stagefright/MediaDefs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace android {

namespace {

template <class T>
void InitOMXParams(T *params) {
  std::memset(params, 0, sizeof(T));
  params->nSize = sizeof(T);
  params->nVersion.s.nVersionMajor = 1;
  params->nVersion.s.nVersionMinor = 1;
  params->nVersion.s.nRevision = 1;
  params->nVersion.s.nStep = 1;
}

template <class T>
bool sizeFits(const void *params) {
  // Rejects a parameter struct whose declared nSize is smaller than its type, so no field past the
  // caller's struct is read or written; every parameter case except the port definition checks
  // this before touching the struct.
  return static_cast<const T *>(params)->nSize >= sizeof(T);
}

// av_get_sample_fmt_name gives null for a value it does not know, and the logging below needs a
// string either way.
const char *formatName(int format) {
  const char *name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(format));
  return name ? name : "unknown";
}

// Checks that offset plus filled length stays inside the allocation. It compares against nAllocLen
// - nOffset only after nOffset <= nAllocLen holds, so the unsigned sum can never wrap. Example:
// nAllocLen 100, nOffset 90, nFilledLen 20 fails because 20 > 10.
bool inBounds(const OMX_BUFFERHEADERTYPE *header) {
  return header->nOffset <= header->nAllocLen && header->nFilledLen <= header->nAllocLen - header->nOffset;
}

}  // namespace

// The ports must exist before the base class serves any port-definition query. The decoder setup
// here only makes the packet; the codec context comes later, from the role.
SoftFFMPEGAudio::SoftFFMPEGAudio(const char *name, const OMX_CALLBACKTYPE *callbacks, OMX_PTR appData,
                                 OMX_COMPONENTTYPE **component)
    : SimpleSoftOMXComponent(name, callbacks, appData, component) {
  ALOGI("In %s: ", "SoftFFMPEGAudio");
  initPorts();
  initDecoder();
}

// Holds mMutex so teardown cannot overlap an onQueueFilled or a parameter call that uses the same
// FFmpeg objects. Each free call below takes a pointer to the pointer and clears it.
SoftFFMPEGAudio::~SoftFFMPEGAudio() {
  std::lock_guard<std::mutex> lock(mMutex);
  ALOGI("In %s: ", "~SoftFFMPEGAudio");
  if (mInitialized) ALOGI("In %s: in if of mInitialized", "~SoftFFMPEGAudio");
  av_frame_free(&mFrame);
  if (mCodecContext != nullptr) {
    ALOGI("In %s: in if avCodecContext", "~SoftFFMPEGAudio");
    // Closes the decoder and frees the extra data with the context.
    avcodec_free_context(&mCodecContext);
  }
  av_packet_free(&mPacket);
  swr_free(&mConverter);
  av_channel_layout_uninit(&mConverterLayout);
}

void SoftFFMPEGAudio::initPorts() {
  OMX_PARAM_PORTDEFINITIONTYPE def;
  InitOMXParams(&def);

  // Input port: its buffer count and size come from the member defaults. The output port below
  // reuses this same struct, so it inherits every field it does not overwrite (enabled, audio
  // domain, not contiguous).
  def.nPortIndex = 0;
  def.eDir = OMX_DirInput;
  def.nBufferCountMin = mNumInputBuffers;
  def.nBufferCountActual = def.nBufferCountMin;
  def.nBufferSize = mBufferSize;
  def.bEnabled = OMX_TRUE;
  def.bPopulated = OMX_FALSE;
  def.eDomain = OMX_PortDomainAudio;
  def.bBuffersContiguous = OMX_FALSE;
  def.nBufferAlignment = 1;
  def.format.audio.cMIMEType = const_cast<char *>(MEDIA_MIMETYPE_AUDIO_FFMPEG);
  def.format.audio.pNativeRender = nullptr;
  def.format.audio.bFlagErrorConcealment = OMX_FALSE;
  def.format.audio.eEncoding = static_cast<OMX_AUDIO_CODINGTYPE>(4);
  addPort(def);

  def.nPortIndex = 1;
  def.eDir = OMX_DirOutput;
  // Output buffers carry interleaved 16-bit stereo, which is why their alignment is 2 bytes.
  def.nBufferCountMin = 2;
  def.nBufferCountActual = def.nBufferCountMin;
  def.nBufferSize = mBufferSize;
  def.nBufferAlignment = 2;
  def.format.audio.cMIMEType = const_cast<char *>(MEDIA_MIMETYPE_AUDIO_RAW);
  def.format.audio.eEncoding = OMX_AUDIO_CodingPCM;
  addPort(def);
}

void SoftFFMPEGAudio::initDecoder() {
  ALOGI("In %s: ", "initDecoder");
  mExtradataPending = true;
  // Codecs register themselves with the FFmpeg libraries; only the packet is ours to make.
  mPacket = av_packet_alloc();
}

OMX_ERRORTYPE SoftFFMPEGAudio::internalGetParameter(OMX_INDEXTYPE index, OMX_PTR params) {
  ALOGI("In %s: index = 0x%x ", __func__, static_cast<unsigned>(index));
  switch (static_cast<uint32_t>(index)) {
    // The output port always reports 2 channels of signed 16-bit interleaved PCM. The rate is
    // mSamplingRate, which appendFrame fills in from the first decoded frame when the client gave
    // 0, so the client should read it back after output has started.
    case OMX_IndexParamAudioPcm: {
      auto *pcmParams = static_cast<OMX_AUDIO_PARAM_PCMMODETYPE *>(params);
      if (!sizeFits<OMX_AUDIO_PARAM_PCMMODETYPE>(params)) return OMX_ErrorBadParameter;
      ALOGI("In %s: OMX_IndexParamAudioPcm: pcmParams->nPortIndex = %ld", __func__, pcmParams->nPortIndex);
      if (pcmParams->nPortIndex != 1) return OMX_ErrorUndefined;
      pcmParams->nChannels = 2;
      pcmParams->eNumData = OMX_NumericalDataSigned;
      pcmParams->eEndian = OMX_EndianBig;
      pcmParams->bInterleaved = OMX_TRUE;
      pcmParams->nBitPerSample = 16;
      pcmParams->nSamplingRate = mSamplingRate;
      pcmParams->ePCMMode = OMX_AUDIO_PCMModeLinear;
      pcmParams->eChannelMapping[0] = OMX_AUDIO_ChannelLF;
      pcmParams->eChannelMapping[1] = OMX_AUDIO_ChannelRF;
      return OMX_ErrorNone;
    }
    // Reads back what the client set on port 0, except that appendFrame overwrites the channel
    // count and sample format with those of the last frame that needed conversion.
    case static_cast<uint32_t>(OMX_IndexParamAudioFFMPEG): {
      auto *ffmpegParams = static_cast<OMX_AUDIO_PARAM_FFMPEGTYPE *>(params);
      if (!sizeFits<OMX_AUDIO_PARAM_FFMPEGTYPE>(params)) return OMX_ErrorBadParameter;
      ALOGI("In %s: OMX_IndexParamAudioFFMPEG: ffmpegParams->nPortIndex = %ld", __func__,
            ffmpegParams->nPortIndex);
      if (ffmpegParams->nPortIndex != 0) return OMX_ErrorUndefined;
      ffmpegParams->nChannels = mNumChannels;
      ffmpegParams->nSamplingRate = mSamplingRate;
      ffmpegParams->nBitRate = mBitRate;
      ffmpegParams->eSampleFormat = mSampleFormat;
      ffmpegParams->nBlockAlign = mBlockAlign;
      return OMX_ErrorNone;
    }
    case OMX_IndexParamPortDefinition: {
      auto *def = static_cast<OMX_PARAM_PORTDEFINITIONTYPE *>(params);
      ALOGI("In %s: OMX_IndexParamPortDefinition:", __func__);
      ALOGI("In %s: OMX_IndexParamPortDefinition : def->nPortIndex= %ld", __func__, def->nPortIndex);
      // Port definitions are the only queries handed to the base class; any other index is
      // answered with OMX_ErrorUndefined.
      return SimpleSoftOMXComponent::internalGetParameter(index, params);
    }
    default:
      ALOGI("In %s: Default case index = 0x%x ", __func__, static_cast<unsigned>(index));
      return OMX_ErrorUndefined;
  }
}

OMX_ERRORTYPE SoftFFMPEGAudio::internalSetParameter(OMX_INDEXTYPE index, const OMX_PTR params) {
  ALOGI("In %s: index = 0x%x ", __func__, static_cast<unsigned>(index));
  switch (static_cast<uint32_t>(index)) {
    case OMX_IndexParamStandardComponentRole: {
      if (!sizeFits<OMX_PARAM_COMPONENTROLETYPE>(params)) return OMX_ErrorBadParameter;
      std::lock_guard<std::mutex> lock(mMutex);
      return setRole(static_cast<const OMX_PARAM_COMPONENTROLETYPE *>(params));
    }
    case static_cast<uint32_t>(OMX_IndexParamAudioFFMPEG): {
      auto *ffmpegParams = static_cast<const OMX_AUDIO_PARAM_FFMPEGTYPE *>(params);
      if (!sizeFits<OMX_AUDIO_PARAM_FFMPEGTYPE>(params)) return OMX_ErrorBadParameter;
      if (ffmpegParams->nPortIndex != 0) return OMX_ErrorUndefined;
      // The stored values go into the decoder as ints; refuse what they cannot hold, and rates
      // beyond any audio's (the output is converted to this rate: memory grows with it).
      if (ffmpegParams->nChannels > INT32_MAX || ffmpegParams->nSamplingRate > kMaxSamplingRate ||
          ffmpegParams->nBitRate > INT32_MAX || ffmpegParams->nBlockAlign > INT32_MAX ||
          static_cast<int32_t>(ffmpegParams->eSampleFormat) < AV_SAMPLE_FMT_NONE ||
          static_cast<int32_t>(ffmpegParams->eSampleFormat) >= AV_SAMPLE_FMT_NB) {
        ALOGE("In %s: stream parameters out of range", __func__);
        return OMX_ErrorBadParameter;
      }
      std::lock_guard<std::mutex> lock(mMutex);
      mNumChannels = static_cast<int>(ffmpegParams->nChannels);
      mSamplingRate = static_cast<int>(ffmpegParams->nSamplingRate);
      mBitRate = static_cast<int>(ffmpegParams->nBitRate);
      mSampleFormat = static_cast<int32_t>(ffmpegParams->eSampleFormat);
      mBlockAlign = static_cast<int>(ffmpegParams->nBlockAlign);
      ALOGI("In %s: mNumChannels = %d mSamplingRate =%d mBitRate=%d mSampleFormat = %d", __func__,
            mNumChannels, mSamplingRate, mBitRate, mSampleFormat);
      return OMX_ErrorNone;
    }
    default:
      ALOGI("In %s: Default case index = 0x%x ", __func__, static_cast<unsigned>(index));
      return OMX_ErrorUndefined;
  }
}

OMX_ERRORTYPE SoftFFMPEGAudio::setRole(const OMX_PARAM_COMPONENTROLETYPE *role) {
  // Once ffmpegLibInit has opened a context, changing the codec would leave that open context in
  // use, so this is refused until the component is recreated.
  if (mInitialized) {
    ALOGE("In %s: the decoder is already open; the role cannot change", "internalSetParameter");
    return OMX_ErrorIncorrectStateOperation;
  }
  // The role is copied into a buffer that is always terminated, so strrchr cannot run past cRole.
  // The number is whatever follows the last dash: "audio_decoder.ffmpeg-42" gives 42, and a
  // non-numeric tail gives 0 through atoi.
  char text[OMX_MAX_STRINGNAME_SIZE];
  std::memcpy(text, role->cRole, sizeof text - 1);
  text[sizeof text - 1] = '\0';
  const char *dash = std::strrchr(text, '-');
  if (dash == nullptr) {
    ALOGE("In %s: role \"%s\" carries no codec number", "internalSetParameter", text);
    return OMX_ErrorBadParameter;
  }
  mCodecId = std::atoi(dash + 1);
  ALOGI("In %s: Codec_ID = %d and hex Value = 0x%x", "internalSetParameter", mCodecId, static_cast<unsigned>(mCodecId));

  // Look the number up among the known codecs rather than casting any int to a codec id.
  const AVCodecDescriptor *descriptor = nullptr;
  // Walks FFmpeg's descriptor table until an id equals the number. An unknown number leaves
  // descriptor null, and that is reported as OMX_ErrorInsufficientResources, the same error as a
  // known codec that has no decoder.
  while ((descriptor = avcodec_descriptor_next(descriptor)) != nullptr)
    if (static_cast<int>(descriptor->id) == mCodecId) break;
  mCodec = descriptor ? avcodec_find_decoder(descriptor->id) : nullptr;
  if (mCodec == nullptr) {
    ALOGE("In %s: Error in avcodec_find_decoder", "internalSetParameter");
    return OMX_ErrorInsufficientResources;
  }
  // Any context made for an earlier role is dropped, along with its extradata. Re-arming
  // mExtradataPending lets the next first input buffer supply codec-specific data to the new
  // context.
  avcodec_free_context(&mCodecContext);
  mExtradataPending = true;
  mCodecContext = avcodec_alloc_context3(mCodec);
  if (mCodecContext == nullptr) {
    ALOGE("In %s: Error in avcodec_alloc_context ", "internalSetParameter");
    return OMX_ErrorInsufficientResources;
  }
  return OMX_ErrorNone;
}

OMX_ERRORTYPE SoftFFMPEGAudio::ffmpegLibInit(int codecId) {
  ALOGI("In %s :", "ffmpegLibInit");
  if (mCodecContext == nullptr || mCodec == nullptr) {
    ALOGE("In %s: no codec selected: the component role was not set", "ffmpegLibInit");
    return OMX_ErrorUndefined;
  }
  // Copies the client's stream parameters into the context just before opening. The channel layout
  // is rebuilt as the default order for mNumChannels rather than any layout the client chose.
  AVCodecContext *ctx = mCodecContext;
  ctx->bit_rate = mBitRate;
  ctx->sample_rate = mSamplingRate;
  av_channel_layout_uninit(&ctx->ch_layout);
  av_channel_layout_default(&ctx->ch_layout, mNumChannels);
  ctx->sample_fmt = static_cast<AVSampleFormat>(mSampleFormat);
  ctx->block_align = mBlockAlign;
  // The role's number was looked up among the known codecs when the role was set.
  ctx->codec_id = mCodec->id;
  ctx->codec_type = AVMEDIA_TYPE_AUDIO;
  // mCodec was looked up from mCodecId in setRole, so this check only fails when the role and the
  // number passed in disagree.
  if (static_cast<int>(mCodec->id) != codecId) return OMX_ErrorUndefined;
  ALOGI("In %s: mNumChannels = %d mSamplingRate =%d mBitRate=%d mSampleFormat = %d", "ffmpegLibInit",
        ctx->ch_layout.nb_channels, ctx->sample_rate, static_cast<int>(ctx->bit_rate), ctx->sample_fmt);
  int ret = avcodec_open2(ctx, mCodec, nullptr);
  if (ret < 0) {
    ALOGE("In %s: Error in avcodec_open2 ret = %d", "ffmpegLibInit", ret);
    return OMX_ErrorUndefined;
  }
  return OMX_ErrorNone;
}

void SoftFFMPEGAudio::setExtradata(const OMX_BUFFERHEADERTYPE *header) {
  if (mCodecContext == nullptr) return;  // no codec yet: opening the decoder reports it
  // Any earlier extradata is freed first, so an empty config buffer leaves the context with none.
  // A failed allocation also leaves it with none, with nothing reported.
  int size = static_cast<int>(header->nFilledLen);
  av_freep(&mCodecContext->extradata);
  mCodecContext->extradata_size = 0;
  ALOGI("size of extra data in avCodecContext %d", size);
  if (size <= 0) return;
  ALOGI("filling the extra data in avCodecContext");
  // Decoders read past the end of their input; the padding they may read is zeroed.
  auto *data = static_cast<uint8_t *>(av_mallocz(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE));
  if (data == nullptr) return;
  std::memcpy(data, header->pBuffer + header->nOffset, size);
  mCodecContext->extradata = data;
  mCodecContext->extradata_size = size;
}

// Runs whenever a buffer is queued on either port. After signalError, every later call returns at
// once, because mSignalledError is never cleared.
void SoftFFMPEGAudio::onQueueFilled(OMX_U32 /*portIndex*/) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (mSignalledError) {
    ALOGE("In %s: mSignalledError || mOutputPortSettingsChange State \n", __func__);
    return;
  }
  std::list<BufferInfo *> &inQueue = getPortQueue(0);
  std::list<BufferInfo *> &outQueue = getPortQueue(1);

  // Each pass takes one input buffer; passes go on while both queues have buffers, so an
  // input buffer that yields no output never leaves the next one waiting for a new call.
  while (!mSignalledError) {
    // PCM left over from earlier input must reach output buffers before more is decoded. If the
    // output queue runs dry, this call stops, and a later one picks up when an output buffer is
    // queued again.
    if (!deliverPending(outQueue)) return;
    if (inQueue.empty() || outQueue.empty()) return;
    ALOGI("In %s: Audio inQueue.size = %d outQueue.size = %d\n", __func__, static_cast<int>(inQueue.size()),
          static_cast<int>(outQueue.size()));
    OMX_BUFFERHEADERTYPE *inHeader = inQueue.front()->mHeader;

    if (!inBounds(inHeader)) {
      ALOGE("In %s: input buffer offset %lu and length %lu exceed its size %lu", __func__, inHeader->nOffset,
            inHeader->nFilledLen, inHeader->nAllocLen);
      signalError(OMX_ErrorBadParameter);
      return;
    }

    bool codecConfig = (inHeader->nFlags & OMX_BUFFERFLAG_CODECCONFIG) != 0;
    // Only the very first input buffer after a role is set may carry extradata: the flag is
    // cleared whether or not that buffer is codec config.
    if (mExtradataPending) {
      mExtradataPending = false;
      if (codecConfig) setExtradata(inHeader);
    }

    // Opening happens on the first input buffer. A config buffer is returned here; any other
    // buffer stays at the queue front, and `continue` decodes it on the next pass now that
    // mInitialized is true.
    if (!mInitialized) {
      ALOGI("In %s: In !mInitialized", __func__);
      OMX_ERRORTYPE err = ffmpegLibInit(mCodecId);
      if (err != OMX_ErrorNone) {
        ALOGI("In %s: Error ffmpegLibInit failed", __func__);
        signalError(err);
        return;
      }
      if (mFrame == nullptr && (mFrame = av_frame_alloc()) == nullptr) {
        ALOGI("In %s: Error avcodec_alloc_frame", __func__);
        signalError(0);
        return;
      }
      if (codecConfig) returnInput(inQueue);
      mInitialized = true;
      continue;
    }

    if (codecConfig) {
      // Codec-specific data is only taken before the decoder opens; it is not audio.
      ALOGW("In %s: codec-specific data after the decoder was opened is ignored", __func__);
      returnInput(inQueue);
      continue;
    }

    // An EOS buffer with data is decoded first and then drained; an empty EOS buffer only drains.
    // A decode failure returns with the buffer still owned by the component.
    bool eos = (inHeader->nFlags & OMX_BUFFERFLAG_EOS) != 0;
    if (!eos || inHeader->nFilledLen > 0) {
      if (!decodeBuffer(inHeader)) return;
    }
    if (eos) {
      // Whatever the decoder and the converter still hold goes out before the end mark.
      avcodec_send_packet(mCodecContext, nullptr);
      int decodeError = 0;
      if (receiveFrames(&decodeError) < 0) return;
      flushConverter();
      if (mSignalledError) return;
      avcodec_flush_buffers(mCodecContext);
      mPendingTimeUs = mAnchorTimeUs;
      mOutputEosPending = true;
    }
    // The input is consumed.
    inHeader->nOffset += inHeader->nFilledLen;
    inHeader->nFilledLen = 0;
    returnInput(inQueue);
  }
}

bool SoftFFMPEGAudio::decodeBuffer(OMX_BUFFERHEADERTYPE *inHeader) {
  // The anchor timestamp is taken only from buffers whose data starts at offset 0. A buffer queued
  // with a nonzero offset is stamped with the previous anchor.
  if (inHeader->nOffset == 0) mAnchorTimeUs = inHeader->nTimeStamp;

  // The packet starts where the buffer's data does: at its offset. avcodec_send_packet copies
  // the bytes into a padded buffer of its own, so the decoder never reads past ours.
  av_packet_unref(mPacket);
  // The packet has no reference-counted buffer and only points into the OMX buffer. The unref
  // before this line clears the fields of the previous packet.
  mPacket->data = inHeader->pBuffer + inHeader->nOffset;
  mPacket->size = static_cast<int>(inHeader->nFilledLen);
  mPacket->pts = inHeader->nTimeStamp;
  if (inHeader->nFlags & OMX_BUFFERFLAG_SYNCFRAME) mPacket->flags |= AV_PKT_FLAG_KEY;
  ALOGI("In %s: pkt_temp->size = %d and pts = %lld", "onQueueFilled", mPacket->size,
        static_cast<long long>(mPacket->pts));

  // An empty non-EOS buffer is treated as fatal; its size (0 or less) becomes the error event's
  // detail.
  if (mPacket->size < 1) {
    ALOGE("In %s:Error packet size is less than zero packet size = %d", "onQueueFilled", mPacket->size);
    signalError(static_cast<OMX_U32>(mPacket->size));
    av_packet_unref(mPacket);
    return false;
  }

  av_frame_unref(mFrame);
  int len = avcodec_send_packet(mCodecContext, mPacket);
  av_packet_unref(mPacket);
  // decodeError collects a send failure or a receive failure. receiveFrames returns a negative
  // value only when appendFrame has already signalled an error.
  int decodeError = len < 0 ? len : 0;
  int frames = 0;
  if (len >= 0) {
    frames = receiveFrames(&decodeError);
    if (frames < 0) return false;
    len = static_cast<int>(inHeader->nFilledLen);
  }
  ALOGI("In %s: got_frame =%d len = %d \n", "onQueueFilled", frames > 0, len);

  mPendingTimeUs = mAnchorTimeUs;
  // The silence replaces mPending only when no frame came out; frames decoded before a later error
  // are kept. mPending is empty at this point anyway, because deliverPending emptied it before
  // this input was taken.
  if (frames == 0 && decodeError < 0) {
    ALOGI("In %s: Error decode failed Audio samples -> decoding next samplesr: data_size =%d len = %d \n",
          "onQueueFilled", 0, decodeError);
    // Silence stands in for the bad packet; decoding goes on with the next one.
    resetPending();
    mPending.assign(kSilenceBytes, 0);
  }
  return true;
}

int SoftFFMPEGAudio::receiveFrames(int *decodeError) {
  int frames = 0;
  for (;;) {
    int ret = avcodec_receive_frame(mCodecContext, mFrame);
    // EAGAIN means the decoder needs another packet, and EOF means a drain is complete; neither is
    // an error. Any other negative value ends the loop, but the frames already appended are kept.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
    if (ret < 0) {
      *decodeError = ret;
      break;
    }
    bool ok = appendFrame(mFrame);
    av_frame_unref(mFrame);
    if (!ok) return -1;
    ++frames;
  }
  return frames;
}

bool SoftFFMPEGAudio::appendFrame(const AVFrame *frame) {
  int channels = frame->ch_layout.nb_channels;
  int format = frame->format;
  int rate = frame->sample_rate;
  // A frame without channels or samples counts as decoded but adds no PCM.
  if (channels <= 0 || frame->nb_samples <= 0) return true;  // nothing to hand out

  // The frame describes its own samples; a layout without channel order gets the default one.
  AVChannelLayout inLayout{};
  if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_copy(&inLayout, &frame->ch_layout);
  } else {
    av_channel_layout_default(&inLayout, channels);
  }
  ALOGI("In %s:avCodecContext->sample_fmt = %d dec_channel_layout = %d avCodecContext->sample_rate=%d  "
        "avCodecContext->channels %d \t\t\t\t\t\t mSamplingRate = %d mNumChannels = %d\n",
        "onQueueFilled", format, static_cast<int>(inLayout.order == AV_CHANNEL_ORDER_NATIVE ? inLayout.u.mask : 0),
        rate, channels, mSamplingRate, mNumChannels);

  // A client that did not know the stream's rate (0) gets the decoder's from now on.
  if (mSamplingRate <= 0) mSamplingRate = rate;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // Passthrough requires the frame to be exactly stereo, S16 and at the output rate. Its
  // interleaved samples are then copied from data[0]: 1152 samples take 2 channels times 1152
  // times 2 bytes, which is 4608 bytes.
  bool needConvert = av_channel_layout_compare(&inLayout, &stereo) != 0 || format != AV_SAMPLE_FMT_S16 ||
                     rate != mSamplingRate || channels != 2 || rate <= 0;
  if (!needConvert) {
    av_channel_layout_uninit(&inLayout);
    int dataSize = av_samples_get_buffer_size(nullptr, channels, frame->nb_samples, AV_SAMPLE_FMT_S16, 1);
    appendPcm(frame->data[0], static_cast<size_t>(dataSize));
    return true;
  }

  // The output rate is the one the output port reports, so a converter is kept only while
  // the frames it gets are like the one it was made for.
  bool reusable = mConverter != nullptr && mConverterFormat == format && mConverterRate == rate &&
                  av_channel_layout_compare(&mConverterLayout, &inLayout) == 0;
  if (!reusable) {
    swr_free(&mConverter);
    int ret = swr_alloc_set_opts2(&mConverter, &stereo, AV_SAMPLE_FMT_S16, mSamplingRate, &inLayout,
                                  static_cast<AVSampleFormat>(format), rate, 0, nullptr);
    // If swr_alloc_set_opts2 fails, swr_init is skipped through the short-circuit. The freshly
    // made context is freed either way, and mConverterLayout keeps the previous converter's
    // layout, which is harmless because mConverter is null.
    if (ret < 0 || swr_init(mConverter) < 0) {
      ALOGI("In %s Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d "
            "channels!\n",
            "onQueueFilled", rate, formatName(format), channels, mSamplingRate, formatName(AV_SAMPLE_FMT_S16),
            mNumChannels);
      swr_free(&mConverter);
      av_channel_layout_uninit(&inLayout);
      signalError(static_cast<OMX_U32>(-1));
      return false;
    }
    av_channel_layout_uninit(&mConverterLayout);
    av_channel_layout_copy(&mConverterLayout, &inLayout);
    mConverterFormat = format;
    mConverterRate = rate;
  }
  av_channel_layout_uninit(&inLayout);
  // These members track the last converted frame, and port 0's parameter query reports them back.
  mNumChannels = channels;
  mSampleFormat = format;
  return convert(const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
}

bool SoftFFMPEGAudio::convert(const uint8_t **input, int samples) {
  // A full conversion buffer may leave samples inside the converter: take them in further
  // rounds (with an empty, non-null input, which does not end the stream).
  const uint8_t *none[AV_NUM_DATA_POINTERS] = {};
  // Each round produces at most kConversionSamples stereo S16 samples of 4 bytes each. A round
  // that fills the buffer exactly triggers another with no new input, and that round may produce
  // 0, which ends the loop.
  for (bool first = true;; first = false) {
    uint8_t *out = mConversionBuffer;
    int produced = first ? swr_convert(mConverter, &out, kConversionSamples, input, samples)
                         : swr_convert(mConverter, &out, kConversionSamples, none, 0);
    if (produced < 0) {
      ALOGE("In %s : audio_resample() failed\n", "onQueueFilled");
      signalError(static_cast<OMX_U32>(-1));
      return false;
    }
    ALOGI("In %s : swr_convert success \n", "onQueueFilled");
    appendPcm(mConversionBuffer, static_cast<size_t>(produced) * 2 * 2);
    if (produced < kConversionSamples) return true;
    ALOGI("In %s warning: audio buffer is probably too small\n", "onQueueFilled");
  }
}

// A null input makes swr_convert return the samples it still buffers, in rounds of at most
// kConversionSamples. The loop ends on 0, on an error, or on a partial round.
void SoftFFMPEGAudio::flushConverter() {
  if (mConverter == nullptr) return;
  for (;;) {
    uint8_t *out = mConversionBuffer;
    int produced = swr_convert(mConverter, &out, kConversionSamples, nullptr, 0);
    if (produced <= 0) break;
    appendPcm(mConversionBuffer, static_cast<size_t>(produced) * 2 * 2);
    if (produced < kConversionSamples) break;
  }
  // A flushed converter is done; the next stream gets a new one.
  swr_free(&mConverter);
}

// Once everything has been delivered, the buffer restarts from empty, so it never holds samples
// that were already sent.
void SoftFFMPEGAudio::appendPcm(const uint8_t *data, size_t bytes) {
  if (mPendingOffset == mPending.size()) resetPending();
  mPending.insert(mPending.end(), data, data + bytes);
}

void SoftFFMPEGAudio::resetPending() {
  mPending.clear();
  mPendingOffset = 0;
}

// Pending PCM is split across output buffers by their allocation size. For example, 10000 bytes
// with 4096-byte buffers go out as 4096, 4096 and 1808. When the data is exhausted and EOS is
// pending, one more buffer goes out with 0 bytes and the EOS flag. Every buffer carries
// mPendingTimeUs, and the result is false when buffers ran out first.
bool SoftFFMPEGAudio::deliverPending(std::list<BufferInfo *> &outQueue) {
  while (mPendingOffset < mPending.size() || mOutputEosPending) {
    if (outQueue.empty()) return false;
    BufferInfo *outInfo = outQueue.front();
    OMX_BUFFERHEADERTYPE *outHeader = outInfo->mHeader;
    size_t bytes = std::min<size_t>(mPending.size() - mPendingOffset, outHeader->nAllocLen);
    if (bytes > 0) std::memcpy(outHeader->pBuffer, mPending.data() + mPendingOffset, bytes);
    mPendingOffset += bytes;
    outHeader->nOffset = 0;
    outHeader->nFilledLen = static_cast<OMX_U32>(bytes);
    outHeader->nFlags = 0;
    outHeader->nTimeStamp = mPendingTimeUs;
    if (bytes == 0) {
      outHeader->nFlags = OMX_BUFFERFLAG_EOS;
      mOutputEosPending = false;
    }
    outQueue.pop_front();
    outInfo->mOwnedByUs = false;
    notifyFillBufferDone(outHeader);
  }
  resetPending();
  return true;
}

// Always hands back the front of the input queue, which is the buffer the current pass took.
void SoftFFMPEGAudio::returnInput(std::list<BufferInfo *> &inQueue) {
  BufferInfo *inInfo = inQueue.front();
  inQueue.pop_front();
  inInfo->mOwnedByUs = false;
  notifyEmptyBufferDone(inInfo->mHeader);
}

// The error event carries OMX_ErrorUndefined with the detail given. The flag stops all further
// processing in onQueueFilled.
void SoftFFMPEGAudio::signalError(OMX_U32 detail) {
  notify(OMX_EventError, OMX_ErrorUndefined, detail, nullptr);
  mSignalledError = true;
}

// Clears everything tied to the old stream position: the decoder's buffered packets, undelivered
// PCM, a pending EOS buffer and the converter. A converter freed here is rebuilt by appendFrame on
// the next frame that needs it.
void SoftFFMPEGAudio::onPortFlushCompleted(OMX_U32 /*portIndex*/) {
  std::lock_guard<std::mutex> lock(mMutex);
  ALOGI("In %s: Started ", "onPortFlushCompleted");
  // Only an open decoder has internal buffers to drop.
  if (mCodecContext != nullptr && avcodec_is_open(mCodecContext)) avcodec_flush_buffers(mCodecContext);
  // Samples decoded before the flush belong to the stream position that was left.
  resetPending();
  mOutputEosPending = false;
  swr_free(&mConverter);
  ALOGI("In %s: Finished ", "onPortFlushCompleted");
}

void SoftFFMPEGAudio::onPortEnableCompleted(OMX_U32 portIndex, bool enabled) {
  ALOGI("In %s: portIndex=0x%ld  enabled=%d", __func__, portIndex, enabled);
}

}  // namespace android

// Exported with default visibility so the factory can be resolved from outside the library. The
// object is created with new, and the caller holds it through the strong reference it takes.
__attribute__((visibility("default"))) android::SoftOMXComponent *createSoftOMXComponent(
    const char *name, const OMX_CALLBACKTYPE *callbacks, OMX_PTR appData, OMX_COMPONENTTYPE **component) {
  ALOGI("In %s: ", "createSoftOMXComponent");
  return new android::SoftFFMPEGAudio(name, callbacks, appData, component);
}
