// android::Thread: a reference-counted thread object over pthreads.
//
// run() starts the thread, which calls readyToRun() once and then threadLoop() again and again
// while it returns true and no exit was requested. Between two calls the thread holds only a weak
// reference to itself, so dropping every other strong reference ends the loop (the object is then
// destroyed on its own thread). To stop a thread from outside: requestExit(), wake whatever
// threadLoop() waits on, then join() (or requestExitAndWait()); both return once the thread has
// finished, which makes it safe to unload the code it ran.
#pragma once
#include <pthread.h>
#include <sys/types.h>

#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/ThreadDefs.h>

namespace android {

class Thread : virtual public RefBase {
public:
    explicit Thread(bool canCallJava = true);
    virtual ~Thread();

    // Starts the thread; INVALID_OPERATION when it is already running, UNKNOWN_ERROR when it
    // cannot be created. The name (at most 15 characters are kept) and the nice value are applied
    // to the new thread; a priority the process may not take is ignored.
    virtual status_t run(const char* name = nullptr, int32_t priority = PRIORITY_DEFAULT,
                         size_t stack = 0);
    // Asks the loop to end after the current threadLoop().
    virtual void requestExit();
    virtual status_t readyToRun();
    // requestExit() then join(); WOULD_BLOCK when called from the thread itself.
    status_t requestExitAndWait();
    // Waits until the thread has finished; WOULD_BLOCK when called from the thread itself.
    status_t join();
    bool isRunning() const;
    pid_t getTid() const;

protected:
    bool exitPending() const;

private:
    virtual bool threadLoop() = 0;
    static void* threadEntry(void* arg);

    Thread& operator=(const Thread&) = delete;

    mutable Mutex mLock;
    Condition mThreadExitedCondition;
    pthread_t mThread;
    bool mHaveThread;       // a pthread exists and was neither joined nor detached
    bool mRunning;
    bool mExitPending;
    pid_t mTid;
    int32_t mPriority;
    char mName[16];
    sp<Thread> mHoldSelf;   // keeps the object alive until the new thread has taken its reference
};

}  // namespace android
