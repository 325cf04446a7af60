// Base of the software OpenMAX IL components: the component handle and the client callbacks.
#include <media/stagefright/omx/SoftOMXComponent.h>

namespace android {

// Callbacks are copied into the object, and a null table gives all-null entries, so every notify
// call then does nothing. The handle is allocated here and deleted by the destructor.
SoftOMXComponent::SoftOMXComponent(const char *name, const OMX_CALLBACKTYPE *callbacks,
                                   OMX_PTR appData, OMX_COMPONENTTYPE **component)
    : mName(name), mCallbacks(callbacks ? *callbacks : OMX_CALLBACKTYPE{}), mComponent(new OMX_COMPONENTTYPE{}) {
  mComponent->nSize = sizeof(*mComponent);
  mComponent->nVersion.s.nVersionMajor = 1;
  mComponent->nVersion.s.nVersionMinor = 0;
  mComponent->nVersion.s.nRevision = 0;
  mComponent->nVersion.s.nStep = 0;
  // self() recovers this object from a handle through this field, so the static entry points reach
  // the right instance.
  mComponent->pComponentPrivate = this;
  // Given back as the appData argument of every client callback.
  mComponent->pApplicationPrivate = appData;
  // Each entry point is a static wrapper forwarding to a virtual, so a subclass override is
  // reached through the C function table.
  mComponent->SendCommand = SendCommandWrapper;
  mComponent->GetParameter = GetParameterWrapper;
  mComponent->SetParameter = SetParameterWrapper;
  mComponent->GetConfig = GetConfigWrapper;
  mComponent->SetConfig = SetConfigWrapper;
  mComponent->GetExtensionIndex = GetExtensionIndexWrapper;
  mComponent->GetState = GetStateWrapper;
  mComponent->UseBuffer = UseBufferWrapper;
  mComponent->AllocateBuffer = AllocateBufferWrapper;
  mComponent->FreeBuffer = FreeBufferWrapper;
  mComponent->EmptyThisBuffer = EmptyThisBufferWrapper;
  mComponent->FillThisBuffer = FillThisBufferWrapper;
  // A null out-pointer is allowed; the handle stays reachable through handle().
  if (component != nullptr) *component = mComponent;
}

// Deletes the handle this object owns, so any client pointer to it is no longer valid afterwards.
SoftOMXComponent::~SoftOMXComponent() { delete mComponent; }

// Only valid for handles built by this class, whose pComponentPrivate was set to the object in the
// constructor.
SoftOMXComponent *SoftOMXComponent::self(OMX_HANDLETYPE component) {
  return static_cast<SoftOMXComponent *>(static_cast<OMX_COMPONENTTYPE *>(component)->pComponentPrivate);
}

// Each notify helper checks its callback for null first and passes the owned handle and the stored
// appData.
void SoftOMXComponent::notify(OMX_EVENTTYPE event, OMX_U32 data1, OMX_U32 data2, OMX_PTR data) {
  if (mCallbacks.EventHandler != nullptr)
    mCallbacks.EventHandler(mComponent, mComponent->pApplicationPrivate, event, data1, data2, data);
}

void SoftOMXComponent::notifyEmptyBufferDone(OMX_BUFFERHEADERTYPE *header) {
  if (mCallbacks.EmptyBufferDone != nullptr)
    mCallbacks.EmptyBufferDone(mComponent, mComponent->pApplicationPrivate, header);
}

void SoftOMXComponent::notifyFillBufferDone(OMX_BUFFERHEADERTYPE *header) {
  if (mCallbacks.FillBufferDone != nullptr)
    mCallbacks.FillBufferDone(mComponent, mComponent->pApplicationPrivate, header);
}

// A plain component supports nothing; subclasses override what they implement.
OMX_ERRORTYPE SoftOMXComponent::sendCommand(OMX_COMMANDTYPE, OMX_U32, OMX_PTR) { return OMX_ErrorUndefined; }
// Like sendCommand, these defaults report OMX_ErrorUndefined and leave any out argument untouched.
OMX_ERRORTYPE SoftOMXComponent::getParameter(OMX_INDEXTYPE, OMX_PTR) { return OMX_ErrorUndefined; }
OMX_ERRORTYPE SoftOMXComponent::setParameter(OMX_INDEXTYPE, const OMX_PTR) { return OMX_ErrorUndefined; }
OMX_ERRORTYPE SoftOMXComponent::getConfig(OMX_INDEXTYPE, OMX_PTR) { return OMX_ErrorUndefined; }
OMX_ERRORTYPE SoftOMXComponent::setConfig(OMX_INDEXTYPE, const OMX_PTR) { return OMX_ErrorUndefined; }
OMX_ERRORTYPE SoftOMXComponent::getExtensionIndex(const char *, OMX_INDEXTYPE *) { return OMX_ErrorUndefined; }
OMX_ERRORTYPE SoftOMXComponent::useBuffer(OMX_BUFFERHEADERTYPE **, OMX_U32, OMX_PTR, OMX_U32, OMX_U8 *) {
  return OMX_ErrorUndefined;
}
OMX_ERRORTYPE SoftOMXComponent::allocateBuffer(OMX_BUFFERHEADERTYPE **, OMX_U32, OMX_PTR, OMX_U32) {
  return OMX_ErrorUndefined;
}
OMX_ERRORTYPE SoftOMXComponent::freeBuffer(OMX_U32, OMX_BUFFERHEADERTYPE *) { return OMX_ErrorUndefined; }
OMX_ERRORTYPE SoftOMXComponent::emptyThisBuffer(OMX_BUFFERHEADERTYPE *) { return OMX_ErrorUndefined; }
OMX_ERRORTYPE SoftOMXComponent::fillThisBuffer(OMX_BUFFERHEADERTYPE *) { return OMX_ErrorUndefined; }
// The state out-value is not written here, so a caller sees whatever it stored before the call.
OMX_ERRORTYPE SoftOMXComponent::getState(OMX_STATETYPE *) { return OMX_ErrorUndefined; }

// Each wrapper resolves the object from the handle and calls the matching virtual with the
// arguments in the same order, returning its result unchanged.
OMX_ERRORTYPE SoftOMXComponent::SendCommandWrapper(OMX_HANDLETYPE c, OMX_COMMANDTYPE cmd, OMX_U32 param,
                                                   OMX_PTR data) {
  return self(c)->sendCommand(cmd, param, data);
}
OMX_ERRORTYPE SoftOMXComponent::GetParameterWrapper(OMX_HANDLETYPE c, OMX_INDEXTYPE index, OMX_PTR params) {
  return self(c)->getParameter(index, params);
}
// const OMX_PTR is a constant pointer to mutable data, so the params pointer passes to the virtual
// without a cast.
OMX_ERRORTYPE SoftOMXComponent::SetParameterWrapper(OMX_HANDLETYPE c, OMX_INDEXTYPE index, OMX_PTR params) {
  return self(c)->setParameter(index, params);
}
OMX_ERRORTYPE SoftOMXComponent::GetConfigWrapper(OMX_HANDLETYPE c, OMX_INDEXTYPE index, OMX_PTR params) {
  return self(c)->getConfig(index, params);
}
OMX_ERRORTYPE SoftOMXComponent::SetConfigWrapper(OMX_HANDLETYPE c, OMX_INDEXTYPE index, OMX_PTR params) {
  return self(c)->setConfig(index, params);
}
// The OMX_STRING name converts implicitly to the const char pointer the virtual takes.
OMX_ERRORTYPE SoftOMXComponent::GetExtensionIndexWrapper(OMX_HANDLETYPE c, OMX_STRING name,
                                                         OMX_INDEXTYPE *index) {
  return self(c)->getExtensionIndex(name, index);
}
OMX_ERRORTYPE SoftOMXComponent::UseBufferWrapper(OMX_HANDLETYPE c, OMX_BUFFERHEADERTYPE **buffer,
                                                 OMX_U32 portIndex, OMX_PTR appPrivate, OMX_U32 size,
                                                 OMX_U8 *ptr) {
  return self(c)->useBuffer(buffer, portIndex, appPrivate, size, ptr);
}
OMX_ERRORTYPE SoftOMXComponent::AllocateBufferWrapper(OMX_HANDLETYPE c, OMX_BUFFERHEADERTYPE **buffer,
                                                      OMX_U32 portIndex, OMX_PTR appPrivate, OMX_U32 size) {
  return self(c)->allocateBuffer(buffer, portIndex, appPrivate, size);
}
OMX_ERRORTYPE SoftOMXComponent::FreeBufferWrapper(OMX_HANDLETYPE c, OMX_U32 portIndex,
                                                  OMX_BUFFERHEADERTYPE *buffer) {
  return self(c)->freeBuffer(portIndex, buffer);
}
OMX_ERRORTYPE SoftOMXComponent::EmptyThisBufferWrapper(OMX_HANDLETYPE c, OMX_BUFFERHEADERTYPE *buffer) {
  return self(c)->emptyThisBuffer(buffer);
}
OMX_ERRORTYPE SoftOMXComponent::FillThisBufferWrapper(OMX_HANDLETYPE c, OMX_BUFFERHEADERTYPE *buffer) {
  return self(c)->fillThisBuffer(buffer);
}
OMX_ERRORTYPE SoftOMXComponent::GetStateWrapper(OMX_HANDLETYPE c, OMX_STATETYPE *state) {
  return self(c)->getState(state);
}

}  // namespace android
