// Reference counting, weak references, threads, conditions and singletons.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/Singleton.h>
#include <utils/Thread.h>
#include <utils/Timers.h>

using namespace android;

namespace {

// Counters shared between a test and the objects it watches. They are atomic because callbacks and
// destructors may run on another thread.
struct Events {
    std::atomic<int> firstRefs{0};
    std::atomic<int> lastStrong{0};
    std::atomic<int> destroyed{0};
};

class Tracked : public virtual RefBase {
public:
    explicit Tracked(Events* e) : mEvents(e) {}
    // Counting destructions lets tests check that an object died exactly once.
    ~Tracked() override { ++mEvents->destroyed; }

protected:
    void onFirstRef() override { ++mEvents->firstRefs; }
    void onLastStrongRef(const void*) override { ++mEvents->lastStrong; }

private:
    Events* mEvents;
};

TEST(RefBaseTest, LastStrongReferenceDeletesOnceAndWeakReferencesOutliveIt) {
    Events e;
    wp<Tracked> weak;
    {
        sp<Tracked> a = new Tracked(&e);
        // onFirstRef runs when the first sp is made from the raw pointer.
        EXPECT_EQ(e.firstRefs, 1);
        sp<Tracked> b = a;
        EXPECT_EQ(a->getStrongCount(), 2);
        weak = a;
        sp<Tracked> promoted = weak.promote();
        ASSERT_NE(promoted, nullptr);
        EXPECT_EQ(promoted.get(), a.get());
        // promote took a strong reference, so the count went from 2 to 3.
        EXPECT_EQ(a->getStrongCount(), 3);
        a.clear();
        b = nullptr;
        // promoted still holds the object until the closing brace, so nothing has died yet.
        EXPECT_EQ(e.destroyed, 0);
    }
    EXPECT_EQ(e.destroyed, 1);
    EXPECT_EQ(e.lastStrong, 1);
    EXPECT_EQ(e.firstRefs, 1);
    // The weak reference outlives the object. promote fails because the strong count is now 0.
    EXPECT_EQ(weak.promote(), nullptr);
}

TEST(RefBaseTest, ObjectNeverStronglyHeldDiesWithItsLastWeakReference) {
    Events e;
    {
        // The object is never strongly held, so it dies when the last of the two weak references
        // goes. onFirstRef is never called.
        wp<Tracked> weak(new Tracked(&e));
        wp<Tracked> copy = weak;
        EXPECT_EQ(e.destroyed, 0);
    }
    EXPECT_EQ(e.destroyed, 1);
    EXPECT_EQ(e.firstRefs, 0);
}

TEST(RefBaseTest, ObjectDeletedByItsOwnerLeavesWeakReferencesThatPromoteToNull) {
    Events e;
    Tracked* owned = new Tracked(&e);
    wp<Tracked> weak(owned);
    // Deleted directly while a weak reference remains, the destructor marks the object gone.
    // promote then fails, and the last decWeak frees only the counts.
    delete owned;
    EXPECT_EQ(e.destroyed, 1);
    EXPECT_EQ(weak.promote(), nullptr);
    EXPECT_EQ(e.firstRefs, 0);
    // The weak reference must not delete the object a second time when it goes.
    weak.clear();
    EXPECT_EQ(e.destroyed, 1);
}

// Promotions that win the race before the clear are released at once. Once the strong count
// reaches 0, attemptIncStrong refuses, so the object is destroyed exactly once.
TEST(RefBaseTest, PromoteRacingTheLastReleaseNeverResurrects) {
    for (int round = 0; round < 200; ++round) {
        Events e;
        sp<Tracked> strong = new Tracked(&e);
        wp<Tracked> weak = strong;
        std::atomic<bool> go{false};
        int promoted = 0;
        pthread_t t;
        // The pointers travel in a struct because a captureless lambda is needed to convert to the
        // pthread entry function.
        struct Ctx { wp<Tracked>* weak; std::atomic<bool>* go; int* promoted; } ctx{&weak, &go, &promoted};
        pthread_create(&t, nullptr, [](void* p) -> void* {
            auto* c = static_cast<Ctx*>(p);
            // Spins so that both threads start racing at the same moment.
            while (!c->go->load()) {}
            for (int i = 0; i < 50; ++i) {
                if (c->weak->promote() != nullptr) ++*c->promoted;
            }
            return nullptr;
        }, &ctx);
        go = true;
        strong.clear();
        pthread_join(t, nullptr);
        EXPECT_EQ(e.destroyed, 1);
        EXPECT_EQ(weak.promote(), nullptr);
    }
}

// Counts rounds and stops after `limit` (threadLoop returns false) unless asked to exit earlier.
class CountingThread : public Thread {
public:
    CountingThread(int limit, status_t ready = NO_ERROR) : mLimit(limit), mReady(ready) {}
    std::atomic<int> rounds{0};
    std::atomic<int> readyCalls{0};
    Events* events = nullptr;
    ~CountingThread() override { if (events) ++events->destroyed; }

private:
    status_t readyToRun() override { ++readyCalls; return mReady; }
    // Returns false on the limit-th round, so a limit of 5 gives exactly 5 rounds.
    bool threadLoop() override { return ++rounds < mLimit; }
    int mLimit;
    status_t mReady;
};

// Polls done, yielding between tries, until it holds or timeoutMs passes. It returns false on
// timeout, so a test fails instead of hanging.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const nsecs_t end = systemTime() + ms2ns(timeoutMs);
    while (!done()) {
        if (systemTime() > end) return false;
        sched_yield();
    }
    return true;
}

