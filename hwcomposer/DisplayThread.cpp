// DisplayThread and its buffer-queue listener.
#define ATRACE_TAG ATRACE_TAG_GRAPHICS

#include "DisplayThread.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include <utils/Trace.h>

#include "ComposerSupport.h"
#include "OverlayManager.h"

namespace android {

namespace {
constexpr nsecs_t kFlipLeadNs = 3000000;       // flip this long before the next vsync
constexpr nsecs_t kIdleWaitNs = 100000000;     // idle waits wake this often to see an exit request
}

DisplayThread::DisplayThread(ZelOverlay::Manager& manager) : Thread(false), mManager(manager) {}

DisplayThread::~DisplayThread() {
    if (mFbFd >= 0) zelfb::closeDevice(mFbFd);
}

// Starts the thread when the first strong reference is taken, then registers a listener. The
// listener holds only a weak reference, so the manager's listener does not keep this thread alive.
void DisplayThread::onFirstRef() {
    run("DisplayThread", -9);
    sp<DisplayBufferQueue::ConsumerListener> listener = new DisplayThreadListener(wp<DisplayThread>(this));
    mManager.setConsumerListener(listener);
}

status_t DisplayThread::readyToRun() {
    HWC_LOGI("[%s]", __PRETTY_FUNCTION__);
    return 0;
}

int DisplayThread::initDev(nsecs_t* period) {
    int fd = zelfb::openDevice("/dev/graphics/fb0", O_RDONLY);
    if (fd < 0) {
        HWC_LOGE("Failed to open fb device (%s)", strerror(errno));
        // On failure, the previous descriptor and period stay as they were.
        return 0;
    }
    unsigned int fps = 0;
    float refreshRate = 0;
    if (zelfb::ioctlDevice(fd, ZELFB_GETFPS, &fps) < 0) {
        HWC_LOGW("Failed to call ZELFB_GETFPS (%s)", strerror(errno));
    } else {
        // The driver reports the rate in hundredths: fps 6000 gives 60.0 Hz and a period of 1e9 /
        // 60 = 16666666 ns. A failed request or a zero rate falls back to 60 Hz.
        refreshRate = fps / 100.0f;
        HWC_LOGW("Get FPS: %f", refreshRate);
    }
    if (!(refreshRate > 0)) {
        HWC_LOGE("refreshRate is %f, force to 60", refreshRate);
        refreshRate = 60;
    }
    nsecs_t p = static_cast<nsecs_t>(1000000000.0 / refreshRate);
    {
        // Replaces any descriptor from an earlier call under mLock, because threadLoop reads mFbFd
        // under the same lock.
        Mutex::Autolock _l(mLock);
        if (mFbFd >= 0) zelfb::closeDevice(mFbFd);
        mFbFd = fd;
    }
    mPeriod.store(p);
    if (period) *period = p;
    return 1;
}

void DisplayThread::setVSyncEnabled(bool enabled) {
    Mutex::Autolock _l(mLock);
    mVSyncEnabled = enabled;
}

void DisplayThread::trigger() {
    Mutex::Autolock _l(mLock);
    mPending = true;
    mCondition.signal();
}

void DisplayThread::forceTrigger() {
    Mutex::Autolock _l(mLock);
    HWC_LOGI("[%s] (%d)", __PRETTY_FUNCTION__, !mVSyncEnabled);
    if (!mVSyncEnabled) {
        mPending = true;
        mCondition.signal();
    }
}

bool DisplayThread::isTriggerPending() {
    Mutex::Autolock _l(mLock);
    return mPending;
}

void DisplayThread::stop() {
    requestExit();
    {
        Mutex::Autolock _l(mLock);
        // Broadcasts under the lock so that a waiting loop notices the exit request at once
        // instead of after up to 100 ms.
        mCondition.broadcast();
    }
    join();
}

bool DisplayThread::threadLoop() {
    int fd;
    {
        Mutex::Autolock _l(mLock);
        // Waits for a trigger, waking every 100 ms to check for an exit request. The flag is
        // cleared and the descriptor copied before the lock is dropped.
        while (!mPending) {
            if (exitPending()) return false;
            mCondition.waitRelative(mLock, kIdleWaitNs);
        }
        mPending = false;
        fd = mFbFd;
    }

    nsecs_t period = mPeriod.load();
    // With a 16666666 ns period, the flip happens about 13.67 ms after the wake-up.
    nsecs_t target = systemTime(SYSTEM_TIME_MONOTONIC) + period - kFlipLeadNs;
    {
        Mutex::Autolock _l(mLock);
        // The loop re-reads the clock after each wait, so a trigger() arriving in this window only
        // shortens one wait. Its mPending stays set for the next round, while stop()'s broadcast
        // ends the wait through exitPending.
        for (nsecs_t now = systemTime(SYSTEM_TIME_MONOTONIC); now < target;
             now = systemTime(SYSTEM_TIME_MONOTONIC)) {
            if (exitPending()) return false;
            mCondition.waitRelative(mLock, target - now);
        }
    }

    // The overlay output is triggered only when the manager reports a flip by returning 1.
    if (mManager.flip() == 1) {
        ATRACE_NAME("TRIG_OVERLAY_OUT");
        if (zelfb::ioctlDevice(fd, ZELFB_TRIG_OVERLAY_OUT, uintptr_t(0)) < 0) {
            HWC_LOGE("[VSync] Fail to call ZELFB_TRIG_OVERLAY_OUT (%s)", strerror(errno));
        }
    }
    return true;
}

void DisplayThreadListener::onBuffersStarved() {
    // Promotion fails once the thread is gone, and then the starvation notice is dropped.
    sp<DisplayThread> thread = mThread.promote();
    if (thread != nullptr) thread->forceTrigger();
}

}  // namespace android
