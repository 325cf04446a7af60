// The vsync source, the display thread and the trigger thread against the simulated driver.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <cutils/properties.h>
#include <quill/quill_log.h>
#include <zelfb/SimDriver.h>

#include "ComposerTestSupport.h"
#include "DisplayThread.h"
#include "FBThread.h"
#include "OverlayManager.h"
#include "VSyncThread.h"

using android::DisplayThread;
using android::FBThread;
using android::sp;
using android::VSyncThread;
using hwctest::LayerFactory;
using hwctest::LayerList;
using ZelOverlay::Manager;
using zelfb::SimDriver;

namespace {

// Nanoseconds per frame at 60 Hz: 1,000,000,000 / 60 = 16,666,666.67, truncated. The
// 6000-hundredths driver in SetUp reports this period.
constexpr int64_t kPeriod60 = 16666666;

// Collects the vsync events the thread delivers.
struct VSyncRecorder {
    // Only the vsync hook is set. onVSync gets a pointer to this member and casts it back to the
    // recorder, so the cast relies on procs being the first member.
    hwc_procs_t procs{nullptr, &VSyncRecorder::onVSync};
    std::mutex lock;
    std::condition_variable cond;
    std::vector<int64_t> times;
    int stallAt = -1;  // event index after which the callback holds the vsync thread 40 ms

    // Runs on the vsync thread. The timestamp is recorded and waiters are woken under the lock.
    // The stall happens after the lock is released, so waitFor and snapshot on the test thread are
    // not blocked by it.
    static void onVSync(const hwc_procs_t* procs, int, int64_t timestamp) {
        auto* self = reinterpret_cast<VSyncRecorder*>(const_cast<hwc_procs_t*>(procs));
        int index;
        {
            std::lock_guard<std::mutex> l(self->lock);
            self->times.push_back(timestamp);
            // The index of the event just stored, counted from 0. With stallAt = 3, the fourth
            // event's callback is the one that sleeps.
            index = static_cast<int>(self->times.size()) - 1;
            self->cond.notify_all();
        }
        // A compositor that stalls inside its callback.
        if (index == self->stallAt) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> l(lock);
        // The 10 s limit turns a vsync source that never delivers into a false result. The
        // caller's ASSERT_TRUE then fails instead of the test hanging.
        return cond.wait_for(l, std::chrono::seconds(10), [&] { return times.size() >= count; });
    }
    // Returns a copy taken under the lock, so the caller can walk it while the vsync thread keeps
    // appending.
    std::vector<int64_t> snapshot() {
        std::lock_guard<std::mutex> l(lock);
        return times;
    }
};

class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        property_reset();
        quill::clear();
        resetDriver(6000);
    }
    // Threads go before the manager they work on.
    void TearDown() override {
        // Each thread is stopped, and so joined, before the references are dropped. No loop is
        // still running when the manager goes on the next lines.
        for (auto& t : vsyncThreads) t->stop();
        for (auto& t : displayThreads) t->stop();
        for (auto& t : fbThreads) t->stop();
        vsyncThreads.clear();
        displayThreads.clear();
        fbThreads.clear();
        mManager.reset();
    }
    Manager& makeManager() {
        mManager = std::make_unique<Manager>();
        return *mManager;
    }
    // fpsHundredths is the refresh rate the simulated driver reports, in hundredths of a frame per
    // second (6000 gives 60 fps in the refresh-rate cases). The screen is 160 by 120 with two
    // overlays.
    void resetDriver(uint32_t fpsHundredths) {
        zelfb::SimConfig config;
        config.xres = 160;
        config.yres = 120;
        config.overlayCount = 2;
        config.fpsHundredths = fpsHundredths;
        SimDriver::instance().reset(config);
    }
    sp<VSyncThread> startVSync(Manager& manager) {
        // Kept in vsyncThreads so TearDown stops it even when an assertion ends the test early.
        sp<VSyncThread> t = new VSyncThread(&manager);
        vsyncThreads.push_back(t);
        return t;
    }
    sp<DisplayThread> startDisplay(Manager& manager) {
        // Takes the manager by reference, so the thread must be stopped before mManager is reset.
        sp<DisplayThread> t = new DisplayThread(manager);
        displayThreads.push_back(t);
        return t;
    }
    // Queues one group holding a freshly copied media layer.
    void queueOneGroup(Manager& m, int x) {
        LayerList list(1);
        factory.media(list.layer(0), 1, buffer(), android::Rect(x, 0, x + 40, 40));
        // setup, prepare, setGLStatus(false), then trigger(false): the same order
        // zel_hwc_prepare_basic and zel_hwc_trigger_zelovl use for a frame with no GL layer.
        m.setup(list.get());
        m.prepare(&list.layer(0));
        m.setGLStatus(false);
        m.trigger(false);
    }
    sp<android::GraphicBuffer> buffer() {
        // Made on first use and then shared by every layer the test queues.
        if (mBuffer == nullptr) mBuffer = factory.solidRgba(16, 16, 0xFF00FF00);
        return mBuffer;
    }

    // Outlives the threads that call it (they are stopped in TearDown).
    VSyncRecorder recorder;
    LayerFactory factory;
    sp<android::GraphicBuffer> mBuffer;
    std::unique_ptr<Manager> mManager;
    std::vector<sp<VSyncThread>> vsyncThreads;
    std::vector<sp<DisplayThread>> displayThreads;
    std::vector<sp<FBThread>> fbThreads;
};

