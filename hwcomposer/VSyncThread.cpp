// VSyncThread: hardware or software vsync events for the compositor.
#include "VSyncThread.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include "ComposerSupport.h"
#include "OverlayManager.h"

namespace android {

namespace {
// Every idle wait in threadLoop is capped at this length, so an exit request that arrives without
// a broadcast is still seen within about 100 ms.
constexpr nsecs_t kIdleWaitNs = 100000000;       // idle waits wake this often to see an exit request
constexpr nsecs_t kDefaultPeriodNs = 16666666;   // used until the display thread reports one
}

VSyncThread::VSyncThread(ZelOverlay::Manager* manager) : Thread(false), mManager(manager) {}

// The display thread is stopped before the last reference here is dropped, and then the vsync
// descriptor is closed.
VSyncThread::~VSyncThread() {
    if (mDisplayThread != nullptr) mDisplayThread->stop();
    mDisplayThread.clear();
    if (mVSyncFd >= 0) zelfb::closeDevice(mVSyncFd);
}

// The loop starts as soon as the first strong reference is taken, at priority -9.
void VSyncThread::onFirstRef() {
    run("VSyncThreadHWC", -9);
}

status_t VSyncThread::readyToRun() {
    HWC_LOGI("[%s]", __PRETTY_FUNCTION__);
    return 0;
}

// If the open fails, any earlier descriptor is kept. The display thread is created only once, so
// later calls only reopen the device. The result is the display thread's, and the period and the
// hardware-vsync-off property are taken only when that result is non-zero.
int VSyncThread::initDev() {
    int fd = zelfb::openDevice("/dev/zelfb_vsync", O_RDONLY);
    if (fd < 0) HWC_LOGE("Failed to open vsync device (%s)", strerror(errno));

    Mutex::Autolock _l(mLock);
    if (fd >= 0) {
        if (mVSyncFd >= 0) zelfb::closeDevice(mVSyncFd);
        mVSyncFd = fd;
    }
    if (mDisplayThread != nullptr) return 0;

    ZelOverlay::Manager& manager = mManager ? *mManager : ZelOverlay::Manager::getInstance();
    mDisplayThread = new DisplayThread(manager);
    nsecs_t period = 0;
    int result = mDisplayThread->initDev(&period);
    if (result) {
        mPeriod.store(period);
        mHwVSyncOff = hwc::propertyInt("ro.sf.hwvsync.disable", 0) != 0;
        HWC_LOGW("HW VSync State(%d)", mHwVSyncOff ? 0 : 1);
    }
    // The display thread starts with vsync as it is now (off until eventControl): a producer that
    // starves before vsync is enabled must be able to force a flip.
    mDisplayThread->setVSyncEnabled(mEnabled);
    return result;
}

void VSyncThread::setEnabled(bool enabled) {
    Mutex::Autolock _l(mLock);
    mEnabled = enabled;
    mCondition.broadcast();
    if (mDisplayThread != nullptr) mDisplayThread->setVSyncEnabled(enabled);
}

void VSyncThread::setProperty() {
    int fps = hwc::propertyInt("debug.sf.sw_vsync_fps", 0);
    if (fps > 0) {
        // For example, 50 fps gives 1e9 / 50 = 20,000,000 ns.
        nsecs_t period = static_cast<nsecs_t>(1000000000.0 / fps);
        mPeriod.store(period);
        HWC_LOGD("[%s] set sw vsync fps(%d), period(%d)", __PRETTY_FUNCTION__, fps, static_cast<int>(period));
    }
}

void VSyncThread::setProcs(const hwc_procs_t* procs) {
    Mutex::Autolock _l(mLock);
    mProcs = procs;
}

sp<DisplayThread> VSyncThread::getDisplayThread() {
    Mutex::Autolock _l(mLock);
    return mDisplayThread;
}

// The broadcast wakes the waits in threadLoop and sleepUntil so they see the exit request at once.
// The join comes before the display thread is stopped, so no trigger() reaches it afterwards.
void VSyncThread::stop() {
    requestExit();
    {
        Mutex::Autolock _l(mLock);
        mCondition.broadcast();
    }
    join();
    sp<DisplayThread> display = getDisplayThread();
    if (display != nullptr) display->stop();
}

nsecs_t VSyncThread::nextOnGrid(nsecs_t now, nsecs_t next, nsecs_t period) {
    // A late `next` moves forward to the next point on its grid. For example, with now = 100, next
    // = 70 and period = 16: 30 % 16 = 14, giving 100 + 2 = 102. A `next` that is not before `now`
    // is returned unchanged. The period must be non-zero, which the caller ensures.
    if (next < now) next = now + (period - ((now - next) % period));
    return next;
}

bool VSyncThread::sleepUntil(nsecs_t when) {
    Mutex::Autolock _l(mLock);
    // The clock is read again after each wake, because a broadcast from setEnabled or stop can end
    // the wait early.
    for (nsecs_t now = systemTime(SYSTEM_TIME_MONOTONIC); now < when; now = systemTime(SYSTEM_TIME_MONOTONIC)) {
        if (exitPending()) return false;
        mCondition.waitRelative(mLock, when - now);
    }
    return true;
}

bool VSyncThread::threadLoop() {
    int fd;
    bool hwOff;
    {
        // The descriptor and the hardware-off flag are copied under the lock so that the blocking
        // device wait runs without holding it.
        Mutex::Autolock _l(mLock);
        while (!mEnabled) {
            if (exitPending()) return false;
            mCondition.waitRelative(mLock, kIdleWaitNs);
        }
        fd = mVSyncFd;
        hwOff = mHwVSyncOff;
    }

    nsecs_t timestamp = 0;
    bool hardware = !hwOff && fd > 0 && zelfb::ioctlDevice(fd, ZELFB_VSYNC_WAIT, uintptr_t(0)) >= 0;
    if (hardware) {
        timestamp = systemTime(SYSTEM_TIME_MONOTONIC);
    } else {
        // Software vsync, also used for a cycle in which the device's wait failed.
        nsecs_t period = mPeriod.load();
        if (period <= 0) period = kDefaultPeriodNs;
        nsecs_t next;
        {
            Mutex::Autolock _l(mLock);
            next = nextOnGrid(systemTime(SYSTEM_TIME_MONOTONIC), mNextFakeVSync, period);
            // The grid moves on by one period. When the loop runs late, nextOnGrid skips the ticks
            // it missed.
            mNextFakeVSync = next + period;
        }
        if (!sleepUntil(next)) return false;
        timestamp = next;
    }

    const hwc_procs_t* procs;
    sp<DisplayThread> display;
    {
        // The callback and the display thread are copied under the lock and called outside it, so
        // a callback that calls setEnabled does not block on mLock.
        Mutex::Autolock _l(mLock);
        procs = mProcs;
        display = mDisplayThread;
    }
    if (procs != nullptr && procs->vsync != nullptr) procs->vsync(procs, 0, timestamp);
    if (display != nullptr) display->trigger();
    return true;
}

}  // namespace android
