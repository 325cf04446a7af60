// FBThread: the overlay trigger on a thread of its own.
#include "FBThread.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <string.h>

#include "ComposerSupport.h"
#include "OverlayManager.h"

namespace android {

namespace {
constexpr nsecs_t kIdleWaitNs = 100000000;  // idle waits wake this often to see an exit request
constexpr int kRRPriority = 0x10000057;
}

FBThread::FBThread(ZelOverlay::Manager* manager)
    : Thread(false), mManager(manager ? *manager : ZelOverlay::Manager::getInstance()) {}

FBThread::~FBThread() = default;

void FBThread::onFirstRef() {
    // The thread starts when the first strong reference is taken, as in `sp<FBThread> fb = new
    // FBThread(...)`.
    run("FBThread", 0);
}

status_t FBThread::readyToRun() {
    HWC_LOGI("[%s]", __PRETTY_FUNCTION__);
    struct sched_param param;
    memset(&param, 0, sizeof(param));
    param.sched_priority = kRRPriority;
    // A failure is only logged. readyToRun still returns 0, so the loop runs at the default
    // policy.
    int err = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    if (err == 0) {
        HWC_LOGI("    set priority to RR: %d", kRRPriority);
    } else {
        HWC_LOGW("    RR priority failed:%s", strerror(err));
    }
    return 0;
}

void FBThread::trigger() {
    Mutex::Autolock _l(mSemLock);
    // mSemCount is what threadLoop consumes, one per run. mPosted is what waitIdle compares with
    // mCompleted. Both change under mSemLock.
    mSemCount++;
    mPosted++;
    mSemCondition.signal();
}

bool FBThread::waitIdle(nsecs_t timeout) {
    nsecs_t deadline = systemTime(SYSTEM_TIME_MONOTONIC) + timeout;
    Mutex::Autolock _l(mSemLock);
    while (mCompleted != mPosted) {
        nsecs_t now = systemTime(SYSTEM_TIME_MONOTONIC);
        // Once the thread has stopped, no further run can complete. The wait returns at once with
        // the current match instead of sitting out the timeout.
        if (now >= deadline || !isRunning()) return mCompleted == mPosted;
        mIdleCondition.waitRelative(mSemLock, deadline - now);
    }
    return true;
}

int FBThread::runs() {
    Mutex::Autolock _l(mLock);
    return mRuns;
}

void FBThread::stop() {
    requestExit();
    {
        Mutex::Autolock _l(mSemLock);
        // The broadcast under the lock wakes a loop blocked in waitRelative, so it sees
        // exitPending without waiting out kIdleWaitNs. join then waits for the thread to end.
        mSemCondition.broadcast();
    }
    join();
}

bool FBThread::threadLoop() {
    {
        Mutex::Autolock _l(mSemLock);
        while (mSemCount == 0) {
            // Exit is checked only while no post is pending.
            if (exitPending()) return false;
            mSemCondition.waitRelative(mSemLock, kIdleWaitNs);
        }
        mSemCount--;
    }
    {
        // mLock covers the trigger and the count, so runs() never reads mRuns while a run is in
        // progress.
        Mutex::Autolock _l(mLock);
        mManager.trigger(false);
        mRuns++;
    }
    Mutex::Autolock _l(mSemLock);
    // Counted after the trigger returns, so a waitIdle that returns true means the run has
    // finished.
    mCompleted++;
    mIdleCondition.broadcast();
    return true;
}

}  // namespace android
