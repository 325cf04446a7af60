// Our OpenMAX IL addition: the stream parameters of an input port that carries audio for
// the FFmpeg-based decoder (the container's view of the stream, before decoding).
#pragma once

#include <OMX_Audio.h>
#include <OMX_Core.h>
#include <OMX_Index.h>

#define OMX_IndexParamAudioFFMPEG (static_cast<OMX_INDEXTYPE>(0x7FF00001))

typedef struct OMX_AUDIO_PARAM_FFMPEGTYPE {
  OMX_U32 nSize;
  OMX_VERSIONTYPE nVersion;
  OMX_U32 nPortIndex;
  OMX_U32 nChannels;
  OMX_U32 nSamplingRate;
  OMX_U32 nBitRate;
  OMX_U32 eSampleFormat;  // FFmpeg's sample format number
  OMX_U32 nBlockAlign;
} OMX_AUDIO_PARAM_FFMPEGTYPE;
