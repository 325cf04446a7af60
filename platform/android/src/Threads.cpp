// android::Thread over pthreads, and the condition variable's timed wait.
#include <utils/Thread.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace android {

Condition::Condition() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&mCond, &attr);
    pthread_condattr_destroy(&attr);
}

status_t Condition::waitRelative(Mutex& mutex, nsecs_t reltime) {
    if (reltime < 0) reltime = 0;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t total = ts.tv_nsec + reltime % 1000000000LL;
    ts.tv_sec += static_cast<time_t>(reltime / 1000000000LL + total / 1000000000LL);
    ts.tv_nsec = static_cast<long>(total % 1000000000LL);
    return -pthread_cond_timedwait(&mCond, &mutex.mMutex, &ts);
}

Thread::Thread(bool)
    : mThread(), mHaveThread(false), mRunning(false), mExitPending(false), mTid(-1),
      mPriority(PRIORITY_DEFAULT), mName{} {}

Thread::~Thread() {
    // Whoever drops the last reference has outlived the loop. On the thread itself the pthread
    // cannot join itself, so it is left to finish detached.
    if (mHaveThread) {
        if (pthread_equal(mThread, pthread_self())) {
            pthread_detach(mThread);
        } else {
            pthread_join(mThread, nullptr);
        }
    }
}

status_t Thread::readyToRun() { return NO_ERROR; }

status_t Thread::run(const char* name, int32_t priority, size_t stack) {
    Mutex::Autolock _l(mLock);
    if (mRunning) return INVALID_OPERATION;
    if (mHaveThread) {
        // An earlier run has finished; collect it before starting again.
        pthread_join(mThread, nullptr);
        mHaveThread = false;
    }
    mExitPending = false;
    mPriority = priority;
    std::memset(mName, 0, sizeof mName);
    if (name) std::strncpy(mName, name, sizeof mName - 1);
    mHoldSelf = this;
    mRunning = true;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stack) pthread_attr_setstacksize(&attr, stack);
    const int err = pthread_create(&mThread, &attr, &Thread::threadEntry, this);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        mRunning = false;
        mHoldSelf.clear();  // not the last reference: the caller holds one
        return UNKNOWN_ERROR;
    }
    mHaveThread = true;
    return NO_ERROR;
}

void* Thread::threadEntry(void* arg) {
    Thread* const self = static_cast<Thread*>(arg);
    sp<Thread> strong;
    {
        Mutex::Autolock _l(self->mLock);
        strong = self->mHoldSelf;
        self->mHoldSelf.clear();
        self->mTid = static_cast<pid_t>(syscall(SYS_gettid));
    }
    wp<Thread> weak(strong);
    if (self->mName[0]) pthread_setname_np(pthread_self(), self->mName);
    if (self->mPriority != PRIORITY_DEFAULT) {
        // Raising the priority needs a privilege the process may not have; it is a wish.
        setpriority(PRIO_PROCESS, static_cast<id_t>(self->mTid), self->mPriority);
    }

    bool first = true;
    do {
        bool result;
        if (first) {
            first = false;
            const status_t ready = self->readyToRun();
            result = ready == NO_ERROR && !self->exitPending();
            if (result) result = self->threadLoop();
        } else {
            result = self->threadLoop();
        }
        {
            Mutex::Autolock _l(self->mLock);
            if (!result || self->mExitPending) {
                self->mExitPending = true;
                self->mRunning = false;
                self->mThreadExitedCondition.broadcast();
                break;
            }
        }
        // Hold only the weak reference between two rounds, so the object can die when every
        // other strong reference is gone.
        strong.clear();
        strong = weak.promote();
    } while (strong != nullptr);

    if (strong == nullptr) {
        // The object was destroyed between two rounds (on this thread, which detached itself).
        return nullptr;
    }
    strong.clear();  // may destroy the object here, after which nothing of it is touched
    return nullptr;
}

void Thread::requestExit() {
    Mutex::Autolock _l(mLock);
    mExitPending = true;
}

status_t Thread::requestExitAndWait() {
    requestExit();
    return join();
}

status_t Thread::join() {
    pthread_t thread;
    {
        Mutex::Autolock _l(mLock);
        if (mHaveThread && pthread_equal(mThread, pthread_self())) return WOULD_BLOCK;
        while (mRunning) mThreadExitedCondition.wait(mLock);
        if (!mHaveThread) return NO_ERROR;
        thread = mThread;
        mHaveThread = false;
    }
    // The loop has ended; wait until the thread has left our code too.
    pthread_join(thread, nullptr);
    return NO_ERROR;
}

bool Thread::isRunning() const {
    Mutex::Autolock _l(mLock);
    return mRunning;
}

pid_t Thread::getTid() const {
    Mutex::Autolock _l(mLock);
    return mRunning ? mTid : -1;
}

bool Thread::exitPending() const {
    Mutex::Autolock _l(mLock);
    return mExitPending;
}

}  // namespace android
