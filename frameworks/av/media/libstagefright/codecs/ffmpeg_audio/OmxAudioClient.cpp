// Host-side OpenMAX IL client of the audio decoder.
#include "OmxAudioClient.h"

#include <media/openmax/OMX_AudioFFMPEG.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace omxhost {

namespace {

// Zeroes the whole struct and fills in its size and version 1.1 before use. The component refuses
// any parameter struct whose nSize is smaller than its own type.
template <class T>
void initParams(T *params) {
  std::memset(params, 0, sizeof(T));
  params->nSize = sizeof(T);
  params->nVersion.s.nVersionMajor = 1;
  params->nVersion.s.nVersionMinor = 1;
}

// Always eight hex digits after "0x"; for example, 26 gives "0x0000001a".
std::string hex(OMX_U32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}

}  // namespace

// The callbacks must be in mCallbacks before the factory runs, because the component keeps the
// table and calls back with this object as appData.
OmxAudioClient::OmxAudioClient(ComponentFactory factory) {
  mCallbacks.EventHandler = onEvent;
  mCallbacks.EmptyBufferDone = onEmptyBufferDone;
  mCallbacks.FillBufferDone = onFillBufferDone;
  mComponent = factory("OMX.ffmpeg.audio.decoder", &mCallbacks, this, &mHandle);
  // A strong reference keeps the component alive while this client uses it; the destructor
  // releases it.
  if (mComponent != nullptr) mComponent->incStrong();
}

OmxAudioClient::~OmxAudioClient() {
  // If the client is still executing, it goes back to loaded and frees its buffers before the
  // reference is dropped.
  if (mStarted) stop();
  if (mComponent != nullptr) mComponent->decStrong();
}

// Only the first failure message is kept, so the root cause survives any later failures it sets
// off. It always returns false, so callers can write "return fail(...)".
bool OmxAudioClient::fail(const std::string &message) {
  if (mError.empty()) mError = message;
  return false;
}

// For example, 42 gives the role "audio_decoder.ffmpeg-42"; the component takes the number after
// the last dash.
OMX_ERRORTYPE OmxAudioClient::setRole(int codecId) {
  return setRoleText("audio_decoder.ffmpeg-" + std::to_string(codecId));
}

OMX_ERRORTYPE OmxAudioClient::setRoleText(const std::string &role) {
  OMX_PARAM_COMPONENTROLETYPE params;
  initParams(&params);
  // The struct was zeroed and at most size-1 bytes are copied, so the role stays terminated; a
  // longer role is cut short.
  std::strncpy(reinterpret_cast<char *>(params.cRole), role.c_str(), sizeof params.cRole - 1);
  return mHandle->SetParameter(mHandle, OMX_IndexParamStandardComponentRole, &params);
}

OMX_ERRORTYPE OmxAudioClient::setStreamParams(int channels, int sampleRate, int bitRate, int sampleFormat,
                                              int blockAlign) {
  OMX_AUDIO_PARAM_FFMPEGTYPE params;
  initParams(&params);
  params.nPortIndex = 0;
  params.nChannels = channels;
  params.nSamplingRate = sampleRate;
  params.nBitRate = bitRate;
  params.eSampleFormat = static_cast<OMX_U32>(sampleFormat);
  params.nBlockAlign = blockAlign;
  return mHandle->SetParameter(mHandle, OMX_IndexParamAudioFFMPEG, &params);
}

int OmxAudioClient::outputRate() {
  OMX_AUDIO_PARAM_PCMMODETYPE pcm;
  initParams(&pcm);
  pcm.nPortIndex = 1;
  // Port 1 is the output port; -1 means the query itself failed.
  if (mHandle->GetParameter(mHandle, OMX_IndexParamAudioPcm, &pcm) != OMX_ErrorNone) return -1;
  return static_cast<int>(pcm.nSamplingRate);
}

OMX_U32 OmxAudioClient::portBufferCount(OMX_U32 port, OMX_U32 *size) {
  OMX_PARAM_PORTDEFINITIONTYPE def;
  initParams(&def);
  def.nPortIndex = port;
  // A failed query returns 0 and leaves *size untouched; start treats a count of 0 as unreadable
  // ports.
  if (mHandle->GetParameter(mHandle, OMX_IndexParamPortDefinition, &def) != OMX_ErrorNone) return 0;
  *size = def.nBufferSize;
  return def.nBufferCountActual;
}

