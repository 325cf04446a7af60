// The composer device through its hooks: open and close, query and event control, the per-frame
// flow with its trigger decision, set, and the display configuration checks.
#include "HWComposer.h"

#include <stdio.h>
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/egl_record.h>
#include <cutils/properties.h>
#include <quill/quill_log.h>
#include <surfaceflinger/LayerScreenshot.h>
#include <surfaceflinger/SurfaceFlinger.h>
#include <zelfb/SimDriver.h>

#include "ComposerTestSupport.h"
#include "DisplayConfig.h"
#include "FBThread.h"
#include "ModuleThreads.h"
#include "OverlayManager.h"
#include "VSyncThread.h"

using android::Rect;
using android::SurfaceFlinger;
using hwctest::LayerFactory;
using hwctest::LayerList;
using ZelOverlay::Manager;
using zelfb::SimDriver;

namespace {

// Any two non-null handles pass hwc_set's `dpy && sur` check.
EGLDisplay kDisplay = reinterpret_cast<EGLDisplay>(0x1);
EGLSurface kSurface = reinterpret_cast<EGLSurface>(0x2);

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Threads, the manager and the display configuration left by an earlier test are removed
        // before the driver and the properties are reset.
        hwc::resetModuleState();
        property_reset();
        quill::clear();
        android::eglrecord::reset();
        // Feature and property flags read by display::Config start cleared, so each test switches
        // on only what it uses.
        memset(SurfaceFlinger::mFeatureState, 0, sizeof(SurfaceFlinger::mFeatureState));
        memset(SurfaceFlinger::mPropertiesState, 0, sizeof(SurfaceFlinger::mPropertiesState));
        android::LayerScreenshot::setFrozenByScreenshot(false);
        zelfb::SimConfig config;
        config.xres = 160;
        config.yres = 120;
        config.overlayCount = 2;
        SimDriver::instance().reset(config);
    }
    void TearDown() override {
        // Closes the devices a test left open. Each close stops the module's threads.
        for (hwc_composer_device_t* dev : devices) dev->common.close(&dev->common);
        hwc::resetModuleState();
    }

    hwc_composer_device_t* open() {
        hw_device_t* device = nullptr;
        // Goes through the module record, as a loader would. Only a successful open is recorded
        // for TearDown.
        EXPECT_EQ(0, HMI.methods->open(&HMI, HWC_HARDWARE_COMPOSER, &device));
        auto* dev = reinterpret_cast<hwc_composer_device_t*>(device);
        if (dev) devices.push_back(dev);
        return dev;
    }
    void close(hwc_composer_device_t* dev) {
        // Removed first, so TearDown does not close it a second time.
        devices.erase(std::find(devices.begin(), devices.end(), dev));
        EXPECT_EQ(0, dev->common.close(&dev->common));
    }
    // One frame as the compositor runs it: prepare, then set.
    int frame(hwc_composer_device_t* dev, LayerList& list) {
        EXPECT_EQ(0, dev->prepare(dev, list.get()));
        return dev->set(dev, kDisplay, kSurface, list.get());
    }

    std::vector<hwc_composer_device_t*> devices;
    LayerFactory factory;
};

TEST_F(DeviceTest, ModuleRecordNamesTheComposer) {
    EXPECT_EQ(HARDWARE_MODULE_TAG, HMI.tag);
    EXPECT_EQ(1, HMI.module_api_version);
    // The module record fields, including the open hook zel_hwc_device_open.
    EXPECT_EQ(0x0100, HMI.hal_api_version);
    EXPECT_STREQ("hwcomposer", HMI.id);
    EXPECT_STREQ("KR4410 Hardware Composer HAL", HMI.name);
    EXPECT_EQ(&zel_hwc_device_open, HMI.methods->open);
}

TEST_F(DeviceTest, OpenRefusesAnyOtherNameAndLeavesTheOutParameterAlone) {
    // -22 is -EINVAL. Each name differs from HWC_HARDWARE_COMPOSER. The check comes before any
    // allocation or thread start, so `device` keeps its sentinel and no thread exists.
    for (const char* name : {"", "Composer", "composer0", "gpu0"}) {
        hw_device_t* sentinel = reinterpret_cast<hw_device_t*>(0x1234);
        hw_device_t* device = sentinel;
        EXPECT_EQ(-22, zel_hwc_device_open(&HMI, name, &device)) << name;
        EXPECT_EQ(sentinel, device) << name;
    }
    EXPECT_EQ(nullptr, hwc::moduleState().vsyncThread.get());
    EXPECT_EQ(nullptr, hwc::moduleState().fbThread.get());
}

