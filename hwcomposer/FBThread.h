// FBThread: runs the overlay manager's trigger (the image copies) off the compositor's thread.
#pragma once

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Thread.h>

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

private:
    void onFirstRef() override;
    status_t readyToRun() override;
    bool threadLoop() override;

    ZelOverlay::Manager& mManager;
    Mutex mSemLock;        // the semaphore: a count and its condition
    Condition mSemCondition;
    int mSemCount = 0;
    Mutex mLock;           // held around each trigger run
    int mRuns = 0;
};

}  // namespace android
