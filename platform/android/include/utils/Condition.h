// A condition variable bound to android::Mutex; timed waits run on the monotonic clock.
#pragma once
#include <pthread.h>

#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/Timers.h>

namespace android {

class Condition {
public:
    enum { PRIVATE = 0, SHARED = 1 };
    enum WakeUpType { WAKE_UP_ONE = 0, WAKE_UP_ALL = 1 };

    Condition();
    explicit Condition(int) : Condition() {}
    ~Condition() { pthread_cond_destroy(&mCond); }
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    status_t wait(Mutex& mutex) { return -pthread_cond_wait(&mCond, &mutex.mMutex); }
    // Waits at most reltime nanoseconds: 0 when woken, TIMED_OUT (-ETIMEDOUT) when the time ran out.
    status_t waitRelative(Mutex& mutex, nsecs_t reltime);
    void signal() { pthread_cond_signal(&mCond); }
    void signal(WakeUpType type) { type == WAKE_UP_ALL ? broadcast() : signal(); }
    void broadcast() { pthread_cond_broadcast(&mCond); }

private:
    pthread_cond_t mCond;
};

}  // namespace android
