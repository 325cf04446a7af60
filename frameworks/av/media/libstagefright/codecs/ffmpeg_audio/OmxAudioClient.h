// Host-side OpenMAX IL client of the audio decoder: creates the component through the
// library's factory and drives it as the platform's OpenMAX plugin does (role, stream
// parameters, buffers, states, input packets in, PCM out).
#pragma once

#include <OMX_Component.h>
#include <OMX_Core.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <media/stagefright/omx/SoftOMXComponent.h>

#include "PcmOutput.h"

android::SoftOMXComponent *createSoftOMXComponent(const char *name, const OMX_CALLBACKTYPE *callbacks,
                                                  OMX_PTR appData, OMX_COMPONENTTYPE **component);

namespace omxhost {

using ComponentFactory = android::SoftOMXComponent *(*)(const char *, const OMX_CALLBACKTYPE *, OMX_PTR,
                                                        OMX_COMPONENTTYPE **);

struct OutputChunk {
  std::vector<uint8_t> data;
  int64_t timeUs = 0;
  uint32_t flags = 0;
};

struct ErrorEvent {
  OMX_U32 error = 0;
  OMX_U32 detail = 0;
};

class OmxAudioClient {
 public:
  static constexpr std::chrono::milliseconds kTimeout{20000};
  // Free input buffers awaited once all are out: fewer, longer runs of the component's thread.
  static constexpr size_t kInputBatch = 3;

  explicit OmxAudioClient(ComponentFactory factory = createSoftOMXComponent);
  ~OmxAudioClient();
  OmxAudioClient(const OmxAudioClient &) = delete;
  OmxAudioClient &operator=(const OmxAudioClient &) = delete;

  OMX_COMPONENTTYPE *handle() const { return mHandle; }

  // Role "audio_decoder.ffmpeg-<codec number>".
  OMX_ERRORTYPE setRole(int codecId);
  OMX_ERRORTYPE setRoleText(const std::string &role);
  OMX_ERRORTYPE setStreamParams(int channels, int sampleRate, int bitRate, int sampleFormat, int blockAlign);
  // The rate of the PCM the output port reports, or -1.
  int outputRate();

  // Allocates the buffers and goes to executing; false (with error()) when that fails.
  bool start();
  // Hands one input buffer to the component, waiting for a free one; the data is placed at
  // the given offset inside the buffer.
  bool queueInput(const uint8_t *data, size_t size, int64_t timeUs, uint32_t flags, size_t offset = 0);
  // Waits for the output buffer with the end-of-stream flag; false on error event or timeout.
  bool waitForEos();
  // Waits until the component has given back every input buffer.
  bool waitForInputs();
  // Flushes both ports: every buffer comes back, the decoder forgets what it held.
  bool flush();
  // Back to loaded with every buffer freed.
  bool stop();

  std::vector<OutputChunk> outputs();
  void clearOutputs();
  // From now on the PCM goes to the output as it comes back instead of being kept; once the
  // output refuses it, waiting calls fail and the outputs are no longer refilled.
  void sendOutputTo(PcmOutput *output);
  uint64_t outputBytes();
  std::vector<uint8_t> pcm();
  std::vector<ErrorEvent> errors();
  bool eos();
  const std::string &error() const { return mError; }

 private:
  static OMX_ERRORTYPE onEvent(OMX_HANDLETYPE, OMX_PTR, OMX_EVENTTYPE, OMX_U32, OMX_U32, OMX_PTR);
  static OMX_ERRORTYPE onEmptyBufferDone(OMX_HANDLETYPE, OMX_PTR, OMX_BUFFERHEADERTYPE *);
  static OMX_ERRORTYPE onFillBufferDone(OMX_HANDLETYPE, OMX_PTR, OMX_BUFFERHEADERTYPE *);

  bool changeState(OMX_STATETYPE state, bool freeBuffers);
  bool waitCompleted(OMX_COMMANDTYPE command, OMX_U32 data);
  bool fail(const std::string &message);
  OMX_U32 portBufferCount(OMX_U32 port, OMX_U32 *size);

  OMX_CALLBACKTYPE mCallbacks{};
  android::SoftOMXComponent *mComponent = nullptr;
  OMX_COMPONENTTYPE *mHandle = nullptr;
  std::vector<OMX_BUFFERHEADERTYPE *> mInputs;
  std::vector<OMX_BUFFERHEADERTYPE *> mOutputs;
  bool mStarted = false;
  std::string mError;

  std::mutex mLock;
  std::condition_variable mCond;
  std::deque<OMX_BUFFERHEADERTYPE *> mFreeInputs;
  std::vector<OutputChunk> mChunks;
  std::vector<ErrorEvent> mErrors;
  std::vector<std::pair<OMX_U32, OMX_U32>> mCompleted;  // (command, data) of finished commands
  bool mRefill = false;
  PcmOutput *mOutput = nullptr;
  bool mOutputFailed = false;
  size_t mInputsWanted = 1;  // free inputs the waiting thread needs before it is woken
  uint64_t mOutputBytes = 0;
  bool mEos = false;
};

}  // namespace omxhost