TEST_F(DeviceTest, OpenStartsTheThreadsAndCloseStopsEveryOne) {
    ASSERT_EQ(0, hwc::moduleThreadCount());
    hwc_composer_device_t* dev = open();
    ASSERT_NE(nullptr, dev);
    EXPECT_EQ(HARDWARE_DEVICE_TAG, dev->common.tag);
    // Version 3 (HWC_DEVICE_API_VERSION_0_3) because this open created the vsync thread.
    EXPECT_EQ(3u, dev->common.version);
    EXPECT_EQ(&HMI, dev->common.module);
    EXPECT_EQ(&zel_hwc_methods, dev->methods);
    for (void* reserved : dev->reserved_proc) EXPECT_EQ(nullptr, reserved);

    hwc::ModuleState state = hwc::moduleState();
    ASSERT_NE(nullptr, state.vsyncThread.get());
    ASSERT_NE(nullptr, state.fbThread.get());
    android::sp<android::DisplayThread> display = state.vsyncThread->getDisplayThread();
    ASSERT_NE(nullptr, display.get());
    EXPECT_TRUE(state.fbThread->isRunning());
    EXPECT_TRUE(state.vsyncThread->isRunning());
    EXPECT_TRUE(display->isRunning());
    // Three threads: the FBThread, the vsync thread and its display thread.
    EXPECT_TRUE(hwctest::waitUntil([] { return hwc::moduleThreadCount() == 3; }));
    EXPECT_EQ(1u, quill::count("Initialized, ptr: 0x"));

    // A second device shares the running threads and reports version 2.
    hwc_composer_device_t* second = open();
    // The threads already exist, so vsyncCreated stays false and the version drops to 2. Each
    // existing thread is logged once.
    EXPECT_EQ(2u, second->common.version);
    EXPECT_EQ(1u, quill::count("VSyncThread already exist"));
    EXPECT_EQ(1u, quill::count("FBThread already exist"));
    EXPECT_EQ(state.vsyncThread.get(), hwc::moduleState().vsyncThread.get());

    // hwc_device_close stops every module thread, not only the closing device's. The first device
    // is left with none.
    close(second);
    EXPECT_FALSE(state.fbThread->isRunning());
    EXPECT_FALSE(state.vsyncThread->isRunning());
    EXPECT_FALSE(display->isRunning());
    EXPECT_EQ(nullptr, hwc::moduleState().vsyncThread.get());
    EXPECT_EQ(nullptr, hwc::moduleState().fbThread.get());
    // A second close finds no threads and still returns 0.
    close(dev);
    EXPECT_EQ(0, hwc::moduleThreadCount());
}

TEST_F(DeviceTest, WithoutAFramebufferThereIsNoVSyncSource) {
    SimDriver::instance().setDevicePresent(ZELFB_DEV_FB, false);
    hwc_composer_device_t* dev = open();
    ASSERT_NE(nullptr, dev);
    // Without the framebuffer the vsync thread's initDev fails. The thread is stopped and dropped,
    // and the device reports version 2.
    EXPECT_EQ(2u, dev->common.version);
    EXPECT_EQ(nullptr, hwc::moduleState().vsyncThread.get());

    int value = 0;
    EXPECT_EQ(0, dev->query(dev, HWC_VSYNC_PERIOD, &value));
    // With no vsync thread, the query answers with kDefaultVSyncPeriodNs, and eventControl accepts
    // the request with nothing to enable.
    EXPECT_EQ(16666667, value);
    EXPECT_EQ(0, dev->methods->eventControl(dev, HWC_EVENT_VSYNC, 1));
}