bool OmxAudioClient::changeState(OMX_STATETYPE state, bool freeBuffers) {
  OMX_ERRORTYPE err = mHandle->SendCommand(mHandle, OMX_CommandStateSet, state, nullptr);
  if (err != OMX_ErrorNone) return fail("the decoder refused a state change (error " + hex(err) + ")");
  // A move to loaded completes only after every buffer is freed, so the buffers are freed between
  // sending the command and waiting for it to complete.
  if (freeBuffers) {
    for (OMX_BUFFERHEADERTYPE *header : mInputs) mHandle->FreeBuffer(mHandle, 0, header);
    for (OMX_BUFFERHEADERTYPE *header : mOutputs) mHandle->FreeBuffer(mHandle, 1, header);
    mInputs.clear();
    mOutputs.clear();
  }
  if (!waitCompleted(OMX_CommandStateSet, state)) return fail("the decoder did not reach the requested state in time");
  return true;
}

bool OmxAudioClient::waitCompleted(OMX_COMMANDTYPE command, OMX_U32 data) {
  std::unique_lock<std::mutex> lock(mLock);
  auto wanted = std::make_pair(static_cast<OMX_U32>(command), data);
  // Completions are matched on the (command, data) pair, so a completion that arrives before the
  // wait starts is still found. Erasing only one match means each completion satisfies exactly one
  // wait.
  bool done = mCond.wait_for(lock, kTimeout, [&] {
    return std::find(mCompleted.begin(), mCompleted.end(), wanted) != mCompleted.end();
  });
  if (done) mCompleted.erase(std::find(mCompleted.begin(), mCompleted.end(), wanted));
  return done;
}

bool OmxAudioClient::flush() {
  if (mHandle->SendCommand(mHandle, OMX_CommandFlush, OMX_ALL, nullptr) != OMX_ErrorNone)
    return fail("the decoder refused to flush");
  // A flush of both ports completes once per port, with data 0 and then 1. The input buffers still
  // have to come back before the client may queue again.
  if (!waitCompleted(OMX_CommandFlush, 0) || !waitCompleted(OMX_CommandFlush, 1))
    return fail("the decoder did not finish a flush in time");
  return waitForInputs();
}

bool OmxAudioClient::start() {
  if (mComponent == nullptr) return fail("the decoder component could not be created");
  OMX_U32 inSize = 0, outSize = 0;
  OMX_U32 inCount = portBufferCount(0, &inSize);
  OMX_U32 outCount = portBufferCount(1, &outSize);
  if (inCount == 0 || outCount == 0) return fail("the decoder's ports could not be read");

  // A move to idle completes only after every buffer on both ports is allocated. That is why the
  // buffers are allocated after the command is sent and before its completion is awaited.
  OMX_ERRORTYPE err = mHandle->SendCommand(mHandle, OMX_CommandStateSet, OMX_StateIdle, nullptr);
  if (err != OMX_ErrorNone) return fail("the decoder refused to go idle (error " + hex(err) + ")");
  for (OMX_U32 port = 0; port < 2; ++port) {
    for (OMX_U32 i = 0; i < (port == 0 ? inCount : outCount); ++i) {
      OMX_BUFFERHEADERTYPE *header = nullptr;
      err = mHandle->AllocateBuffer(mHandle, &header, port, nullptr, port == 0 ? inSize : outSize);
      if (err != OMX_ErrorNone) return fail("the decoder could not allocate a buffer (error " + hex(err) + ")");
      (port == 0 ? mInputs : mOutputs).push_back(header);
    }
  }
  if (!waitCompleted(OMX_CommandStateSet, OMX_StateIdle)) return fail("the decoder did not go idle in time");
  // mStarted is set before executing is reached, so a failure from here on still lets stop and the
  // destructor free the buffers.
  mStarted = true;
  if (!changeState(OMX_StateExecuting, false)) return false;
  {
    std::lock_guard<std::mutex> lock(mLock);
    // Every input buffer starts out free; mRefill allows onFillBufferDone to hand output buffers
    // back.
    mFreeInputs.assign(mInputs.begin(), mInputs.end());
    mRefill = true;
  }
  // All output buffers are handed to the component up front; from then on each one is refilled as
  // soon as it returns.
  for (OMX_BUFFERHEADERTYPE *header : mOutputs) mHandle->FillThisBuffer(mHandle, header);
  return true;
}