TEST(ThreadTest, LoopRunsUntilThreadLoopReturnsFalse) {
    sp<CountingThread> t = new CountingThread(5);
    ASSERT_EQ(t->run("counter"), NO_ERROR);
    // join waits for the loop to end and then for the pthread.
    EXPECT_EQ(t->join(), NO_ERROR);
    EXPECT_EQ(t->rounds, 5);
    EXPECT_EQ(t->readyCalls, 1);
    EXPECT_FALSE(t->isRunning());
}

TEST(ThreadTest, FailedReadyToRunSkipsTheLoop) {
    sp<CountingThread> t = new CountingThread(5, UNKNOWN_ERROR);
    ASSERT_EQ(t->run("notready"), NO_ERROR);
    // readyToRun fails, so threadLoop never runs.
    t->join();
    EXPECT_EQ(t->rounds, 0);
}

TEST(ThreadTest, RequestExitAndWaitStopsAnEndlessLoopAndRunTwiceIsRefused) {
    // A limit of 1 << 30 keeps the loop going until it is asked to exit.
    sp<CountingThread> t = new CountingThread(1 << 30);
    ASSERT_EQ(t->run("endless", PRIORITY_URGENT_DISPLAY), NO_ERROR);
    // A second run while the first is running is refused, and no thread is started.
    EXPECT_EQ(t->run("again"), INVALID_OPERATION);
    ASSERT_TRUE(waitUntil([&] { return t->rounds > 3; }));
    // getTid reports a tid only while the thread is running.
    EXPECT_GT(t->getTid(), 0);
    EXPECT_EQ(t->requestExitAndWait(), NO_ERROR);
    const int after = t->rounds;
    EXPECT_FALSE(t->isRunning());
    // No round happens after requestExitAndWait returns.
    EXPECT_EQ(t->rounds, after);
    // A finished thread can be started again.
    ASSERT_EQ(t->run("endless2"), NO_ERROR);
    EXPECT_EQ(t->requestExitAndWait(), NO_ERROR);
}

TEST(ThreadTest, DroppingTheLastStrongReferenceEndsTheLoopAndDestroysTheObject) {
    Events e;
    {
        sp<CountingThread> t = new CountingThread(1 << 30);
        t->events = &e;
        // threadEntry holds only a weak reference between rounds. Once t leaves scope, the last
        // strong reference goes, the destructor runs on the worker, which detaches, and promote
        // fails.
        ASSERT_EQ(t->run("orphan"), NO_ERROR);
        ASSERT_TRUE(waitUntil([&] { return t->rounds > 0; }));
    }
    // Destruction happens on the worker thread, so the test polls for it.
    EXPECT_TRUE(waitUntil([&] { return e.destroyed == 1; }));
}

class SelfJoiningThread : public Thread {
public:
    std::atomic<status_t> joinResult{NO_ERROR};

private:
    bool threadLoop() override {
        // join on the thread's own pthread returns WOULD_BLOCK at once instead of waiting on its
        // own loop.
        joinResult = join();
        return false;
    }
};

TEST(ThreadTest, JoinFromTheThreadItselfIsRefused) {
    sp<SelfJoiningThread> t = new SelfJoiningThread;
    t->run("selfjoin");
    // This join ends because threadLoop returned false.
    t->join();
    EXPECT_EQ(t->joinResult, WOULD_BLOCK);
}

TEST(ConditionTest, WaitRelativeTimesOutOrWakesOnSignal) {
    Mutex m;
    Condition c;
    Mutex::Autolock l(m);
    const nsecs_t start = systemTime();
    EXPECT_EQ(c.waitRelative(m, ms2ns(20)), TIMED_OUT);
    // The deadline is on the monotonic clock, so at least 20 ms must have passed.
    EXPECT_GE(systemTime() - start, ms2ns(20));

    bool flag = false;
    struct Ctx { Mutex* m; Condition* c; bool* flag; } ctx{&m, &c, &flag};
    pthread_t t;
    pthread_create(&t, nullptr, [](void* p) -> void* {
        auto* x = static_cast<Ctx*>(p);
        Mutex::Autolock l(*x->m);
        *x->flag = true;
        x->c->broadcast();
        return nullptr;
    }, &ctx);
    status_t r = NO_ERROR;
    while (!flag && r == NO_ERROR) r = c.waitRelative(m, s2ns(5));
    EXPECT_TRUE(flag);
    m.unlock();
    pthread_join(t, nullptr);
    // m is locked again so that the Autolock's unlock at scope end stays balanced.
    m.lock();
}

class Counter : public Singleton<Counter> {
public:
    int value = 0;
    static inline int constructed = 0;

private:
    friend class Singleton<Counter>;
    // The constructor is private, and the friend declaration lets Singleton create the instance.
    Counter() { ++constructed; }
};

TEST(SingletonTest, OneInstanceUntilDestroyed) {
    // An earlier test may have left an instance, so it is destroyed first to give a known start.
    Counter::destroyInstance();
    Counter::constructed = 0;
    EXPECT_FALSE(Counter::hasInstance());
    Counter::getInstance().value = 7;
    EXPECT_EQ(Counter::getInstance().value, 7);
    EXPECT_EQ(Counter::constructed, 1);
    Counter::destroyInstance();
    EXPECT_FALSE(Counter::hasInstance());
    // After destroyInstance, getInstance builds a new object, so value is back to 0 and
    // constructed rises to 2.
    EXPECT_EQ(Counter::getInstance().value, 0);
    EXPECT_EQ(Counter::constructed, 2);
}

}  // namespace
