// The component machinery driven through the OpenMAX handle: states, buffers, flushes and
// port enable/disable, with a pass-through component that copies input to output.
#include <gtest/gtest.h>

#include <media/stagefright/omx/SimpleSoftOMXComponent.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using android::SimpleSoftOMXComponent;

// Size every port asks for; the error test shows AllocateBuffer refusing a request one byte
// smaller than this with OMX_ErrorBadParameter.
constexpr OMX_U32 kBufferSize = 64;
// Used as both the minimum and the actual count on each port, so the tests allocate exactly this
// many per port before idle completes.
constexpr OMX_U32 kBuffers = 2;

// onQueueFilled treats port 0 as input and port 1 as output, matching the order of the two addPort
// calls below; each hook call is recorded as a string that the tests compare in order.
class PassThrough : public SimpleSoftOMXComponent {
 public:
  // One definition is reused for both addPort calls; only eDir changes between them, so both ports
  // share the count, size and audio domain.
  PassThrough(const OMX_CALLBACKTYPE *callbacks, OMX_PTR appData, OMX_COMPONENTTYPE **component)
      : SimpleSoftOMXComponent("test.passthrough", callbacks, appData, component) {
    OMX_PARAM_PORTDEFINITIONTYPE def{};
    def.nSize = sizeof(def);
    def.nBufferCountMin = def.nBufferCountActual = kBuffers;
    def.nBufferSize = kBufferSize;
    def.bEnabled = OMX_TRUE;
    def.eDomain = OMX_PortDomainAudio;
    def.eDir = OMX_DirInput;
    addPort(def);
    def.eDir = OMX_DirOutput;
    addPort(def);
  }

  // Returns a snapshot taken under the lock, because the hooks append from the component's message
  // thread while the test thread reads.
  std::vector<std::string> hooks() {
    std::lock_guard<std::mutex> lock(mHookLock);
    return mHooks;
  }

 protected:
  // Pairs the heads of the two queues one for one until either runs dry, so an input with no
  // output waiting stays queued. For example, two inputs and one output give one copy and leave
  // one input for a later output or a flush.
  void onQueueFilled(OMX_U32) override {
    auto &in = getPortQueue(0);
    auto &out = getPortQueue(1);
    while (!in.empty() && !out.empty()) {
      BufferInfo *i = in.front(), *o = out.front();
      in.pop_front();
      out.pop_front();
      // Copies from the input's offset to the start of the output: nOffset 4 and nFilledLen 6 take
      // input bytes 4 to 9 into output bytes 0 to 5.
      std::memcpy(o->mHeader->pBuffer, i->mHeader->pBuffer + i->mHeader->nOffset, i->mHeader->nFilledLen);
      o->mHeader->nOffset = 0;
      o->mHeader->nFilledLen = i->mHeader->nFilledLen;
      // Both buffers are marked as no longer queued on the component before the done callbacks
      // hand them back to the client.
      i->mOwnedByUs = o->mOwnedByUs = false;
      notifyEmptyBufferDone(i->mHeader);
      notifyFillBufferDone(o->mHeader);
    }
  }
  void onPortFlushCompleted(OMX_U32 port) override { hook("flush " + std::to_string(port)); }
  void onPortEnableCompleted(OMX_U32 port, bool enabled) override {
    hook((enabled ? "enable " : "disable ") + std::to_string(port));
  }
  void onReset() override { hook("reset"); }

 private:
  void hook(const std::string &what) {
    std::lock_guard<std::mutex> lock(mHookLock);
    mHooks.push_back(what);
  }
  std::mutex mHookLock;
  std::vector<std::string> mHooks;
};

// One EventHandler call as recorded; equality compares all three fields so std::find can match an
// expected completion or error.
struct Event {
  OMX_EVENTTYPE event;
  OMX_U32 data1, data2;
  bool operator==(const Event &o) const { return event == o.event && data1 == o.data1 && data2 == o.data2; }
};

class Machinery : public ::testing::Test {
 protected:
  void SetUp() override {
    // Captureless lambdas convert to the C callback pointers; the appData given at construction
    // (this fixture) comes back as self.
    callbacks.EventHandler = [](OMX_HANDLETYPE, OMX_PTR self, OMX_EVENTTYPE e, OMX_U32 d1, OMX_U32 d2, OMX_PTR) {
      static_cast<Machinery *>(self)->record([&](Machinery *m) { m->events.push_back({e, d1, d2}); });
      return OMX_ErrorNone;
    };
    callbacks.EmptyBufferDone = [](OMX_HANDLETYPE, OMX_PTR self, OMX_BUFFERHEADERTYPE *h) {
      static_cast<Machinery *>(self)->record([&](Machinery *m) { m->emptied.push_back(h); });
      return OMX_ErrorNone;
    };
    callbacks.FillBufferDone = [](OMX_HANDLETYPE, OMX_PTR self, OMX_BUFFERHEADERTYPE *h) {
      // The filled length is captured at callback time, so later reuse of the same header does not
      // change what the test reads.
      static_cast<Machinery *>(self)->record([&](Machinery *m) { m->filled.push_back({h, h->nFilledLen}); });
      return OMX_ErrorNone;
    };
    // The constructor stores the new handle through &handle and keeps this fixture as the
    // application data passed back in every callback.
    component = new PassThrough(&callbacks, this, &handle);
    // Takes the only reference; TearDown's decStrong drops it, which runs prepareForDestruction
    // and deletes the component.
    component->incStrong();
  }
  void TearDown() override { component->decStrong(); }