TEST(VSyncGrid, NextEventStaysOnThePeriodGrid) {
    struct Case {
        // Arguments for nextOnGrid and the event time it must return.
        int64_t now, next, period, expected;
    };
    const Case cases[] = {
        {100, 150, 50, 150},                                    // not late: the grid time itself
        {150, 150, 50, 150},                                    // exactly on time
        {151, 150, 50, 200},                                    // just late: the next grid point
        {kPeriod60 + 40000000, kPeriod60, kPeriod60, 4 * kPeriod60},  // 40 ms stall: old grid, not stall + period
        {5 * kPeriod60, kPeriod60, kPeriod60, 6 * kPeriod60},   // late by whole periods
        {1000, 0, 16683350, 16683350},                          // first event from a zero start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, VSyncThread::nextOnGrid(c.now, c.next, c.period))
            << "now " << c.now << " next " << c.next << " period " << c.period;
    }
}

TEST_F(ThreadsTest, SoftwareVSyncEventsArePeriodsApartAndKeepTheGridAfterAStall) {
    // Turns off the hardware source, so events come from the software timer. The last check
    // expects no ZELFB_VSYNC_WAIT request.
    property_set("ro.sf.hwvsync.disable", "1");
    Manager& manager = makeManager();
    sp<VSyncThread> vsync = startVSync(manager);
    ASSERT_NE(0, vsync->initDev());
    ASSERT_EQ(kPeriod60, vsync->getPeriod());

    // The callback for event index 3 sleeps 40 ms, which is about 2.4 periods. The next grid point
    // is then 3 periods after event 3, which is what the check at i == 4 expects.
    recorder.stallAt = 3;
    vsync->setProcs(&recorder.procs);
    vsync->setEnabled(true);
    ASSERT_TRUE(recorder.waitFor(8));
    vsync->setEnabled(false);

    std::vector<int64_t> t = recorder.snapshot();
    int exactPeriods = 0;
    for (size_t i = 1; i < t.size(); i++) {
        int64_t d = t[i] - t[i - 1];
        ASSERT_GT(d, 0);
        // Every gap must be a whole number of periods. This holds both for the regular events and
        // for the one after the stall.
        EXPECT_EQ(0, d % kPeriod60) << "event " << i << " is off the grid by " << d % kPeriod60 << " ns";
        if (d == kPeriod60) exactPeriods++;
        if (i == 4) {
            EXPECT_GE(d, 3 * kPeriod60) << "the event after a 40 ms stall";
        }
    }
    // At least one gap of exactly one period shows the timer is not always running late.
    EXPECT_GT(exactPeriods, 0);
    EXPECT_EQ(0u, SimDriver::instance().countRequests(ZELFB_VSYNC_WAIT));
}

struct VSyncSourceCase {
    const char* hwDisable;
    bool devicePresent;
    bool expectDeviceWaits;
};

class VSyncSourceTest : public ThreadsTest, public ::testing::WithParamInterface<VSyncSourceCase> {};

// Cases: {"0", present} uses the device. {"1", present} keeps the software timer. {"0", absent}
// falls back to the timer and logs the open failure exactly once.
TEST_P(VSyncSourceTest, UsesTheDeviceOnlyWhenHardwareVSyncIsOnAndTheDeviceOpens) {
    const VSyncSourceCase& c = GetParam();
    property_set("ro.sf.hwvsync.disable", c.hwDisable);
    SimDriver::instance().setDevicePresent(ZELFB_DEV_VSYNC, c.devicePresent);
    Manager& manager = makeManager();
    sp<VSyncThread> vsync = startVSync(manager);
    ASSERT_NE(0, vsync->initDev());
    vsync->setProcs(&recorder.procs);
    vsync->setEnabled(true);
    // Three events are enough to tell which source produced them. ZELFB_VSYNC_WAIT requests are
    // counted only after the events arrived.
    ASSERT_TRUE(recorder.waitFor(3));
    vsync->setEnabled(false);
    EXPECT_EQ(c.expectDeviceWaits, SimDriver::instance().countRequests(ZELFB_VSYNC_WAIT) > 0);
    EXPECT_EQ(c.devicePresent ? 0u : 1u, quill::count("Failed to open vsync device"));
}