bool OmxAudioClient::queueInput(const uint8_t *data, size_t size, int64_t timeUs, uint32_t flags, size_t offset) {
  OMX_BUFFERHEADERTYPE *header = nullptr;
  {
    std::unique_lock<std::mutex> lock(mLock);
    // Once every input buffer is out, wait for kInputBatch to come back rather than one: the
    // component then decodes in runs instead of waking this thread for every packet.
    mInputsWanted = mFreeInputs.empty() ? std::min<size_t>(kInputBatch, mInputs.size()) : 1;
    // An error event only makes this call fail when no input buffer is free. With a free buffer,
    // queueing goes on despite the event.
    bool ready = mCond.wait_for(lock, kTimeout, [&] {
      return mFreeInputs.size() >= mInputsWanted || !mErrors.empty() || mOutputFailed;
    });
    // The batch wait applies only to this call; the next call starts by wanting one buffer again.
    mInputsWanted = 1;
    if (!ready) return fail("the decoder did not give back an input buffer in time");
    if (mOutputFailed) return fail("the decoded PCM could not be written");
    if (mFreeInputs.empty()) return fail("the decoder reported an error");
    header = mFreeInputs.front();
    mFreeInputs.pop_front();
  }
  // The bound is checked in a form whose unsigned arithmetic cannot wrap. For example, a 100-byte
  // buffer with offset 90 takes at most 10 bytes.
  if (offset > header->nAllocLen || size > header->nAllocLen - offset)
    return fail("a packet of " + std::to_string(size) + " bytes does not fit the decoder's input buffer");
  if (size > 0) std::memcpy(header->pBuffer + offset, data, size);
  header->nOffset = static_cast<OMX_U32>(offset);
  header->nFilledLen = static_cast<OMX_U32>(size);
  header->nTimeStamp = timeUs;
  header->nFlags = flags;
  OMX_ERRORTYPE err = mHandle->EmptyThisBuffer(mHandle, header);
  if (err != OMX_ErrorNone) return fail("the decoder refused an input buffer (error " + hex(err) + ")");
  return true;
}

bool OmxAudioClient::waitForEos() {
  std::unique_lock<std::mutex> lock(mLock);
  if (!mCond.wait_for(lock, kTimeout, [&] { return mEos || !mErrors.empty() || mOutputFailed; }))
    return fail("the decoder did not finish the stream in time");
  if (mOutputFailed) return fail("the decoded PCM could not be written");
  // If an error event woke the wait, mEos is still false and the call returns false without
  // setting a message.
  return mEos;
}

bool OmxAudioClient::waitForInputs() {
  std::unique_lock<std::mutex> lock(mLock);
  // A timeout returns false without recording an error message.
  return mCond.wait_for(lock, kTimeout, [&] { return mFreeInputs.size() == mInputs.size(); });
}

bool OmxAudioClient::stop() {
  if (!mStarted) return true;
  mStarted = false;
  {
    std::lock_guard<std::mutex> lock(mLock);
    // Refills stop before the state change, so output buffers that return during teardown stay
    // with the client and can be freed.
    mRefill = false;
  }
  bool ok = changeState(OMX_StateIdle, false);
  // The move to loaded is attempted even if the move to idle failed; the result is true only when
  // both succeeded.
  return changeState(OMX_StateLoaded, true) && ok;
}

std::vector<OutputChunk> OmxAudioClient::outputs() {
  std::lock_guard<std::mutex> lock(mLock);
  // Returns a copy, taken under the lock, of the chunks gathered while no PcmOutput is set.
  return mChunks;
}

void OmxAudioClient::clearOutputs() {
  std::lock_guard<std::mutex> lock(mLock);
  mChunks.clear();
  // Resetting mEos lets a later waitForEos wait for the next stream's end mark instead of
  // returning at once.
  mEos = false;
}

void OmxAudioClient::sendOutputTo(PcmOutput *output) {
  std::lock_guard<std::mutex> lock(mLock);
  mOutput = output;
}

