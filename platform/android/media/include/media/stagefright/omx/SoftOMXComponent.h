// Base of the framework's software OpenMAX IL components: owns the component handle whose
// entry points forward to the virtual operations below, and delivers the client callbacks.
#pragma once

#include <OMX_Component.h>
#include <OMX_Core.h>

#include <atomic>
#include <cstdint>

#include <media/stagefright/foundation/AString.h>

namespace android {

// Copying is deleted because the owned handle points back at this object through
// pComponentPrivate.
class SoftOMXComponent {
 public:
  SoftOMXComponent(const char *name, const OMX_CALLBACKTYPE *callbacks, OMX_PTR appData,
                   OMX_COMPONENTTYPE **component);
  SoftOMXComponent(const SoftOMXComponent &) = delete;
  SoftOMXComponent &operator=(const SoftOMXComponent &) = delete;

  // The default reports success; a subclass overrides it to report a failed construction.
  virtual OMX_ERRORTYPE initCheck() const { return OMX_ErrorNone; }
  // Called once before the last reference goes; stops whatever still runs on the component.
  virtual void prepareForDestruction() {}

  // Returns the name given at construction, or an empty string if that was null.
  const char *name() const { return mName.c_str(); }
  // The handle stays owned by this object and is deleted with it.
  OMX_COMPONENTTYPE *handle() const { return mComponent; }

  // Reference counting: a new component has no references; the owner takes one and the
  // release of the last one destroys it.
  void incStrong() { mRefs.fetch_add(1, std::memory_order_relaxed); }
  // fetch_sub returns the count before the decrement, so only the release that takes it from 1 to
  // 0 destroys the object; acq_rel makes earlier writes by other holders visible before the
  // deletion.
  void decStrong() {
    if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      prepareForDestruction();
      delete this;
    }
  }

 protected:
  // Protected, so outside code destroys a component only through decStrong.
  virtual ~SoftOMXComponent();

  // Deliver to the client's callbacks with the handle and appData; a callback left null is
  // skipped.
  void notify(OMX_EVENTTYPE event, OMX_U32 data1, OMX_U32 data2, OMX_PTR data);
  void notifyEmptyBufferDone(OMX_BUFFERHEADERTYPE *header);
  void notifyFillBufferDone(OMX_BUFFERHEADERTYPE *header);

  // Reached from the handle's entry points through the static wrappers; each default returns
  // OMX_ErrorUndefined.
  virtual OMX_ERRORTYPE sendCommand(OMX_COMMANDTYPE cmd, OMX_U32 param, OMX_PTR data);
  virtual OMX_ERRORTYPE getParameter(OMX_INDEXTYPE index, OMX_PTR params);
  virtual OMX_ERRORTYPE setParameter(OMX_INDEXTYPE index, const OMX_PTR params);
  virtual OMX_ERRORTYPE getConfig(OMX_INDEXTYPE index, OMX_PTR params);
  virtual OMX_ERRORTYPE setConfig(OMX_INDEXTYPE index, const OMX_PTR params);
  virtual OMX_ERRORTYPE getExtensionIndex(const char *name, OMX_INDEXTYPE *index);
  virtual OMX_ERRORTYPE useBuffer(OMX_BUFFERHEADERTYPE **buffer, OMX_U32 portIndex,
                                  OMX_PTR appPrivate, OMX_U32 size, OMX_U8 *ptr);
  virtual OMX_ERRORTYPE allocateBuffer(OMX_BUFFERHEADERTYPE **buffer, OMX_U32 portIndex,
                                       OMX_PTR appPrivate, OMX_U32 size);
  virtual OMX_ERRORTYPE freeBuffer(OMX_U32 portIndex, OMX_BUFFERHEADERTYPE *buffer);
  virtual OMX_ERRORTYPE emptyThisBuffer(OMX_BUFFERHEADERTYPE *buffer);
  virtual OMX_ERRORTYPE fillThisBuffer(OMX_BUFFERHEADERTYPE *buffer);
  virtual OMX_ERRORTYPE getState(OMX_STATETYPE *state);

 private:
  static SoftOMXComponent *self(OMX_HANDLETYPE component);
  static OMX_ERRORTYPE SendCommandWrapper(OMX_HANDLETYPE, OMX_COMMANDTYPE, OMX_U32, OMX_PTR);
  static OMX_ERRORTYPE GetParameterWrapper(OMX_HANDLETYPE, OMX_INDEXTYPE, OMX_PTR);
  static OMX_ERRORTYPE SetParameterWrapper(OMX_HANDLETYPE, OMX_INDEXTYPE, OMX_PTR);
  static OMX_ERRORTYPE GetConfigWrapper(OMX_HANDLETYPE, OMX_INDEXTYPE, OMX_PTR);
  static OMX_ERRORTYPE SetConfigWrapper(OMX_HANDLETYPE, OMX_INDEXTYPE, OMX_PTR);
  static OMX_ERRORTYPE GetExtensionIndexWrapper(OMX_HANDLETYPE, OMX_STRING, OMX_INDEXTYPE *);
  static OMX_ERRORTYPE UseBufferWrapper(OMX_HANDLETYPE, OMX_BUFFERHEADERTYPE **, OMX_U32,
                                        OMX_PTR, OMX_U32, OMX_U8 *);
  static OMX_ERRORTYPE AllocateBufferWrapper(OMX_HANDLETYPE, OMX_BUFFERHEADERTYPE **, OMX_U32,
                                             OMX_PTR, OMX_U32);
  static OMX_ERRORTYPE FreeBufferWrapper(OMX_HANDLETYPE, OMX_U32, OMX_BUFFERHEADERTYPE *);
  static OMX_ERRORTYPE EmptyThisBufferWrapper(OMX_HANDLETYPE, OMX_BUFFERHEADERTYPE *);
  static OMX_ERRORTYPE FillThisBufferWrapper(OMX_HANDLETYPE, OMX_BUFFERHEADERTYPE *);
  static OMX_ERRORTYPE GetStateWrapper(OMX_HANDLETYPE, OMX_STATETYPE *);

  AString mName;
  OMX_CALLBACKTYPE mCallbacks;
  OMX_COMPONENTTYPE *mComponent;
  // Starts at zero, so a new component lives until one incStrong is matched by a decStrong.
  std::atomic<int32_t> mRefs{0};
};

}  // namespace android