INSTANTIATE_TEST_SUITE_P(Sources, VSyncSourceTest,
                         ::testing::Values(VSyncSourceCase{"0", true, true}, VSyncSourceCase{"1", true, false},
                                           VSyncSourceCase{"0", false, false}));

TEST_F(ThreadsTest, StopEndsBothLoopsWhileEventsFlow) {
    Manager& manager = makeManager();
    sp<VSyncThread> vsync = startVSync(manager);
    ASSERT_NE(0, vsync->initDev());
    vsync->setProcs(&recorder.procs);
    vsync->setEnabled(true);
    ASSERT_TRUE(recorder.waitFor(2));
    // The vsync thread owns a display thread. Stopping the vsync thread must end that loop too,
    // even while events are still being delivered.
    sp<DisplayThread> display = vsync->getDisplayThread();
    ASSERT_NE(nullptr, display.get());
    EXPECT_TRUE(display->isRunning());
    vsync->stop();
    EXPECT_FALSE(vsync->isRunning());
    EXPECT_FALSE(display->isRunning());
}

struct RefreshCase {
    uint32_t fpsHundredths;
    bool failGetFps;
    int64_t expectedPeriod;
    const char* expectedLog;
};

class RefreshRateTest : public ThreadsTest, public ::testing::WithParamInterface<RefreshCase> {};

// initDev returns 1 and writes the period. The period is 1e9 divided by the reported rate,
// truncated: 59.94 fps gives 16,683,350 and 30 fps gives 33,333,333. A failed ZELFB_GETFPS or a
// rate of 0 falls back to the 60 Hz period, each with its own log line.
TEST_P(RefreshRateTest, PeriodComesFromTheDriversRefreshRate) {
    const RefreshCase& c = GetParam();
    resetDriver(c.fpsHundredths);
    if (c.failGetFps) SimDriver::instance().failRequest(ZELFB_GETFPS, EIO);
    Manager& manager = makeManager();
    sp<DisplayThread> display = startDisplay(manager);
    int64_t period = 0;
    ASSERT_EQ(1, display->initDev(&period));
    EXPECT_EQ(c.expectedPeriod, period);
    EXPECT_EQ(c.expectedPeriod, display->getPeriod());
    EXPECT_EQ(1u, quill::count(c.expectedLog));
}

INSTANTIATE_TEST_SUITE_P(Rates, RefreshRateTest,
                         ::testing::Values(RefreshCase{6000, false, 16666666, "Get FPS: 60.000000"},
                                           RefreshCase{5994, false, 16683350, "Get FPS: 59.939999"},
                                           RefreshCase{3000, false, 33333333, "Get FPS: 30.000000"},
                                           RefreshCase{6000, true, 16666666, "Failed to call ZELFB_GETFPS"},
                                           RefreshCase{0, false, 16666666, "refreshRate is 0.000000, force to 60"}));

TEST_F(ThreadsTest, DisplayThreadWithoutFramebufferReportsFailure) {
    Manager& manager = makeManager();
    SimDriver::instance().setDevicePresent(ZELFB_DEV_FB, false);
    sp<DisplayThread> display = startDisplay(manager);
    // Starts at -1 so the test can show a failed initDev leaves the output untouched.
    int64_t period = -1;
    EXPECT_EQ(0, display->initDev(&period));
    EXPECT_EQ(-1, period);
    EXPECT_EQ(1u, quill::count("Failed to open fb device"));
}

TEST_F(ThreadsTest, SoftwareVSyncRateFollowsTheDebugProperty) {
    Manager& manager = makeManager();
    sp<VSyncThread> vsync = startVSync(manager);
    ASSERT_NE(0, vsync->initDev());
    // "0" leaves the 60 Hz period in place. "30" gives 1e9 / 30 = 33,333,333.
    property_set("debug.sf.sw_vsync_fps", "0");
    vsync->setProperty();
    EXPECT_EQ(kPeriod60, vsync->getPeriod());
    property_set("debug.sf.sw_vsync_fps", "30");
    vsync->setProperty();
    EXPECT_EQ(33333333, vsync->getPeriod());
    EXPECT_EQ(1u, quill::count("set sw vsync fps(30), period(33333333)"));
}