  // Runs the update under the mutex and notifies after releasing it, so a woken waiter can take
  // the lock at once.
  template <class F>
  void record(F f) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      f(this);
    }
    cond.notify_all();
  }

  // Waits at most ten seconds and returns false on timeout; the predicate runs with the mutex
  // held, so it may read the recorded vectors directly.
  template <class P>
  bool waitFor(P predicate) {
    std::unique_lock<std::mutex> lock(mutex);
    return cond.wait_for(lock, std::chrono::seconds(10), [&] { return predicate(); });
  }
  // Matches an event anywhere in the list, including ones recorded before the call, until sync
  // clears the list.
  bool waitEvent(Event e) {
    return waitFor([&] { return std::find(events.begin(), events.end(), e) != events.end(); });
  }
  bool sawEvent(Event e) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::find(events.begin(), events.end(), e) != events.end();
  }
  OMX_STATETYPE state() {
    OMX_STATETYPE s = OMX_StateInvalid;
    handle->GetState(handle, &s);
    return s;
  }
  OMX_ERRORTYPE command(OMX_COMMANDTYPE c, OMX_U32 param) { return handle->SendCommand(handle, c, param, nullptr); }
  // A flush is handled in order with everything sent before it: once it completes, so have they.
  bool sync() {
    EXPECT_EQ(OMX_ErrorNone, command(OMX_CommandFlush, 0));
    bool done = waitEvent({OMX_EventCmdComplete, OMX_CommandFlush, 0});
    std::lock_guard<std::mutex> lock(mutex);
    // Clearing after the flush completion stops later waitEvent calls from matching events of
    // earlier steps.
    events.clear();
    return done;
  }
  // A failing ASSERT_EQ here returns only from this helper, not from the calling test; buffers
  // allocated so far stay recorded.
  void allocate(OMX_U32 port, OMX_U32 count) {
    for (OMX_U32 i = 0; i < count; ++i) {
      OMX_BUFFERHEADERTYPE *h = nullptr;
      ASSERT_EQ(OMX_ErrorNone, handle->AllocateBuffer(handle, &h, port, nullptr, kBufferSize));
      buffers[port].push_back(h);
    }
  }
  void freeAll(OMX_U32 port) {
    for (OMX_BUFFERHEADERTYPE *h : buffers[port]) ASSERT_EQ(OMX_ErrorNone, handle->FreeBuffer(handle, port, h));
    buffers[port].clear();
  }
  // Buffers are allocated after the Idle command and before waiting, because idle completes only
  // once every port holds its full count.
  void toExecuting() {
    ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandStateSet, OMX_StateIdle));
    allocate(0, kBuffers);
    allocate(1, kBuffers);
    ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandStateSet, OMX_StateIdle}));
    ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandStateSet, OMX_StateExecuting));
    ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandStateSet, OMX_StateExecuting}));
  }

  OMX_CALLBACKTYPE callbacks{};
  OMX_COMPONENTTYPE *handle = nullptr;
  PassThrough *component = nullptr;
  // Headers indexed by port, in allocation order, so freeAll gives back exactly what allocate
  // obtained.
  std::vector<OMX_BUFFERHEADERTYPE *> buffers[2];

  std::mutex mutex;
  std::condition_variable cond;
  std::vector<Event> events;
  std::vector<OMX_BUFFERHEADERTYPE *> emptied;
  std::vector<std::pair<OMX_BUFFERHEADERTYPE *, OMX_U32>> filled;
};

// With one output buffer short, a sync proves idle has not completed; only the last allocation
// completes it, and likewise loaded waits for the last free. Each sync flushes port 0 once, which
// gives the two "flush 0" hooks before "reset".
TEST_F(Machinery, IdleWaitsForEveryBufferAndLoadedForTheirRelease) {
  ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandStateSet, OMX_StateIdle));
  allocate(0, kBuffers);
  allocate(1, kBuffers - 1);
  ASSERT_TRUE(sync());
  EXPECT_EQ(OMX_StateLoaded, state());
  allocate(1, 1);
  ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandStateSet, OMX_StateIdle}));
  EXPECT_EQ(OMX_StateIdle, state());

  ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandStateSet, OMX_StateLoaded));
  freeAll(0);
  ASSERT_TRUE(sync());
  EXPECT_EQ(OMX_StateIdle, state());
  freeAll(1);
  ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandStateSet, OMX_StateLoaded}));
  EXPECT_EQ(std::vector<std::string>({"flush 0", "flush 0", "reset"}), component->hooks());
}