uint64_t OmxAudioClient::outputBytes() {
  std::lock_guard<std::mutex> lock(mLock);
  return mOutputBytes;
}

std::vector<uint8_t> OmxAudioClient::pcm() {
  std::lock_guard<std::mutex> lock(mLock);
  size_t total = 0;
  for (const OutputChunk &chunk : mChunks) total += chunk.data.size();
  std::vector<uint8_t> all;
  all.reserve(total);
  for (const OutputChunk &chunk : mChunks) all.insert(all.end(), chunk.data.begin(), chunk.data.end());
  return all;
}

std::vector<ErrorEvent> OmxAudioClient::errors() {
  std::lock_guard<std::mutex> lock(mLock);
  return mErrors;
}

bool OmxAudioClient::eos() {
  std::lock_guard<std::mutex> lock(mLock);
  return mEos;
}

OMX_ERRORTYPE OmxAudioClient::onEvent(OMX_HANDLETYPE, OMX_PTR appData, OMX_EVENTTYPE event, OMX_U32 data1,
                                      OMX_U32 data2, OMX_PTR) {
  auto *self = static_cast<OmxAudioClient *>(appData);
  {
    std::lock_guard<std::mutex> lock(self->mLock);
    // For a state change, data1 is the command and data2 the new state; for a flush, data2 is the
    // port. Every event wakes all waiters, and each re-checks its own condition.
    if (event == OMX_EventCmdComplete) self->mCompleted.emplace_back(data1, data2);
    if (event == OMX_EventError) self->mErrors.push_back({data1, data2});
  }
  self->mCond.notify_all();
  return OMX_ErrorNone;
}

OMX_ERRORTYPE OmxAudioClient::onEmptyBufferDone(OMX_HANDLETYPE, OMX_PTR appData, OMX_BUFFERHEADERTYPE *header) {
  auto *self = static_cast<OmxAudioClient *>(appData);
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(self->mLock);
    self->mFreeInputs.push_back(header);
    // The waiting thread is woken only once enough inputs are free for its batch, so single
    // returns during a batch cost no wake-up.
    wake = self->mFreeInputs.size() >= self->mInputsWanted;
  }
  if (wake) self->mCond.notify_all();
  return OMX_ErrorNone;
}

OMX_ERRORTYPE OmxAudioClient::onFillBufferDone(OMX_HANDLETYPE, OMX_PTR appData, OMX_BUFFERHEADERTYPE *header) {
  auto *self = static_cast<OmxAudioClient *>(appData);
  const uint8_t *data = header->pBuffer + header->nOffset;
  bool eos = (header->nFlags & OMX_BUFFERFLAG_EOS) != 0;
  // The output is only set before start and only this thread sets mOutputFailed: both are
  // read here without the lock, and the output is written to outside it.
  bool written = true;
  // The byte count below still grows after the output has failed, but the PCM is no longer
  // written.
  if (self->mOutput != nullptr && !self->mOutputFailed && header->nFilledLen > 0)
    written = self->mOutput->write(data, header->nFilledLen, header->nTimeStamp);
  bool refill = false;
  {
    std::lock_guard<std::mutex> lock(self->mLock);
    self->mOutputBytes += header->nFilledLen;
    // Chunks are kept only when no PcmOutput is set. An empty buffer carrying EOS is still kept,
    // so its flags are visible.
    if (self->mOutput == nullptr && (header->nFilledLen > 0 || eos)) {
      OutputChunk chunk;
      chunk.data.assign(data, data + header->nFilledLen);
      chunk.timeUs = header->nTimeStamp;
      chunk.flags = header->nFlags;
      self->mChunks.push_back(std::move(chunk));
    }
    if (!written) self->mOutputFailed = true;
    if (eos) self->mEos = true;
    // An EOS buffer, or any buffer after a failed write, is not handed back; it stays with the
    // client until the buffers are freed.
    refill = self->mRefill && !eos && !self->mOutputFailed;
  }
  // Only the end of the stream and a failed output are waited for; other output needs no wake-up.
  if (eos || !written) self->mCond.notify_all();
  // Giving the buffer back only posts a message to the component's thread.
  if (refill) self->mHandle->FillThisBuffer(self->mHandle, header);
  return OMX_ErrorNone;
}

}  // namespace omxhost