TEST_F(DeviceTest, QueryAndEventControlAnswerOnlyWhatTheyKnow) {
    // Fields in order: xres, yres, overlayCount, fpsHundredths. At 59.94 fps the period is 1e9 /
    // 59.94 = 16,683,350.
    SimDriver::instance().reset(zelfb::SimConfig{160, 120, 2, 5994});
    hwc_composer_device_t* dev = open();
    int value = -1;
    EXPECT_EQ(0, dev->query(dev, HWC_BACKGROUND_LAYER_SUPPORTED, &value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, dev->query(dev, HWC_VSYNC_PERIOD, &value));
    EXPECT_EQ(16683350, value);
    // 2 is neither query that hwc_query knows, and 1 is not HWC_EVENT_VSYNC, so both give -EINVAL.
    EXPECT_EQ(-22, dev->query(dev, 2, &value));
    EXPECT_EQ(0, dev->methods->eventControl(dev, HWC_EVENT_VSYNC, 0));
    EXPECT_EQ(-22, dev->methods->eventControl(dev, 1, 1));
}

TEST_F(DeviceTest, VSyncCallbacksReachTheRegisteredProcs) {
    struct Procs {
        hwc_procs_t procs;
        std::atomic<int> count{0};
    };
    // The lambda captures nothing, so it converts to the function pointer hwc_procs_t needs. It
    // reaches the count by casting the procs pointer back to its Procs, and only display 0 is
    // counted.
    static Procs recorder{{nullptr, [](const hwc_procs_t* p, int dpy, int64_t) {
                              if (dpy == 0) reinterpret_cast<Procs*>(const_cast<hwc_procs_t*>(p))->count++;
                          }}};
    // The recorder is static, so its count is reset for each run.
    recorder.count = 0;
    hwc_composer_device_t* dev = open();
    dev->registerProcs(dev, &recorder.procs);
    EXPECT_EQ(0, dev->methods->eventControl(dev, HWC_EVENT_VSYNC, 1));
    EXPECT_TRUE(hwctest::waitUntil([&] { return recorder.count >= 3; }));
    close(dev);  // stops the vsync thread: no callback after this
}

TEST_F(DeviceTest, DumpZeroFillsTheBufferAndRereadsTheSoftwareVSyncRate) {
    hwc_composer_device_t* dev = open();
    // Set after open, so only dump can make these values take effect.
    property_set("debug.sf.sw_vsync_fps", "30");
    property_set("debug.sf.line_ovl", "1");
    EXPECT_FALSE(Manager::getInstance().lineOverlay());
    char buffer[64];
    memset(buffer, 'x', sizeof(buffer));
    // hwc_dump zero-fills the whole buffer before the manager's dump. It then calls setProperty,
    // which rereads debug.sf.sw_vsync_fps, so the period becomes 33,333,333.
    dev->dump(dev, buffer, sizeof(buffer));
    for (char c : buffer) ASSERT_EQ(0, c);
    EXPECT_TRUE(Manager::getInstance().lineOverlay());
    int value = 0;
    EXPECT_EQ(0, dev->query(dev, HWC_VSYNC_PERIOD, &value));
    EXPECT_EQ(33333333, value);
}

TEST_F(DeviceTest, ExtensionBit2KeepsEveryLayerOnGLAndSetReadsBackBeforeSwapping) {
    hwc_composer_device_t* dev = open();
    LayerList list(2);
    // HWC_EXT_FLAG_GL_ONLY makes no layer a candidate. Both layers, including the one left at
    // HWC_OVERLAY, are reset to HWC_FRAMEBUFFER, and the manager gets no node.
    list.get()->extFlags = HWC_EXT_FLAG_GL_ONLY;
    factory.media(list.layer(0), 1, factory.solidRgba(16, 16, 0xFF0000FF), Rect(0, 0, 40, 40));
    list.layer(1).compositionType = HWC_OVERLAY;  // stale value from the compositor
    ASSERT_EQ(0, frame(dev, list));
    EXPECT_EQ(HWC_FRAMEBUFFER, list.layer(0).compositionType);
    EXPECT_EQ(HWC_FRAMEBUFFER, list.layer(1).compositionType);
    EXPECT_TRUE(Manager::getInstance().state().nodes.empty());
    std::vector<std::string> calls = android::eglrecord::calls();
    ASSERT_EQ(2u, calls.size());
    // rfind(..., 0) == 0 checks a prefix. The one-pixel read must come before the swap, and these
    // are the only two calls.
    EXPECT_EQ(0u, calls[0].rfind("glReadPixels(0, 0, 1, 1", 0));
    EXPECT_EQ(0u, calls[1].rfind("eglSwapBuffers", 0));
}

TEST_F(DeviceTest, SetSwapsOnlyForAGLFrameWithADisplayAndSurface) {
    hwc_composer_device_t* dev = open();
    LayerList list(1);
    // Trace: no GL flag, so no swap. The flag with a null display, no swap. The flag with both
    // handles, one swap. A null list, a swap whatever the flags. That makes 2 in total, and no
    // read-back because GL_ONLY is never set.
    EXPECT_EQ(0, dev->set(dev, kDisplay, kSurface, list.get()));  // no GL bit: no swap
    EXPECT_EQ(0, android::eglrecord::swapCount());
    list.get()->extFlags = HWC_EXT_FLAG_GL_SWAP;
    EXPECT_EQ(0, dev->set(dev, nullptr, kSurface, list.get()));
    EXPECT_EQ(0, android::eglrecord::swapCount());
    EXPECT_EQ(0, dev->set(dev, kDisplay, kSurface, list.get()));
    EXPECT_EQ(0, dev->set(dev, kDisplay, kSurface, nullptr));  // a null list always swaps
    EXPECT_EQ(2, android::eglrecord::swapCount());
    EXPECT_EQ(0, android::eglrecord::readPixelsCount());
    // display::Config::check logs this for the null list.
    EXPECT_EQ(1u, quill::count("HWC list is NULL"));
}

TEST_F(DeviceTest, TriggerRunsAtOnceThenOnTheFBThreadThenAsAClearAtSet) {
    hwc_composer_device_t* dev = open();  // vsync stays disabled: nothing is flipped here
    LayerList list(2);
    auto buffer = factory.solidRgba(16, 16, 0xFF00FF00);
    // Layer 1 stays a plain layer, so it remains on GL.
    factory.media(list.layer(0), 21, buffer, Rect(0, 0, 40, 40));

    // First overlay frame: the trigger runs on the compositor's thread.
    list.get()->extFlags = HWC_EXT_FLAG_GL_SWAP;
    // Trace: n = 1 and prev_zelovl_num = 0, so zel_hwc_trigger_zelovl runs the trigger on this
    // thread. Group 0 is queued and prev becomes 1.
    ASSERT_EQ(0, frame(dev, list));
    EXPECT_EQ(HWC_OVERLAY, list.layer(0).compositionType);
    EXPECT_EQ(HWC_FRAMEBUFFER, list.layer(1).compositionType);
    EXPECT_EQ((std::vector<int>{0}), Manager::getInstance().state().queued);
    EXPECT_EQ(1, hwc::moduleState().prevZelovlNum);

    // Next overlay frame: posted to the FBThread.
    factory.media(list.layer(0), 21, buffer, Rect(10, 0, 50, 40));
    // n = 1 and prev = 1, so the trigger is posted to the FBThread. The test must wait for that
    // run before group 1 shows in the queue.
    ASSERT_EQ(0, frame(dev, list));
    android::sp<android::FBThread> fb = hwc::moduleState().fbThread;
    ASSERT_TRUE(hwctest::waitUntil([&] { return fb->runs() == 1; }));
    EXPECT_EQ((std::vector<int>{0, 1}), Manager::getInstance().state().queued);

    // The media layer is gone: the overlays come down at set time.
    LayerList glOnly(1);
    glOnly.get()->extFlags = HWC_EXT_FLAG_GL_SWAP;
    EXPECT_EQ(0, dev->prepare(dev, glOnly.get()));
    // n = 0 and prev = 1. Nothing is triggered in prepare; is_fbthread_trig_later is set instead.
    EXPECT_TRUE(hwc::moduleState().fbThreadTrigLater);
    EXPECT_EQ((std::vector<int>{0, 1}), Manager::getInstance().state().queued);
    EXPECT_EQ(0, dev->set(dev, kDisplay, kSurface, glOnly.get()));
    // hwc_set's trigger(true) queues -1 and leaves GL to be forced back on.
    EXPECT_EQ((std::vector<int>{0, 1, -1}), Manager::getInstance().state().queued);
    EXPECT_TRUE(Manager::getInstance().state().forceEnableGLPending);

    // Still no media layer: nothing more to take down.
    EXPECT_EQ(0, frame(dev, glOnly));
    // n = 0 and prev = 0 clears the flag, and nothing is queued.
    EXPECT_FALSE(hwc::moduleState().fbThreadTrigLater);
    EXPECT_EQ(3u, Manager::getInstance().state().queued.size());
}

TEST_F(DeviceTest, FailedSwapReturnsMinusOneAndSkipsTheDeferredClear) {
    hwc_composer_device_t* dev = open();
    LayerList list(1);
    factory.media(list.layer(0), 21, factory.solidRgba(16, 16, 0xFF00FF00), Rect(0, 0, 40, 40));
    ASSERT_EQ(0, frame(dev, list));
    LayerList glOnly(1);
    glOnly.get()->extFlags = HWC_EXT_FLAG_GL_SWAP;
    // The next eglSwapBuffers fails. hwc_set returns -1 before reaching the deferred
    // trigger(true), so no -1 entry is queued.
    android::eglrecord::failSwaps(1);
    EXPECT_EQ(0, dev->prepare(dev, glOnly.get()));
    EXPECT_EQ(-1, dev->set(dev, kDisplay, kSurface, glOnly.get()));
    EXPECT_EQ((std::vector<int>{0}), Manager::getInstance().state().queued);
}

TEST_F(DeviceTest, FramesReachTheScreenInStepWithVSync) {
    // The software source is used, so the frames are flipped on timer events.
    property_set("ro.sf.hwvsync.disable", "1");
    hwc_composer_device_t* dev = open();
    EXPECT_EQ(0, dev->methods->eventControl(dev, HWC_EVENT_VSYNC, 1));
    LayerList list(1);
    auto buffer = factory.solidRgba(16, 16, 0xFF00FF00);
    // Five frames back to back, each moving the layer 10 pixels right.
    for (int i = 0; i < 5; i++) {
        factory.media(list.layer(0), 21, buffer, Rect(i * 10, 20, i * 10 + 40, 60));
        ASSERT_EQ(0, frame(dev, list));
    }
    // The last frame shows the layer at (40, 20)-(80, 60) once its group was flipped.
    ASSERT_TRUE(hwctest::waitUntil([&] { return Manager::getInstance().state().queued.empty(); }));
    ASSERT_TRUE(hwctest::waitUntil([&] {
        std::vector<uint32_t> s = SimDriver::instance().screen();
        // Index y * 160 + x. Pixels (40, 20) and (79, 59) are the first and last pixels of the
        // final rectangle. Pixel (39, 20), just to its left, must be 0, so no earlier frame is
        // left on screen.
        return (s[20 * 160 + 40] & 0xFFFFFF) == 0x00FF00 && (s[59 * 160 + 79] & 0xFFFFFF) == 0x00FF00 &&
               (s[20 * 160 + 39] & 0xFFFFFF) == 0;
    }));
    // Frames sent back to back never outrun the trigger thread: each frame kept its own group.
    EXPECT_EQ(0u, quill::count("Invalid node group"));
    EXPECT_EQ(0u, quill::count("is already in node group"));
}

TEST_F(DeviceTest, FramesKeepFlowingWhileVSyncIsOff) {
    // The compositor never enables vsync: a frame that finds every group queued wakes the display
    // thread through the listener instead of waiting for vsync events that do not come.
    hwc_composer_device_t* dev = open();
    LayerList list(1);
    auto buffer = factory.solidRgba(16, 16, 0xFF00FF00);
    for (int i = 0; i < 8; i++) {
        factory.media(list.layer(0), 21, buffer, Rect(i * 10, 20, i * 10 + 40, 60));
        ASSERT_EQ(0, frame(dev, list));
        // Every frame still goes to an overlay even though vsync never runs.
        EXPECT_EQ(HWC_OVERLAY, list.layer(0).compositionType);
    }
    // Each forceTrigger logged comes while vsync is off. The count of (0) lines shows none was
    // ignored.
    EXPECT_GE(quill::count("forceTrigger()] (1)"), 1u);
    EXPECT_EQ(0u, quill::count("forceTrigger()] (0)"));
    EXPECT_GE(SimDriver::instance().triggerCount(), 1);
}

struct S3DCase {
    uint8_t state;
    uint8_t orientation;
    bool composingOff;
    int expectedMode;
};

class S3DModeTest : public DeviceTest, public ::testing::WithParamInterface<S3DCase> {};

TEST_P(S3DModeTest, ComposingModeFollowsStateAndOrientation) {
    const S3DCase& c = GetParam();
    // S3D is switched on as a feature. PROPERTY_S3D_OFF, when set, forces mode 0.
    SurfaceFlinger::mFeatureState[SurfaceFlinger::FEATURE_S3D] = 1;
    SurfaceFlinger::mPropertiesState[SurfaceFlinger::PROPERTY_S3D_OFF] = c.composingOff ? 1 : 0;
    display::Config config;
    LayerList list(0);
    list.get()->s3dState = c.state;
    list.get()->s3dOrientation = c.orientation;
    config.check(list.get());
    // The mode the driver was last given.
    EXPECT_EQ(c.expectedMode, SimDriver::instance().composing3d());
    EXPECT_EQ(1, android::eglrecord::readPixelsCount());
    // Only orientation 7 with S3D active and not off falls back to mode 1 and logs.
    EXPECT_EQ(c.expectedMode == 1 && c.orientation > 3 ? 1u : 0u, quill::count("unknown s3d orientation (7)"));

    // The same pair again changes nothing.
    SimDriver::instance().clearRequests();
    config.check(list.get());
    EXPECT_EQ(0u, SimDriver::instance().countRequests(ZELFB_SET_COMPOSING3D));
}

// State 1 with orientations 0 to 3 gives modes 1 to 4. Orientation 7 falls back to 1. State 0, or
// composing switched off, gives 0.
INSTANTIATE_TEST_SUITE_P(Modes, S3DModeTest,
                         ::testing::Values(S3DCase{1, 0, false, 1}, S3DCase{1, 1, false, 2}, S3DCase{1, 2, false, 3},
                                           S3DCase{1, 3, false, 4}, S3DCase{1, 7, false, 1},
                                           S3DCase{0, 2, false, 0}, S3DCase{1, 2, true, 0}));

TEST_F(DeviceTest, S3DOrientationChangeAtSetSendsTheNewMode) {
    SurfaceFlinger::mFeatureState[SurfaceFlinger::FEATURE_S3D] = 1;
    hwc_composer_device_t* dev = open();
    LayerList list(1);
    list.get()->s3dState = 1;
    list.get()->s3dOrientation = 1;
    // hwc_set runs display::Config::check, so each frame applies the list's S3D pair.
    ASSERT_EQ(0, frame(dev, list));
    EXPECT_EQ(2, SimDriver::instance().composing3d());
    list.get()->s3dOrientation = 7;
    ASSERT_EQ(0, frame(dev, list));
    EXPECT_EQ(1, SimDriver::instance().composing3d());
    EXPECT_EQ(1u, quill::count("] unknown s3d orientation (7)", QUILL_LEVEL_ERROR));
    // The stage keeps 1 and only the orientation changes from 1 to 7. The mode drops to 1 with one
    // error-level log.
    EXPECT_EQ(1u, quill::count("S3D stage changed, phase(1 -> 1), orient(1 -> 7)"));
}

TEST_F(DeviceTest, ExternalDisplayOrientationWaitsWhileTheScreenIsFrozen) {
    display::Config config;
    LayerList list(0);
    list.get()->extOrientation = 1;
    config.check(list.get());  // no external display: nothing to do
    // -1: no orientation has been sent to the driver yet.
    EXPECT_EQ(-1, SimDriver::instance().orientation());

    SurfaceFlinger::mFeatureState[SurfaceFlinger::FEATURE_HDMI] = 1;
    android::LayerScreenshot::setFrozenByScreenshot(true);
    // With HDMI on but the screen frozen, nothing is sent. The change stays pending, and
    // extOrientation reads 0x80 (128).
    config.check(list.get());
    EXPECT_EQ(-1, SimDriver::instance().orientation());
    EXPECT_EQ(0x80, config.extOrientation());
    EXPECT_EQ(1u, quill::count("TVOut/HDMI change pending"));

    android::LayerScreenshot::setFrozenByScreenshot(false);
    // Once unfrozen, the pending change goes out and the log shows 128 -> 1.
    config.check(list.get());
    EXPECT_EQ(1, SimDriver::instance().orientation());
    EXPECT_EQ(1u, quill::count("TVOut/HDMI change orientation (128 -> 1)"));

    SimDriver::instance().failRequest(ZELFB_SET_ORIENTATION, EINVAL);
    list.get()->extOrientation = 2;
    // The failed request is logged with its strerror text.
    config.check(list.get());
    EXPECT_EQ(1u, quill::count("ZELFB_SET_ORIENTATION failed: Invalid argument", QUILL_LEVEL_ERROR));
    EXPECT_EQ(0, SimDriver::instance().openDescriptorCount());  // every open was closed
}

}  // namespace