// A bad transition or a repeated state is reported later as an error event, while a bad port, an
// unknown state value, an undersized buffer or a null header fails at once with a return code.
TEST_F(Machinery, WrongTransitionsAreReportedAsErrors) {
  ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandStateSet, OMX_StateExecuting));
  EXPECT_TRUE(waitEvent({OMX_EventError, static_cast<OMX_U32>(OMX_ErrorIncorrectStateTransition), 0}));
  ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandStateSet, OMX_StateLoaded));
  EXPECT_TRUE(waitEvent({OMX_EventError, static_cast<OMX_U32>(OMX_ErrorSameState), 0}));
  EXPECT_EQ(OMX_StateLoaded, state());
  EXPECT_EQ(OMX_ErrorBadPortIndex, command(OMX_CommandFlush, 2));
  EXPECT_EQ(OMX_ErrorBadParameter, command(OMX_CommandStateSet, 12345));

  OMX_BUFFERHEADERTYPE *h = nullptr;
  EXPECT_EQ(OMX_ErrorBadParameter, handle->AllocateBuffer(handle, &h, 0, nullptr, kBufferSize - 1));
  EXPECT_EQ(OMX_ErrorBadPortIndex, handle->AllocateBuffer(handle, &h, 2, nullptr, kBufferSize));
  EXPECT_EQ(OMX_ErrorBadParameter, handle->EmptyThisBuffer(handle, nullptr));
}

// The input carries six bytes at offset 4 and must reach the output at offset 0 with filled length
// 6.
TEST_F(Machinery, BuffersFlowWhileExecutingAndComeBackOnFlush) {
  toExecuting();
  OMX_BUFFERHEADERTYPE *in = buffers[0][0];
  std::memcpy(in->pBuffer + 4, "abcdef", 6);
  in->nOffset = 4;
  in->nFilledLen = 6;
  ASSERT_EQ(OMX_ErrorNone, handle->EmptyThisBuffer(handle, in));
  ASSERT_EQ(OMX_ErrorNone, handle->FillThisBuffer(handle, buffers[1][0]));
  ASSERT_TRUE(waitFor([&] { return filled.size() == 1 && emptied.size() == 1; }));
  EXPECT_EQ(0, std::memcmp(buffers[1][0]->pBuffer, "abcdef", 6));
  EXPECT_EQ(6u, filled[0].second);

  // An input without an output to go to stays with the component until the flush.
  ASSERT_EQ(OMX_ErrorNone, handle->EmptyThisBuffer(handle, buffers[0][1]));
  // OMX_ALL flushes both ports and gives one completion event per port; the unmatched input comes
  // back through EmptyBufferDone.
  ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandFlush, OMX_ALL));
  ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandFlush, 0}));
  ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandFlush, 1}));
  EXPECT_EQ(2u, emptied.size());
  EXPECT_EQ(buffers[0][1], emptied.back());
  EXPECT_EQ(std::vector<std::string>({"flush 0", "flush 1"}), component->hooks());
}

// Disabling a port returns its queued output with filled length 0, but the disable completes only
// once the client frees every buffer; enabling completes only after the full count is allocated
// again.
TEST_F(Machinery, DisabledPortGivesBackItsBuffersAndEnablingWaitsForNewOnes) {
  toExecuting();
  ASSERT_EQ(OMX_ErrorNone, handle->FillThisBuffer(handle, buffers[1][0]));
  ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandPortDisable, 1));
  ASSERT_TRUE(waitFor([&] { return filled.size() == 1; }));
  EXPECT_EQ(0u, filled[0].second);
  ASSERT_TRUE(sync());
  // The sync has gone through, so the missing completion shows the disable still waits for the
  // buffers to be freed.
  EXPECT_FALSE(sawEvent({OMX_EventCmdComplete, OMX_CommandPortDisable, 1}));
  freeAll(1);
  ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandPortDisable, 1}));

  ASSERT_EQ(OMX_ErrorNone, command(OMX_CommandPortEnable, 1));
  allocate(1, kBuffers);
  ASSERT_TRUE(waitEvent({OMX_EventCmdComplete, OMX_CommandPortEnable, 1}));
  EXPECT_EQ(std::vector<std::string>({"flush 0", "disable 1", "enable 1"}), component->hooks());
}

}  // namespace
