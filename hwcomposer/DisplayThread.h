// DisplayThread: wakes at each vsync (or when forced), waits until 3 ms before the next one and
// flips the oldest queued overlay node group, then triggers the overlay output.
#pragma once

#include <atomic>

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Thread.h>
#include <utils/Timers.h>

#include "DisplayBufferQueue.h"

namespace ZelOverlay {
class Manager;
}

namespace android {

class DisplayThread : public Thread {
public:
    explicit DisplayThread(ZelOverlay::Manager& manager);
    ~DisplayThread() override;

    // Opens the framebuffer and works out the vsync period from its refresh rate; 1 on success
    // (the period is also written to *period), 0 when the framebuffer cannot be opened.
    int initDev(nsecs_t* period);
    void setVSyncEnabled(bool enabled);
    // Wakes the thread for one flip.
    void trigger();
    // Wakes the thread only while vsync is off, so that a starving producer is not left waiting
    // for vsync events that do not come.
    void forceTrigger();
    // Ends the loop and waits for the thread; safe to call more than once.
    void stop();

    nsecs_t getPeriod() const { return mPeriod.load(); }
    // A wake-up that the loop has not taken yet.
    bool isTriggerPending();

private:
    void onFirstRef() override;
    status_t readyToRun() override;
    bool threadLoop() override;

    ZelOverlay::Manager& mManager;
    Mutex mLock;
    Condition mCondition;
    std::atomic<nsecs_t> mPeriod{0};
    bool mVSyncEnabled = true;
    bool mPending = false;
    int mFbFd = -1;
};

// Wakes the display thread when a buffer queue's producer starves.
class DisplayThreadListener : public DisplayBufferQueue::ConsumerListener {
public:
    explicit DisplayThreadListener(const wp<DisplayThread>& thread) : mThread(thread) {}
    void onBuffersStarved() override;

private:
    wp<DisplayThread> mThread;
};

}  // namespace android