TEST_F(ThreadsTest, ForceTriggerWakesTheDisplayThreadOnlyWhileVSyncIsOff) {
    Manager& manager = makeManager();
    sp<DisplayThread> display = startDisplay(manager);
    int64_t period;
    ASSERT_EQ(1, display->initDev(&period));
    queueOneGroup(manager, 0);

    // The number in the log line is the vsync-off state. With vsync on, forceTrigger only logs,
    // and the queued group is not flipped.
    display->forceTrigger();  // vsync is on at construction: only logged
    EXPECT_FALSE(display->isTriggerPending());
    EXPECT_EQ(1u, quill::count("forceTrigger()] (0)"));
    EXPECT_EQ(1u, manager.state().queued.size());

    display->setVSyncEnabled(false);
    display->forceTrigger();
    EXPECT_EQ(1u, quill::count("forceTrigger()] (1)"));
    // Once vsync is off, forceTrigger wakes the display thread. It flips the one queued group with
    // a single ZELFB_SET_VIDEO_LAYERS request and empties the queue.
    ASSERT_TRUE(hwctest::waitUntil([&] { return SimDriver::instance().triggerCount() >= 1; }));
    EXPECT_TRUE(manager.state().queued.empty());
    EXPECT_EQ(1u, SimDriver::instance().countRequests(ZELFB_SET_VIDEO_LAYERS));
}

TEST_F(ThreadsTest, StarvingPrepareWakesTheDisplayThreadThroughTheListener) {
    Manager& manager = makeManager();
    // The listener the manager calls when prepare finds no free group is registered here, before
    // any frame is queued.
    sp<DisplayThread> display = startDisplay(manager);  // registers its listener with the manager
    int64_t period;
    ASSERT_EQ(1, display->initDev(&period));
    display->setVSyncEnabled(false);
    // Vsync is off, so nothing flips these groups. The test expects the next call's prepare to
    // find none free.
    for (int frame = 0; frame < 3; frame++) queueOneGroup(manager, frame * 10);
    // No vsync comes; the fourth frame's prepare finds no group and must not wait for ever.
    queueOneGroup(manager, 40);
    // The prepare logs that it waits and then gets a group after the listener woke the display
    // thread. The trigger count shows that a flip happened.
    EXPECT_GE(quill::count("wait for available node group..."), 1u);
    EXPECT_GE(SimDriver::instance().triggerCount(), 1);
}

TEST_F(ThreadsTest, VSyncDrivesTheDisplayThreadsFlips) {
    property_set("ro.sf.hwvsync.disable", "1");
    Manager& manager = makeManager();
    sp<VSyncThread> vsync = startVSync(manager);
    ASSERT_NE(0, vsync->initDev());
    // No procs are registered. The events still drive the display thread's flips.
    vsync->setEnabled(true);
    queueOneGroup(manager, 0);
    ASSERT_TRUE(hwctest::waitUntil([&] { return SimDriver::instance().triggerCount() >= 1; }));
    EXPECT_TRUE(manager.state().queued.empty());
    std::vector<uint32_t> screen = SimDriver::instance().screen();
    // The screen is 160 pixels wide, so index 10 * 160 + 10 is pixel (10, 10), inside the 40 by 40
    // layer. Only the low 24 bits are compared.
    EXPECT_EQ(0x00FF00u, screen[10 * 160 + 10] & 0xFFFFFF);
}

TEST_F(ThreadsTest, FBThreadRunsTheTriggerOnItsOwnThread) {
    Manager& manager = makeManager();
    sp<FBThread> fb = new FBThread(&manager);
    fbThreads.push_back(fb);
    LayerList list(1);
    factory.media(list.layer(0), 1, buffer(), android::Rect(0, 0, 40, 40));
    manager.setup(list.get());
    manager.prepare(&list.layer(0));
    manager.setGLStatus(false);
    // Posts one run. The manager's trigger(false) then runs on the FBThread rather than here, so
    // the test waits on runs().
    fb->trigger();
    ASSERT_TRUE(hwctest::waitUntil([&] { return fb->runs() == 1; }));
    // After the run, group 0 is queued and no drawing group is open (-1).
    EXPECT_EQ((std::vector<int>{0}), manager.state().queued);
    EXPECT_EQ(-1, manager.state().drawingGroup);
    fb->stop();
    EXPECT_FALSE(fb->isRunning());
}

}  // namespace
