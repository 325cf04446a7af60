// Software OpenMAX IL component with the standard machinery: ports and their buffers, the
// state machine, flushes and port enable/disable, run on a message thread of its own.
// A subclass adds its ports, answers its parameters and consumes the port queues in
// onQueueFilled; every hook below runs on the message thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <media/stagefright/omx/SoftOMXComponent.h>

namespace android {

class SimpleSoftOMXComponent : public SoftOMXComponent {
 public:
  SimpleSoftOMXComponent(const char *name, const OMX_CALLBACKTYPE *callbacks, OMX_PTR appData,
                         OMX_COMPONENTTYPE **component);

  // Stops the message thread; no hook runs after this returns.
  void prepareForDestruction() override;

 protected:
  struct BufferInfo {
    OMX_BUFFERHEADERTYPE *mHeader = nullptr;
    bool mOwnedByUs = false;  // queued on the component, not yet given back to the client
    bool mOwnsData = false;   // data came from allocateBuffer
  };

  struct PortInfo {
    enum Transition { NONE, DISABLING, ENABLING };
    OMX_PARAM_PORTDEFINITIONTYPE mDef{};
    std::list<BufferInfo> mBuffers;  // a list keeps BufferInfo addresses stable
    std::list<BufferInfo *> mQueue;
    Transition mTransition = NONE;
  };

  ~SimpleSoftOMXComponent() override;

  void addPort(const OMX_PARAM_PORTDEFINITIONTYPE &def);

  // The standard parameters the base owns: the port definition (get, and set of the buffer
  // count and size while the port may change). Anything else is OMX_ErrorUnsupportedIndex.
  virtual OMX_ERRORTYPE internalGetParameter(OMX_INDEXTYPE index, OMX_PTR params);
  virtual OMX_ERRORTYPE internalSetParameter(OMX_INDEXTYPE index, const OMX_PTR params);

  // A buffer arrived on a port while executing; the subclass takes what it can from the queues.
  virtual void onQueueFilled(OMX_U32 portIndex);
  // The port's buffers have all gone back to the client.
  virtual void onPortFlushCompleted(OMX_U32 portIndex);
  virtual void onPortEnableCompleted(OMX_U32 portIndex, bool enabled);
  // The component went from idle to loaded.
  virtual void onReset();

  std::list<BufferInfo *> &getPortQueue(OMX_U32 portIndex);
  OMX_STATETYPE currentState() const { return mState; }

  OMX_ERRORTYPE sendCommand(OMX_COMMANDTYPE cmd, OMX_U32 param, OMX_PTR data) override;
  OMX_ERRORTYPE getParameter(OMX_INDEXTYPE index, OMX_PTR params) override;
  OMX_ERRORTYPE setParameter(OMX_INDEXTYPE index, const OMX_PTR params) override;
  OMX_ERRORTYPE useBuffer(OMX_BUFFERHEADERTYPE **buffer, OMX_U32 portIndex, OMX_PTR appPrivate,
                          OMX_U32 size, OMX_U8 *ptr) override;
  OMX_ERRORTYPE allocateBuffer(OMX_BUFFERHEADERTYPE **buffer, OMX_U32 portIndex,
                               OMX_PTR appPrivate, OMX_U32 size) override;
  OMX_ERRORTYPE freeBuffer(OMX_U32 portIndex, OMX_BUFFERHEADERTYPE *buffer) override;
  OMX_ERRORTYPE emptyThisBuffer(OMX_BUFFERHEADERTYPE *buffer) override;
  OMX_ERRORTYPE fillThisBuffer(OMX_BUFFERHEADERTYPE *buffer) override;
  OMX_ERRORTYPE getState(OMX_STATETYPE *state) override;

 private:
  struct Message {
    enum Kind { kSendCommand, kEmptyThisBuffer, kFillThisBuffer, kCheckTransitions } kind;
    OMX_COMMANDTYPE cmd = OMX_CommandStateSet;
    OMX_U32 param = 0;
    OMX_BUFFERHEADERTYPE *header = nullptr;
  };

  void post(const Message &msg);
  void threadLoop();
  void handle(const Message &msg);
  void onChangeState(OMX_STATETYPE state);
  void onPortEnable(OMX_U32 portIndex, bool enable);
  void onPortFlush(OMX_U32 portIndex, bool sendFlushComplete);
  void onBufferArrived(OMX_U32 portIndex, OMX_BUFFERHEADERTYPE *header);
  void returnBuffers(OMX_U32 portIndex);
  void checkTransitionsComplete();
  static bool validState(OMX_U32 state);

  // Guards the ports and the state; held while any hook runs.
  std::mutex mLock;
  OMX_STATETYPE mState = OMX_StateLoaded;
  OMX_STATETYPE mTargetState = OMX_StateLoaded;
  std::vector<PortInfo> mPorts;

  std::mutex mMessageLock;
  std::condition_variable mMessageCond;
  std::deque<Message> mMessages;
  bool mQuit = false;
  std::thread mThread;
};

}  // namespace android
