// Software OpenMAX IL component machinery: ports, buffers, states, flushes, port enable/disable.
#define LOG_TAG "SimpleSoftOMXComponent"
#include <media/stagefright/omx/SimpleSoftOMXComponent.h>

#include <log/log.h>

#include <cstring>

namespace android {

// The message thread starts here, before any port is added; it runs every handler with mLock held,
// so component state is touched only under that lock.
SimpleSoftOMXComponent::SimpleSoftOMXComponent(const char *name, const OMX_CALLBACKTYPE *callbacks,
                                               OMX_PTR appData, OMX_COMPONENTTYPE **component)
    : SoftOMXComponent(name, callbacks, appData, component) {
  // The lambda captures this, so the thread has to be joined by prepareForDestruction before the
  // members it uses go away.
  mThread = std::thread([this] { threadLoop(); });
}

SimpleSoftOMXComponent::~SimpleSoftOMXComponent() {
  // The message thread is stopped and joined first, so no handler can touch a header while it is
  // deleted.
  prepareForDestruction();
  // Headers the client never freed still belong to us.
  for (PortInfo &port : mPorts) {
    for (BufferInfo &info : port.mBuffers) {
      // Only data made by allocateBuffer is deleted; memory passed in through useBuffer stays the
      // client's.
      if (info.mOwnsData) delete[] info.mHeader->pBuffer;
      delete info.mHeader;
    }
  }
}

// mQuit is set under mMessageLock so the waiting predicate sees it; queued messages are dropped
// because threadLoop returns as soon as mQuit is set, and a second call finds the thread no longer
// joinable.
void SimpleSoftOMXComponent::prepareForDestruction() {
  {
    std::lock_guard<std::mutex> lock(mMessageLock);
    mQuit = true;
  }
  mMessageCond.notify_all();
  if (mThread.joinable()) mThread.join();
}

// A port's index is its position in insertion order (0, 1, …), whatever nPortIndex def carried.
void SimpleSoftOMXComponent::addPort(const OMX_PARAM_PORTDEFINITIONTYPE &def) {
  std::lock_guard<std::mutex> lock(mLock);
  PortInfo &port = mPorts.emplace_back();
  port.mDef = def;
  port.mDef.nPortIndex = static_cast<OMX_U32>(mPorts.size() - 1);
}

// Throws std::out_of_range for an unknown port; it takes no lock, and the returned queue belongs
// to the state guarded by mLock.
std::list<SimpleSoftOMXComponent::BufferInfo *> &SimpleSoftOMXComponent::getPortQueue(OMX_U32 portIndex) {
  return mPorts.at(portIndex).mQueue;
}

// Hooks with empty defaults; the message thread calls them with mLock held.
void SimpleSoftOMXComponent::onQueueFilled(OMX_U32) {}
void SimpleSoftOMXComponent::onPortFlushCompleted(OMX_U32) {}
void SimpleSoftOMXComponent::onPortEnableCompleted(OMX_U32, bool) {}
void SimpleSoftOMXComponent::onReset() {}

// Handles only port definitions, and its caller must hold mLock; the nSize check ensures the
// client's structure is big enough before all of it is overwritten.
OMX_ERRORTYPE SimpleSoftOMXComponent::internalGetParameter(OMX_INDEXTYPE index, OMX_PTR params) {
  if (index != OMX_IndexParamPortDefinition) return OMX_ErrorUnsupportedIndex;
  auto *def = static_cast<OMX_PARAM_PORTDEFINITIONTYPE *>(params);
  if (def->nSize < sizeof(*def)) return OMX_ErrorBadParameter;
  // The caller's nPortIndex selects the port; the copy then overwrites every field, nSize
  // included.
  if (def->nPortIndex >= mPorts.size()) return OMX_ErrorBadPortIndex;
  *def = mPorts[def->nPortIndex].mDef;
  return OMX_ErrorNone;
}

OMX_ERRORTYPE SimpleSoftOMXComponent::internalSetParameter(OMX_INDEXTYPE index, const OMX_PTR params) {
  if (index != OMX_IndexParamPortDefinition) return OMX_ErrorUnsupportedIndex;
  auto *def = static_cast<const OMX_PARAM_PORTDEFINITIONTYPE *>(params);
  if (def->nSize < sizeof(*def)) return OMX_ErrorBadParameter;
  if (def->nPortIndex >= mPorts.size()) return OMX_ErrorBadPortIndex;
  PortInfo &port = mPorts[def->nPortIndex];
  // Buffer count and size may change only while the component rests in Loaded or while the port is
  // disabled.
  if (!(mState == OMX_StateLoaded && mTargetState == OMX_StateLoaded) && port.mDef.bEnabled)
    return OMX_ErrorIncorrectStateOperation;
  // Both values can only go up: with a size of 4096, 8192 is accepted, after which 4096 is
  // rejected; the other fields of def are ignored.
  if (def->nBufferCountActual < port.mDef.nBufferCountMin || def->nBufferSize < port.mDef.nBufferSize)
    return OMX_ErrorBadParameter;
  port.mDef.nBufferCountActual = def->nBufferCountActual;
  port.mDef.nBufferSize = def->nBufferSize;
  return OMX_ErrorNone;
}

// Takes mLock so that the internal version runs under it.
OMX_ERRORTYPE SimpleSoftOMXComponent::getParameter(OMX_INDEXTYPE index, OMX_PTR params) {
  if (params == nullptr) return OMX_ErrorBadParameter;
  std::lock_guard<std::mutex> lock(mLock);
  return internalGetParameter(index, params);
}

OMX_ERRORTYPE SimpleSoftOMXComponent::setParameter(OMX_INDEXTYPE index, const OMX_PTR params) {
  if (params == nullptr) return OMX_ErrorBadParameter;
  std::lock_guard<std::mutex> lock(mLock);
  return internalSetParameter(index, params);
}

OMX_ERRORTYPE SimpleSoftOMXComponent::getState(OMX_STATETYPE *state) {
  if (state == nullptr) return OMX_ErrorBadParameter;
  std::lock_guard<std::mutex> lock(mLock);
  *state = mState;
  return OMX_ErrorNone;
}

// Only these three states may be requested; any other value is refused in sendCommand.
bool SimpleSoftOMXComponent::validState(OMX_U32 state) {
  return state == OMX_StateLoaded || state == OMX_StateIdle || state == OMX_StateExecuting;
}

// Checks the arguments and queues the command; the message thread carries it out later and reports
// completion or errors through notify.
OMX_ERRORTYPE SimpleSoftOMXComponent::sendCommand(OMX_COMMANDTYPE cmd, OMX_U32 param, OMX_PTR) {
  size_t ports;
  {
    std::lock_guard<std::mutex> lock(mLock);
    // The port count is read under mLock, then the lock is released before the switch.
    ports = mPorts.size();
  }
  switch (cmd) {
    case OMX_CommandStateSet:
      if (!validState(param)) return OMX_ErrorBadParameter;
      break;
    case OMX_CommandFlush:
    case OMX_CommandPortDisable:
    case OMX_CommandPortEnable:
      // OMX_ALL selects every port; any other index must name an existing port.
      if (param != OMX_ALL && param >= ports) return OMX_ErrorBadPortIndex;
      break;
    default:
      return OMX_ErrorNotImplemented;
  }
  if (cmd == OMX_CommandPortEnable) {
    // The client allocates the port's buffers right after this call: the port takes them
    // from now on, and the message thread completes the command once they are all there.
    std::lock_guard<std::mutex> lock(mLock);
    // Every selected port is checked before any is changed, so a refused OMX_ALL leaves all ports
    // untouched.
    for (OMX_U32 i = 0; i < mPorts.size(); ++i) {
      if (param != OMX_ALL && param != i) continue;
      PortInfo &port = mPorts[i];
      if (port.mDef.bEnabled || port.mTransition != PortInfo::NONE) return OMX_ErrorIncorrectStateOperation;
    }
    for (OMX_U32 i = 0; i < mPorts.size(); ++i) {
      if (param != OMX_ALL && param != i) continue;
      // bEnabled is set now rather than by the handler, so useBuffer, which refuses disabled
      // ports, accepts the buffers the client allocates right away.
      mPorts[i].mDef.bEnabled = OMX_TRUE;
      mPorts[i].mTransition = PortInfo::ENABLING;
    }
  }
  // Message fields in order: kind, command, parameter, header.
  post({Message::kSendCommand, cmd, param, nullptr});
  return OMX_ErrorNone;
}

OMX_ERRORTYPE SimpleSoftOMXComponent::useBuffer(OMX_BUFFERHEADERTYPE **buffer, OMX_U32 portIndex,
                                                OMX_PTR appPrivate, OMX_U32 size, OMX_U8 *ptr) {
  if (buffer == nullptr || ptr == nullptr) return OMX_ErrorBadParameter;
  std::lock_guard<std::mutex> lock(mLock);
  if (portIndex >= mPorts.size()) return OMX_ErrorBadPortIndex;
  PortInfo &port = mPorts[portIndex];
  if (!port.mDef.bEnabled) return OMX_ErrorIncorrectStateOperation;
  // Buffers are capped at nBufferCountActual: with 4 the fifth call fails.
  if (port.mBuffers.size() >= port.mDef.nBufferCountActual) return OMX_ErrorInsufficientResources;
  if (size < port.mDef.nBufferSize) return OMX_ErrorBadParameter;

  // Value-initialised so unset fields are zero; freeBuffer or the destructor deletes it.
  auto *header = new OMX_BUFFERHEADERTYPE{};
  header->nSize = sizeof(*header);
  header->nVersion.s.nVersionMajor = 1;
  header->nVersion.s.nVersionMinor = 0;
  header->pBuffer = ptr;
  header->nAllocLen = size;
  header->pAppPrivate = appPrivate;
  // The index field of the other direction stays 0.
  header->nInputPortIndex = port.mDef.eDir == OMX_DirInput ? portIndex : 0;
  header->nOutputPortIndex = port.mDef.eDir == OMX_DirOutput ? portIndex : 0;
  BufferInfo &info = port.mBuffers.emplace_back();
  info.mHeader = header;
  *buffer = header;
  // Once the last buffer arrives the port is populated, and the posted check lets a pending
  // Loaded→Idle or port enable finish on the message thread.
  if (port.mBuffers.size() == port.mDef.nBufferCountActual) {
    port.mDef.bPopulated = OMX_TRUE;
    post({Message::kCheckTransitions});
  }
  return OMX_ErrorNone;
}

OMX_ERRORTYPE SimpleSoftOMXComponent::allocateBuffer(OMX_BUFFERHEADERTYPE **buffer, OMX_U32 portIndex,
                                                     OMX_PTR appPrivate, OMX_U32 size) {
  // Allocated before validation and deleted again if useBuffer refuses it.
  auto *data = new OMX_U8[size];
  OMX_ERRORTYPE err = useBuffer(buffer, portIndex, appPrivate, size, data);
  if (err != OMX_ErrorNone) {
    delete[] data;
    return err;
  }
  // useBuffer released mLock, so it is taken again to mark this header's data as ours, which makes
  // freeBuffer and the destructor delete it.
  std::lock_guard<std::mutex> lock(mLock);
  for (BufferInfo &info : mPorts[portIndex].mBuffers)
    if (info.mHeader == *buffer) info.mOwnsData = true;
  return OMX_ErrorNone;
}

OMX_ERRORTYPE SimpleSoftOMXComponent::freeBuffer(OMX_U32 portIndex, OMX_BUFFERHEADERTYPE *buffer) {
  std::lock_guard<std::mutex> lock(mLock);
  if (portIndex >= mPorts.size()) return OMX_ErrorBadPortIndex;
  PortInfo &port = mPorts[portIndex];
  for (auto it = port.mBuffers.begin(); it != port.mBuffers.end(); ++it) {
    if (it->mHeader != buffer) continue;
    // The queue holds pointers to BufferInfo entries, so the entry leaves the queue before it is
    // erased.
    port.mQueue.remove(&*it);
    if (it->mOwnsData) delete[] buffer->pBuffer;
    delete buffer;
    port.mBuffers.erase(it);
    // Any removal leaves the port unpopulated; the posted check lets Idle→Loaded or a port disable
    // complete once the last buffer is gone.
    port.mDef.bPopulated = OMX_FALSE;
    post({Message::kCheckTransitions});
    return OMX_ErrorNone;
  }
  // The header is not among this port's buffers.
  return OMX_ErrorBadParameter;
}

OMX_ERRORTYPE SimpleSoftOMXComponent::emptyThisBuffer(OMX_BUFFERHEADERTYPE *buffer) {
  if (buffer == nullptr) return OMX_ErrorBadParameter;
  // cmd is unused for buffer messages; the header is checked later, on the message thread.
  post({Message::kEmptyThisBuffer, OMX_CommandStateSet, 0, buffer});
  return OMX_ErrorNone;
}

OMX_ERRORTYPE SimpleSoftOMXComponent::fillThisBuffer(OMX_BUFFERHEADERTYPE *buffer) {
  if (buffer == nullptr) return OMX_ErrorBadParameter;
  post({Message::kFillThisBuffer, OMX_CommandStateSet, 0, buffer});
  return OMX_ErrorNone;
}

// One thread handles messages in posting order; notify_one suffices because only that thread waits
// on mMessageCond.
void SimpleSoftOMXComponent::post(const Message &msg) {
  {
    std::lock_guard<std::mutex> lock(mMessageLock);
    mMessages.push_back(msg);
  }
  mMessageCond.notify_one();
}

void SimpleSoftOMXComponent::threadLoop() {
  for (;;) {
    Message msg;
    {
      std::unique_lock<std::mutex> lock(mMessageLock);
      // The predicate guards against spurious wakeups and also wakes the loop for mQuit.
      mMessageCond.wait(lock, [this] { return mQuit || !mMessages.empty(); });
      if (mQuit) return;
      msg = mMessages.front();
      mMessages.pop_front();
    }
    // mMessageLock is released before mLock is taken; post() runs under mLock in useBuffer and
    // freeBuffer, so the locks are always taken mLock first and cannot deadlock.
    std::lock_guard<std::mutex> lock(mLock);
    handle(msg);
  }
}

void SimpleSoftOMXComponent::handle(const Message &msg) {
  switch (msg.kind) {
    case Message::kSendCommand:
      if (msg.cmd == OMX_CommandStateSet) {
        onChangeState(static_cast<OMX_STATETYPE>(msg.param));
      } else if (msg.cmd == OMX_CommandFlush) {
        onPortFlush(msg.param, true);
      } else {
        // The remaining commands are PortDisable and PortEnable.
        onPortEnable(msg.param, msg.cmd == OMX_CommandPortEnable);
      }
      break;
    case Message::kEmptyThisBuffer:
    case Message::kFillThisBuffer: {
      // The header may have been freed meanwhile: find it among our buffers before touching it.
      bool input = msg.kind == Message::kEmptyThisBuffer;
      for (OMX_U32 i = 0; i < mPorts.size(); ++i) {
        // emptyThisBuffer headers are searched only on input ports and fillThisBuffer headers only
        // on output ports.
        if ((mPorts[i].mDef.eDir == OMX_DirInput) != input) continue;
        for (BufferInfo &info : mPorts[i].mBuffers) {
          if (info.mHeader == msg.header) {
            onBufferArrived(i, msg.header);
            return;
          }
        }
      }
      ALOGE("buffer %p is not one of this component's %s buffers", static_cast<void *>(msg.header),
            input ? "input" : "output");
      break;
    }
    case Message::kCheckTransitions:
      checkTransitionsComplete();
      break;
  }
}

// Called only after handle found header on this port, so info ends up non-null.
void SimpleSoftOMXComponent::onBufferArrived(OMX_U32 portIndex, OMX_BUFFERHEADERTYPE *header) {
  PortInfo &port = mPorts[portIndex];
  BufferInfo *info = nullptr;
  for (BufferInfo &candidate : port.mBuffers)
    if (candidate.mHeader == header) info = &candidate;
  // A buffer the component already holds is refused, so the queue never contains it twice.
  if (info->mOwnedByUs) {
    ALOGE("buffer %p queued twice on port %lu", static_cast<void *>(header), portIndex);
    return;
  }
  // Kept only when the port is enabled and not being disabled, the state is Idle or Executing, and
  // the component is not heading to Loaded.
  bool accepting = port.mDef.bEnabled && port.mTransition != PortInfo::DISABLING &&
                   (mState == OMX_StateIdle || mState == OMX_StateExecuting) &&
                   mTargetState != OMX_StateLoaded;
  if (!accepting) {
    // Not ours to keep in this state: give it straight back.
    if (port.mDef.eDir == OMX_DirInput) {
      notifyEmptyBufferDone(header);
    } else {
      header->nFilledLen = 0;
      notifyFillBufferDone(header);
    }
    return;
  }
  info->mOwnedByUs = true;
  port.mQueue.push_back(info);
  // Work starts only in a settled Executing state; otherwise the buffer waits in the queue until
  // checkTransitionsComplete calls onQueueFilled.
  if (mState == OMX_StateExecuting && mTargetState == OMX_StateExecuting) onQueueFilled(portIndex);
}

void SimpleSoftOMXComponent::onChangeState(OMX_STATETYPE state) {
  // Only one state transition may be pending at a time.
  if (mState != mTargetState) {
    notify(OMX_EventError, OMX_ErrorIncorrectStateTransition, 0, nullptr);
    return;
  }
  if (state == mState) {
    notify(OMX_EventError, OMX_ErrorSameState, 0, nullptr);
    return;
  }
  // Allowed: Loaded→Idle, Idle→Loaded, Idle→Executing and Executing→Idle.
  bool allowed = (mState == OMX_StateLoaded && state == OMX_StateIdle) ||
                 (mState == OMX_StateIdle && (state == OMX_StateLoaded || state == OMX_StateExecuting)) ||
                 (mState == OMX_StateExecuting && state == OMX_StateIdle);
  if (!allowed) {
    notify(OMX_EventError, OMX_ErrorIncorrectStateTransition, 0, nullptr);
    return;
  }
  mTargetState = state;
  if (mState == OMX_StateExecuting && state == OMX_StateIdle) {
    // Leaving Executing hands every queued buffer back, with no flush-complete events.
    for (OMX_U32 i = 0; i < mPorts.size(); ++i) onPortFlush(i, false);
  }
  // Idle→Executing and Executing→Idle complete right here; Loaded→Idle waits until the enabled
  // ports are populated, and Idle→Loaded until every buffer is freed.
  checkTransitionsComplete();
}

void SimpleSoftOMXComponent::onPortEnable(OMX_U32 portIndex, bool enable) {
  // sendCommand already marked the port, so only completion remains to be checked.
  if (enable) {  // marked when the command was sent
    checkTransitionsComplete();
    return;
  }
  if (portIndex == OMX_ALL) {
    // With OMX_ALL each port is disabled on its own, so a port already disabled gets its own error
    // event while the others go on.
    for (OMX_U32 i = 0; i < mPorts.size(); ++i) onPortEnable(i, false);
    return;
  }
  PortInfo &port = mPorts[portIndex];
  if (port.mTransition != PortInfo::NONE || !port.mDef.bEnabled) {
    notify(OMX_EventError, OMX_ErrorIncorrectStateOperation, portIndex, nullptr);
    return;
  }
  port.mDef.bEnabled = OMX_FALSE;
  // The disable completes once the client has freed every buffer of the port.
  port.mTransition = PortInfo::DISABLING;
  returnBuffers(portIndex);
  checkTransitionsComplete();
}

void SimpleSoftOMXComponent::onPortFlush(OMX_U32 portIndex, bool sendFlushComplete) {
  if (portIndex == OMX_ALL) {
    for (OMX_U32 i = 0; i < mPorts.size(); ++i) onPortFlush(i, sendFlushComplete);
    return;
  }
  returnBuffers(portIndex);
  onPortFlushCompleted(portIndex);
  // With OMX_ALL and two ports, two CmdComplete events are sent, for ports 0 and 1.
  if (sendFlushComplete) notify(OMX_EventCmdComplete, OMX_CommandFlush, portIndex, nullptr);
}

// Hands back every buffer the component holds, with output buffers emptied; the queue only holds
// such buffers, so clearing it first loses nothing.
void SimpleSoftOMXComponent::returnBuffers(OMX_U32 portIndex) {
  PortInfo &port = mPorts[portIndex];
  port.mQueue.clear();
  for (BufferInfo &info : port.mBuffers) {
    if (!info.mOwnedByUs) continue;
    info.mOwnedByUs = false;
    if (port.mDef.eDir == OMX_DirInput) {
      notifyEmptyBufferDone(info.mHeader);
    } else {
      info.mHeader->nFilledLen = 0;
      info.mHeader->nOffset = 0;
      info.mHeader->nFlags = 0;
      notifyFillBufferDone(info.mHeader);
    }
  }
}

// Called after each event that can finish a pending transition; with nothing pending it changes
// nothing.
void SimpleSoftOMXComponent::checkTransitionsComplete() {
  if (mState != mTargetState) {
    bool done = true;
    // Loaded→Idle needs every enabled port fully populated; disabled ports do not count.
    if (mState == OMX_StateLoaded && mTargetState == OMX_StateIdle) {
      for (const PortInfo &port : mPorts)
        if (port.mDef.bEnabled && !port.mDef.bPopulated) done = false;
    } else if (mState == OMX_StateIdle && mTargetState == OMX_StateLoaded) {
      for (const PortInfo &port : mPorts)
        if (!port.mBuffers.empty()) done = false;
    }
    if (done) {
      // onReset runs while mState is still Idle.
      if (mState == OMX_StateIdle && mTargetState == OMX_StateLoaded) onReset();
      mState = mTargetState;
      // The event's data is the new state.
      notify(OMX_EventCmdComplete, OMX_CommandStateSet, mState, nullptr);
      // Buffers queued while in Idle start to be processed on entering Executing.
      if (mState == OMX_StateExecuting) {
        for (OMX_U32 i = 0; i < mPorts.size(); ++i)
          if (!mPorts[i].mQueue.empty()) onQueueFilled(i);
      }
    }
  }

  for (OMX_U32 i = 0; i < mPorts.size(); ++i) {
    PortInfo &port = mPorts[i];
    bool loaded = mState == OMX_StateLoaded && mTargetState == OMX_StateLoaded;
    if (port.mTransition == PortInfo::DISABLING && port.mBuffers.empty()) {
      port.mTransition = PortInfo::NONE;
      onPortEnableCompleted(i, false);
      notify(OMX_EventCmdComplete, OMX_CommandPortDisable, i, nullptr);
    } else if (port.mTransition == PortInfo::ENABLING && (loaded || port.mDef.bPopulated)) {
      port.mTransition = PortInfo::NONE;
      onPortEnableCompleted(i, true);
      notify(OMX_EventCmdComplete, OMX_CommandPortEnable, i, nullptr);
      if (mState == OMX_StateExecuting && !port.mQueue.empty()) onQueueFilled(i);
    }
  }
}

}  // namespace android
