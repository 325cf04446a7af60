// FBThread: runs the overlay manager's trigger (the image copies) off the compositor's thread.
#pragma once

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Thread.h>
#include <utils/Timers.h>

namespace ZelOverlay {
class Manager;
}

namespace android {

class FBThread : public Thread {
public:
    // Works on `manager`; null means the process-wide manager (created here if needed).
    explicit FBThread(ZelOverlay::Manager* manager = nullptr);
    ~FBThread() override;

    // Asks for one trigger run (a semaphore post).
    void trigger();
    // Ends the loop and waits for the thread; safe to call more than once.
    void stop();
    // Trigger runs completed so far.
    int runs();
    // Waits until every posted trigger has run; false when `timeout` passed first.
    bool waitIdle(nsecs_t timeout);

private:
    void onFirstRef() override;
    status_t readyToRun() override;
    bool threadLoop() override;

    ZelOverlay::Manager& mManager;
    Mutex mSemLock;        // the semaphore: a count and its condition
    Condition mSemCondition;
    int mSemCount = 0;
    int mPosted = 0;       // guarded by mSemLock, like mCompleted
    int mCompleted = 0;
    Condition mIdleCondition;
    Mutex mLock;           // held around each trigger run
    int mRuns = 0;
};

}  // namespace android
