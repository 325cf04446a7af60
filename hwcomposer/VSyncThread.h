// VSyncThread: vsync events for the compositor, from the display driver's vsync device or from a
// software timer on the period grid; each event also wakes the display thread.
#pragma once

#include <atomic>

#include <hardware/hwcomposer.h>
#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Thread.h>
#include <utils/Timers.h>

#include "DisplayThread.h"

namespace ZelOverlay {
class Manager;
}

namespace android {

class VSyncThread : public Thread {
public:
    // The display thread it creates works on `manager`; null means the process-wide manager.
    explicit VSyncThread(ZelOverlay::Manager* manager = nullptr);
    ~VSyncThread() override;

    // Opens the vsync device and creates the display thread; non-zero when the period is known.
    int initDev();
    void setEnabled(bool enabled);
    // Re-reads "debug.sf.sw_vsync_fps" (frames per second of the software vsync).
    void setProperty();
    void setProcs(const hwc_procs_t* procs);
    nsecs_t getPeriod() const { return mPeriod.load(); }
    sp<DisplayThread> getDisplayThread();
    // Ends the loop and the display thread's, and waits for both; safe to call more than once.
    void stop();

    // The first vsync time on the grid of `next` (period apart) that is not before `now`.
    static nsecs_t nextOnGrid(nsecs_t now, nsecs_t next, nsecs_t period);

private:
    void onFirstRef() override;
    status_t readyToRun() override;
    bool threadLoop() override;
    // Waits until `when` on the monotonic clock; false when the thread is asked to exit first.
    bool sleepUntil(nsecs_t when);

    ZelOverlay::Manager* mManager;
    Mutex mLock;
    Condition mCondition;
    bool mEnabled = false;
    bool mHwVSyncOff = false;
    nsecs_t mNextFakeVSync = 0;
    std::atomic<nsecs_t> mPeriod{0};
    const hwc_procs_t* mProcs = nullptr;
    int mVSyncFd = -1;
    sp<DisplayThread> mDisplayThread;
};

}  // namespace android
