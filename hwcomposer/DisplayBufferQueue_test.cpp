// DisplayBufferQueue: registration, the slot state machine, refusals, the starving producer and
// the layer dump files, against the simulated display driver and image path.
#include "DisplayBufferQueue.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <quill/quill_log.h>
#include <sorrel/sorrel.h>
#include <system/graphics.h>
#include <ui/GraphicBufferAllocator.h>
#include <zelfb/Device.h>
#include <zelfb/SimDriver.h>

using namespace android;

namespace {

// The simulated display is 8 by 4 pixels, and kSize is the byte size of one slot at 4 bytes per
// pixel (8 * 4 * 4 = 128). The tests compare it with q.size() and with the size of each dequeued
// buffer.
constexpr uint32_t kXres = 8;
constexpr uint32_t kYres = 4;
constexpr int kSize = kXres * kYres * 4;

// Resets properties, the log capture and the simulated driver before each test, so log counts and
// registered-buffer counts start fresh. mFb is the framebuffer descriptor that every queue in
// these tests is built on.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        property_reset();
        quill::clear();
        zelfb::SimConfig config;
        config.xres = kXres;
        config.yres = kYres;
        // The driver takes the 8x4 geometry before the device is opened, so the queue's
        // screen-info request sees kXres and kYres.
        zelfb::SimDriver::instance().reset(config);
        mFb = zelfb::openDevice(ZELFB_DEV_FB, O_RDONLY);
        ASSERT_GT(mFb, 0);
    }
    void TearDown() override {
        zelfb::closeDevice(mFb);
        // Properties are reset again so that a value set by a test, such as the triple-buffering
        // switch, does not reach later tests.
        property_reset();
    }

    // Makes a 4x2 image with software read and write usage. Its size differs from the 8x4 display,
    // and the tests expect the slot and layer geometry to follow the display, not the image.
    static sp<GraphicBuffer> buffer(PixelFormat format) {
        return new GraphicBuffer(4, 2, format, GRALLOC_USAGE_SW_READ_OFTEN | GRALLOC_USAGE_SW_WRITE_OFTEN);
    }
    // Dequeues and queues one frame; returns its slot.
    static int produce(DisplayBufferQueue& q, const sp<GraphicBuffer>& gb = nullptr, int64_t timestamp = 0) {
        // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile inside
        // functions returning void.
        DisplayBuffer b;
        EXPECT_EQ(0, q.dequeueBuffer(&b));
        b.graphicBuffer = gb;
        b.timestamp = timestamp;
        EXPECT_EQ(0, q.queueBuffer(&b));
        return b.index;
    }

    int mFb = -1;
};

// Pairs one queue kind with the name the queue is expected to report for it.
struct KindCase {
    int kind;
    const char* name;
};

class QueueKindTest : public QueueTest, public ::testing::WithParamInterface<KindCase> {};

// Overlay queues register their slots with sorrel, while 2D-engine queues map them through the
// graphic buffer allocator. Either way the driver holds three registered buffers, and destruction
// must bring the driver, sorrel and allocator counts back to their starting values.
TEST_P(QueueKindTest, RegistersEveryBufferAndUndoesItOnDestruction) {
    const KindCase c = GetParam();
    auto& driver = zelfb::SimDriver::instance();
    // Sorrel and allocator counts are compared with these starting values rather than with zero.
    const size_t sorrelBefore = sorrel::registeredCount();
    const size_t mappedBefore = GraphicBufferAllocator::get().mappedCount();
    {
        DisplayBufferQueue q(c.kind, 0, mFb);
        EXPECT_STREQ(c.name, q.name());
        EXPECT_EQ(c.kind, q.kind());
        EXPECT_EQ(3, q.count());
        EXPECT_EQ(kSize, q.size());
        EXPECT_EQ(3u, driver.registeredBufferCount());
        if (c.kind == DisplayBufferQueue::KIND_OVERLAY) {
            EXPECT_EQ(sorrelBefore + 3, sorrel::registeredCount());
            EXPECT_EQ(mappedBefore, GraphicBufferAllocator::get().mappedCount());
        } else {
            EXPECT_EQ(mappedBefore + 3, GraphicBufferAllocator::get().mappedCount());
            EXPECT_EQ(sorrelBefore, sorrel::registeredCount());
        }
        DisplayBuffer b;
        ASSERT_EQ(0, q.dequeueBuffer(&b));
        EXPECT_NE(0u, b.deviceAddress);
        EXPECT_EQ(static_cast<int>(kXres), b.width);
        EXPECT_EQ(static_cast<int>(kYres), b.height);
        EXPECT_EQ(5, b.format);
    }
    EXPECT_EQ(0u, driver.registeredBufferCount());
    // One unregister request per slot, three in all.
    EXPECT_EQ(3u, driver.countRequests(ZELFB_UNREGISTER_OVERLAYBUFFER));
    EXPECT_EQ(sorrelBefore, sorrel::registeredCount());
    EXPECT_EQ(mappedBefore, GraphicBufferAllocator::get().mappedCount());
    // Destruction logs exactly one line carrying the queue's name.
    EXPECT_EQ(1u, quill::count("[DBQ][" + std::string(c.name) + "] Buffer queue is destroyed"));
}

// 2D-engine queues report the name Q2 and overlay queues Q1; the same names appear in each log
// prefix.
INSTANTIATE_TEST_SUITE_P(Kinds, QueueKindTest,
                         ::testing::Values(KindCase{DisplayBufferQueue::KIND_2D_ENGINE, "Q2"},
                                           KindCase{DisplayBufferQueue::KIND_OVERLAY, "Q1"}));

// Three refusals are tested: an unknown kind 3, a descriptor of -1 and a failing screen-info
// request. Each leaves the queue without slot memory, so slotAddress(0) is null. An unknown kind
// also makes the queue report kind 0 and the name noinit.
TEST_F(QueueTest, RefusedInitialisationLeavesAQueueWithoutBuffers) {
    {
        DisplayBufferQueue q(3, 0, mFb);
        EXPECT_EQ(0, q.kind());
        EXPECT_STREQ("noinit", q.name());
        EXPECT_EQ(1u, quill::count("[DBQ][noinit] Initialzie with invalied Type (3)", QUILL_LEVEL_ERROR));
        EXPECT_EQ(nullptr, q.slotAddress(0));
    }
    {
        DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, -1);
        EXPECT_EQ(1u, quill::count("[DBQ][Q1] Invalid fb device (-1)", QUILL_LEVEL_ERROR));
        EXPECT_EQ(nullptr, q.slotAddress(0));
    }
    // The failure is injected before construction, so the queue's own screen-info request is the
    // one that fails with EIO. The expected text is built with strerror the same way.
    zelfb::SimDriver::instance().failRequest(FBIOGET_VSCREENINFO, EIO);
    {
        DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
        EXPECT_EQ(1u, quill::count("[DBQ][Q1] Failed to get FBIOGET_VSCREENINFO (" + std::string(strerror(EIO)) + ")"));
        EXPECT_EQ(nullptr, q.slotAddress(0));
        EXPECT_EQ(1, q.width());
    }
    // None of the three queues reached driver registration.
    EXPECT_EQ(0u, zelfb::SimDriver::instance().registeredBufferCount());
}

// One registration is refused, so only two of the three slots reach the driver. Yet each of the
// three dequeues still gets slot memory, and the queue goes on using the unregistered slot.
TEST_F(QueueTest, ABufferTheDriverRefusesIsLoggedAndTheQueueCarriesOn) {
    zelfb::SimDriver::instance().failRequest(ZELFB_REGISTER_OVERLAYBUFFER, ENOMEM);
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    EXPECT_EQ(1u, quill::count("[DBQ][Q1] Fail to set ZELFB_REGISTER_OVERLAYBUFFER (" + std::string(strerror(ENOMEM)) +
                               ")", QUILL_LEVEL_ERROR));
    EXPECT_EQ(2u, zelfb::SimDriver::instance().registeredBufferCount());
    for (int i = 0; i < 3; i++) {
        DisplayBuffer b;
        ASSERT_EQ(0, q.dequeueBuffer(&b));
        EXPECT_NE(nullptr, b.address);
    }
}

// Layer id 5 is passed at construction and is expected back in the acquired buffer's layer
// descriptor.
TEST_F(QueueTest, FrameTravelsFromProducerToConsumerWithItsGeometry) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 5, mFb);
    sp<GraphicBuffer> gb = buffer(HAL_PIXEL_FORMAT_RGB_565);

    DisplayBuffer in;
    ASSERT_EQ(0, q.dequeueBuffer(&in));
    // A new queue hands out slot 0 first.
    ASSERT_EQ(0, in.index);
    EXPECT_EQ(q.slotAddress(0), in.address);
    EXPECT_EQ(kSize, in.size);
    EXPECT_EQ(DisplayBufferQueue::DEQUEUED, q.slotState(0));
    in.graphicBuffer = gb;
    in.timestamp = 1234;
    in.transform = 4;
    in.srcCrop = Rect(1, 2, 3, 4);
    in.dstCropR = Rect(5, 6, 7, 8);
    in.status.s3dState = 1;
    in.status.s3dOrientation = 2;
    ASSERT_EQ(0, q.queueBuffer(&in));
    EXPECT_EQ(nullptr, in.graphicBuffer.get());  // moved into the slot
    EXPECT_EQ(DisplayBufferQueue::QUEUED, q.slotState(0));

    DisplayBuffer out;
    ASSERT_EQ(0, q.acquireBuffer(&out));
    EXPECT_EQ(0, out.index);
    EXPECT_EQ(gb.get(), out.graphicBuffer.get());
    EXPECT_EQ(1234, out.timestamp);
    // The first frame queued on this queue gets frame number 1.
    EXPECT_EQ(1u, out.frameNumber);
    EXPECT_EQ(4u, out.transform);
    EXPECT_EQ(Rect(1, 2, 3, 4), out.srcCrop);
    EXPECT_EQ(Rect(5, 6, 7, 8), out.dstCropR);
    EXPECT_EQ(1, out.status.s3dState);
    EXPECT_EQ(2, out.status.s3dOrientation);
    ASSERT_NE(nullptr, out.layer);
    EXPECT_EQ(5u, out.layer->layer_id);
    EXPECT_EQ(0u, out.layer->layer_enable);
    // The layer's source address is the slot's own memory. Its pitch equals kXres, 8, not the 8 *
    // 4 = 32 bytes of a row.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out.address), out.layer->src_base_addr);
    EXPECT_EQ(ZELFB_PHY_ADDR_LEFT, out.layer->src_phy_addr);
    EXPECT_EQ(static_cast<uint32_t>(ZELFB_FORMAT_ARGB8888), out.layer->src_fmt);
    EXPECT_EQ(kXres, out.layer->src_pitch);
    // The target size follows the 8x4 display even though the queued image is 4x2.
    EXPECT_EQ(kXres, out.layer->tgt_width);
    EXPECT_EQ(kYres, out.layer->tgt_height);
    EXPECT_EQ(DisplayBufferQueue::ACQUIRED, q.slotState(0));

    ASSERT_EQ(0, q.releaseBuffer(0));
    EXPECT_EQ(DisplayBufferQueue::FREE, q.slotState(0));
    // The queue takes the format of the last queued image.
    ASSERT_EQ(0, q.dequeueBuffer(&in));
    EXPECT_EQ(HAL_PIXEL_FORMAT_RGB_565, in.format);
}

// Dequeue chooses by frame number: the free slot with the lowest number wins, and cancelling a
// slot resets its number to 0.
TEST_F(QueueTest, DequeuePrefersTheOldestFreeSlotAndACancelledOneFirst) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    // Frames 1, 2, 3 in slots 0, 1, 2, all shown and released.
    for (int i = 0; i < 3; i++) EXPECT_EQ(i, produce(q));
    // Each frame is acquired and released, so all three slots are FREE again with frame numbers 1,
    // 2 and 3.
    for (int i = 0; i < 3; i++) {
        DisplayBuffer b;
        ASSERT_EQ(0, q.acquireBuffer(&b));
        ASSERT_EQ(0, q.releaseBuffer(b.index));
    }
    DisplayBuffer b;
    ASSERT_EQ(0, q.dequeueBuffer(&b));
    EXPECT_EQ(0, b.index);  // lowest frame number
    DisplayBuffer c;
    ASSERT_EQ(0, q.dequeueBuffer(&c));
    EXPECT_EQ(1, c.index);
    // Cancelling hands slot 1 back without queuing it, and the debug log records the slot index.
    ASSERT_EQ(0, q.cancelBuffer(c.index));
    EXPECT_EQ(1u, quill::count("[DBQ][Q1] cancelBuffer (1)", QUILL_LEVEL_DEBUG));
    // Slot 1 now has frame number 0 and wins over slot 2 (frame 3).
    DisplayBuffer d;
    ASSERT_EQ(0, q.dequeueBuffer(&d));
    EXPECT_EQ(1, d.index);
    EXPECT_EQ(0u, d.frameNumber);
}

// In asynchronous mode the second queued frame replaces the first. The first slot returns to FREE,
// only one frame waits, and once that frame is taken acquireBuffer returns -1 for the empty queue.
TEST_F(QueueTest, AsynchronousModeKeepsOnlyTheNewestFrame) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    ASSERT_EQ(0, q.setSynchronousMode(false));
    const int first = produce(q, nullptr, 1);
    const int second = produce(q, nullptr, 2);
    EXPECT_EQ(1u, q.queuedCount());
    EXPECT_EQ(DisplayBufferQueue::FREE, q.slotState(first));
    DisplayBuffer b;
    ASSERT_EQ(0, q.acquireBuffer(&b));
    EXPECT_EQ(second, b.index);
    EXPECT_EQ(2, b.timestamp);
    EXPECT_EQ(-1, q.acquireBuffer(&b));
}

// No mode is set, so the queue is in its initial synchronous mode. Three frames stay queued and
// come out first in, first out, with frame numbers 1 to 3 matching timestamps 10 to 12.
TEST_F(QueueTest, SynchronousModeKeepsEveryFrameInOrder) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    for (int i = 0; i < 3; i++) produce(q, nullptr, 10 + i);
    EXPECT_EQ(3u, q.queuedCount());
    for (int i = 0; i < 3; i++) {
        DisplayBuffer b;
        ASSERT_EQ(0, q.acquireBuffer(&b));
        EXPECT_EQ(10 + i, b.timestamp);
        EXPECT_EQ(static_cast<uint64_t>(i + 1), b.frameNumber);
    }
}

// Seven of these refusals log an error and three return -EINVAL silently. None of them changes a
// slot's state or the queued count.
TEST_F(QueueTest, RefusedCallsLeaveEverySlotAsItWas) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    const int queued = produce(q);  // slot 0 QUEUED
    DisplayBuffer held;
    ASSERT_EQ(0, q.dequeueBuffer(&held));  // slot 1 DEQUEUED
    // Clears the log so the final count covers only the refused calls.
    quill::clear();

    struct Case {
        const char* what;
        int result;
        const char* message;  // nullptr: refused without a message
    };
    DisplayBuffer bad;
    bad.index = 2;  // FREE
    DisplayBuffer outOfRange;
    outOfRange.index = 3;
    DisplayBuffer acquired;
    // The calls run while the array is being initialised, in the order written, because a braced
    // initialiser list evaluates its elements left to right.
    const Case cases[] = {
        {"release queued", q.releaseBuffer(queued), "[DBQ][Q1] attempted to release buffer(0) with state(2)"},
        {"release dequeued", q.releaseBuffer(held.index), "[DBQ][Q1] attempted to release buffer(1) with state(1)"},
        {"release -1", q.releaseBuffer(-1), nullptr},
        {"release 3", q.releaseBuffer(3), nullptr},
        {"queue free slot", q.queueBuffer(&bad), "[DBQ][Q1] queueBuffer: slot 2 is not owned by the client (state=0)"},
        {"queue queued slot", [&] { DisplayBuffer b; b.index = queued; return q.queueBuffer(&b); }(),
         "[DBQ][Q1] queueBuffer: slot 0 is not owned by the client (state=2)"},
        {"queue 3", q.queueBuffer(&outOfRange), "[DBQ][Q1] queueBuffer: slot index out of range [0, 3]: 3"},
        {"cancel -1", q.cancelBuffer(-1), nullptr},
        {"cancel 7", q.cancelBuffer(7), "[DBQ][Q1] cancelBuffer: slot index out of range [0, 3]: 7"},
        {"cancel queued", q.cancelBuffer(queued), "[DBQ][Q1] cancelBuffer: slot 0 is not owned by the client (state=2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each refusal returns -EINVAL, unlike the -1 that an empty acquire gives.
        EXPECT_EQ(-EINVAL, c.result);
        if (c.message) {
            EXPECT_EQ(1u, quill::count(c.message, QUILL_LEVEL_ERROR));
        }
    }
    // Ten cases, three of them without a message, so 10 - 3 = 7 error lines carry the queue's
    // prefix.
    EXPECT_EQ(7u, quill::count("[DBQ]", QUILL_LEVEL_ERROR));  // the silent refusals logged nothing
    EXPECT_EQ(DisplayBufferQueue::QUEUED, q.slotState(0));
    EXPECT_EQ(DisplayBufferQueue::DEQUEUED, q.slotState(1));
    EXPECT_EQ(DisplayBufferQueue::FREE, q.slotState(2));
    EXPECT_EQ(1u, q.queuedCount());

    // Slot 0 held the only queued frame, so the second acquire fails and sets the index to -1.
    ASSERT_EQ(0, q.acquireBuffer(&acquired));
    EXPECT_EQ(-1, q.acquireBuffer(&acquired));
    EXPECT_EQ(-1, acquired.index);
}

// With the triple-buffering property set to 1 before construction, the queue makes two slots. The
// index range in its errors becomes [0, 2].
TEST_F(QueueTest, TripleBufferingDisabledUsesTwoSlots) {
    ASSERT_EQ(0, property_set("ro.sf.triplebuf.disable", "1"));
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    EXPECT_EQ(2, q.count());
    EXPECT_EQ(2u, zelfb::SimDriver::instance().registeredBufferCount());
    DisplayBuffer b;
    b.index = 2;
    EXPECT_EQ(-EINVAL, q.queueBuffer(&b));
    EXPECT_EQ(1u, quill::count("[DBQ][Q1] queueBuffer: slot index out of range [0, 2]: 2"));
    EXPECT_EQ(-EINVAL, q.cancelBuffer(2));
    EXPECT_EQ(1u, quill::count("[DBQ][Q1] cancelBuffer: slot index out of range [0, 2]: 2"));
    // Both slots can still be dequeued, in index order.
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(0, q.dequeueBuffer(&b));
        EXPECT_EQ(i, b.index);
    }
    EXPECT_EQ(DisplayBufferQueue::FREE, q.slotState(2));
}

// Counts starvation notices and lets the test wait for them.
class CountingListener : public DisplayBufferQueue::ConsumerListener {
public:
    // Notifies while holding the lock, so a waiter cannot miss a count change between its check
    // and its wait.
    void onBuffersStarved() override {
        std::lock_guard<std::mutex> lock(mMutex);
        mCount++;
        mCondition.notify_all();
    }
    bool waitFor(int count, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mMutex);
        // The predicate form returns at once if the count was already reached, and it ignores
        // spurious wake-ups. The result is false when the timeout ends first.
        return mCondition.wait_for(lock, timeout, [&] { return mCount >= count; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    int mCount = 0;
};

// All three slots are queued and none is acquired, so the producer thread finds nothing to dequeue
// and must block.
TEST_F(QueueTest, StarvedProducerWaitsUntilTheConsumerFreesASlot) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    sp<CountingListener> listener = new CountingListener;
    q.setConsumerListener(listener);
    EXPECT_EQ(1u, quill::count("[DBQ][Q1] setConsumerListener", QUILL_LEVEL_INFO));
    for (int i = 0; i < 3; i++) produce(q);

    auto producer = std::async(std::launch::async, [&q] {
        DisplayBuffer b;
        q.dequeueBuffer(&b);
        return b.index;
    });
    // The producer keeps waking the consumer while it waits; only a freed slot lets it go on.
    ASSERT_TRUE(listener->waitFor(2, std::chrono::seconds(10)));
    // A zero wait only polls: the producer must still be blocked after two notices.
    EXPECT_EQ(std::future_status::timeout, producer.wait_for(std::chrono::seconds(0)));
    EXPECT_GE(quill::count("[DBQ][Q1] dequeueBuffer: cannot find available buffer, wait...", QUILL_LEVEL_WARN), 1u);
    // At least one timed wake-up must have been logged while the producer waits.
    EXPECT_GE(quill::count("[DBQ][Q1] dequeueBuffer: wake up to find available buffer (TIME OUT)"), 1u);

    // Releasing the oldest frame's slot is what frees the producer, and that same slot is the one
    // it receives.
    DisplayBuffer shown;
    ASSERT_EQ(0, q.acquireBuffer(&shown));
    ASSERT_EQ(0, q.releaseBuffer(shown.index));
    ASSERT_EQ(std::future_status::ready, producer.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(shown.index, producer.get());
    EXPECT_EQ(DisplayBufferQueue::DEQUEUED, q.slotState(shown.index));
}

// With two slots, one on screen and one queued, an asynchronous producer must not wait for the
// consumer: the display thread may need a lock the producer holds before it can release its slot.
TEST_F(QueueTest, AsynchronousProducerTakesBackTheWaitingFrameInsteadOfWaiting) {
    ASSERT_EQ(0, property_set("ro.sf.triplebuf.disable", "1"));
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    ASSERT_EQ(0, q.setSynchronousMode(false));
    sp<CountingListener> listener = new CountingListener;
    q.setConsumerListener(listener);
    // Frame 1 goes on screen (ACQUIRED) and frame 2 waits queued in the other slot, so no slot is
    // FREE.
    produce(q, buffer(HAL_PIXEL_FORMAT_RGBA_8888), 1);
    DisplayBuffer shown;
    ASSERT_EQ(0, q.acquireBuffer(&shown));
    const int waiting = produce(q, buffer(HAL_PIXEL_FORMAT_RGBA_8888), 2);
    ASSERT_NE(shown.index, waiting);

    // Dequeues on another thread, so a blocking call shows up as a timeout instead of hanging the
    // test thread.
    auto producer = std::async(std::launch::async, [&q] {
        DisplayBuffer b;
        q.dequeueBuffer(&b);
        return b.index;
    });
    // The future returned by std::async waits for its thread when destroyed. The shown slot is
    // therefore released first; otherwise FAIL's early return would hang on the blocked producer.
    if (producer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        q.releaseBuffer(shown.index);  // let the stuck producer finish before failing
        FAIL() << "dequeue waited for the consumer with a queued frame it could take back";
    }
    // The producer gets the queued slot back, the shown slot stays ACQUIRED, no wait is logged,
    // and the listener is never told of starvation.
    EXPECT_EQ(waiting, producer.get());
    EXPECT_EQ(DisplayBufferQueue::DEQUEUED, q.slotState(waiting));
    EXPECT_EQ(DisplayBufferQueue::ACQUIRED, q.slotState(shown.index));
    EXPECT_EQ(0u, quill::count("[DBQ][Q1] dequeueBuffer: cannot find available buffer, wait..."));
    EXPECT_FALSE(listener->waitFor(1, std::chrono::milliseconds(0)));

    // The dropped frame never reaches the consumer; the one made in its slot does.
    DisplayBuffer next;
    // Taking back the queued slot removed its frame, so nothing is left to acquire.
    EXPECT_EQ(-1, q.acquireBuffer(&next));
    sp<GraphicBuffer> newest = buffer(HAL_PIXEL_FORMAT_RGBA_8888);
    // Reuses next after the failed acquire, setting by hand the slot that the producer now holds.
    next.index = waiting;
    next.graphicBuffer = newest;
    next.timestamp = 3;
    ASSERT_EQ(0, q.queueBuffer(&next));
    // Once the shown slot is released, the consumer must receive the new frame with its own
    // timestamp and image, not the dropped one's.
    ASSERT_EQ(0, q.releaseBuffer(shown.index));
    ASSERT_EQ(0, q.acquireBuffer(&next));
    EXPECT_EQ(waiting, next.index);
    EXPECT_EQ(3, next.timestamp);
    EXPECT_EQ(newest.get(), next.graphicBuffer.get());
}

// Switching to asynchronous mode with two frames queued must not drop either. Both are acquired in
// order, and only after that must the switch have returned 0.
TEST_F(QueueTest, LeavingSynchronousModeLetsTheConsumerDrainFirst) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    produce(q, nullptr, 1);
    produce(q, nullptr, 2);
    // Runs on its own thread so that this thread can consume the frames while the switch is in
    // progress.
    auto producer = std::async(std::launch::async, [&q] { return q.setSynchronousMode(false); });
    // Both frames queued in order still reach the consumer.
    for (int64_t ts = 1; ts <= 2; ts++) {
        DisplayBuffer b;
        ASSERT_EQ(0, q.acquireBuffer(&b));
        EXPECT_EQ(ts, b.timestamp);
        ASSERT_EQ(0, q.releaseBuffer(b.index));
    }
    ASSERT_EQ(std::future_status::ready, producer.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(0, producer.get());
    // Two more frames afterwards leave only one queued, which shows the asynchronous mode took
    // effect.
    produce(q);
    produce(q);
    EXPECT_EQ(1u, q.queuedCount());
}

// A producer thread and a consumer thread pass 300 frames through the three slots. Each frame
// carries its number both in the first bytes of the slot and in the timestamp, so a mismatch
// reveals a slot overwritten or delivered out of order.
TEST_F(QueueTest, ProducerAndConsumerThreadsPassEveryFrameInOrder) {
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    constexpr int kFrames = 300;
    // kFrames is constexpr and only read, so the lambda may use it without capturing it.
    auto producer = std::async(std::launch::async, [&q] {
        for (int i = 1; i <= kFrames; i++) {
            DisplayBuffer b;
            q.dequeueBuffer(&b);
            memcpy(b.address, &i, sizeof(i));
            b.timestamp = i;
            // A refused queue stops the producer, which returns false; the test checks this after
            // the consumer loop.
            if (q.queueBuffer(&b) != 0) return false;
        }
        return true;
    });
    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline ends the loop if the producer stalls, so the test fails on the count check
    // instead of spinning forever.
    while (static_cast<int>(seen.size()) < kFrames && std::chrono::steady_clock::now() < deadline) {
        DisplayBuffer b;
        // Acquire returns nonzero on an empty queue; the loop yields and polls again instead of
        // blocking.
        if (q.acquireBuffer(&b) != 0) {
            std::this_thread::yield();
            continue;
        }
        int content;
        memcpy(&content, b.address, sizeof(content));
        EXPECT_EQ(b.timestamp, content);
        seen.push_back(content);
        ASSERT_EQ(0, q.releaseBuffer(b.index));
    }
    ASSERT_EQ(std::future_status::ready, producer.wait_for(std::chrono::seconds(10)));
    EXPECT_TRUE(producer.get());
    ASSERT_EQ(static_cast<size_t>(kFrames), seen.size());
    for (int i = 0; i < kFrames; i++) ASSERT_EQ(i + 1, seen[static_cast<size_t>(i)]);
}

// Each test gets a fresh directory from mkdtemp, which replaces the XXXXXX suffix in place. The
// queue class is pointed at it through the static setDumpFolder, and TearDown removes the
// directory with all dump files.
class QueueDumpTest : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        char dir[] = "/tmp/hwc_dump_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        mDir = dir;
        DisplayBufferQueue::setDumpFolder(mDir);
    }
    void TearDown() override {
        std::filesystem::remove_all(mDir);
        QueueTest::TearDown();
    }
    // Lists the file names in the dump directory, so tests can expect exactly one file or none.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(mDir)) names.push_back(e.path().filename());
        return names;
    }
    // Queues and acquires one frame whose buffer holds a pattern; returns the pattern.
    std::vector<uint8_t> show(DisplayBufferQueue& q, const sp<GraphicBuffer>& gb) {
        DisplayBuffer b;
        EXPECT_EQ(0, q.dequeueBuffer(&b));
        // The pattern spans the whole slot, kSize = 128 bytes. Byte i holds (i * 7 + 1) mod 256;
        // for example, byte 40 holds 281 - 256 = 25.
        std::vector<uint8_t> pattern(static_cast<size_t>(b.size));
        for (size_t i = 0; i < pattern.size(); i++) pattern[i] = static_cast<uint8_t>(i * 7 + 1);
        memcpy(b.address, pattern.data(), pattern.size());
        b.graphicBuffer = gb;
        EXPECT_EQ(0, q.queueBuffer(&b));
        // Leaves the slot ACQUIRED, which the dump tests rely on.
        EXPECT_EQ(0, q.acquireBuffer(&b));
        return pattern;
    }
    std::string mDir;
};

struct DumpCase {
    PixelFormat format;
    const char* file;
};

class QueueDumpFormatTest : public QueueDumpTest, public ::testing::WithParamInterface<DumpCase> {};

// With the layer-dump property at 7, a dump with identity 8 only logs slot states. A dump with
// identity 7 writes one file whose bytes equal the whole slot's pattern.
TEST_P(QueueDumpFormatTest, WritesTheLastShownImageForTheAskedIdentity) {
    const DumpCase c = GetParam();
    DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
    const std::vector<uint8_t> pattern = show(q, buffer(c.format));
    ASSERT_EQ(0, property_set("debug.sf.layerdump", "7"));
    q.dump(nullptr, 0, 8);  // another identity: logs only
    EXPECT_TRUE(files().empty());
    EXPECT_GE(quill::count("[DBQ][Q1] [0] State(3)"), 1u);
    q.dump(nullptr, 0, 7);
    // The file name is [ovl1], then the identity, then an extension chosen by the image format;
    // BGRA shares the RGBA extension.
    ASSERT_EQ(std::vector<std::string>{c.file}, files());
    std::ifstream in(mDir + "/" + c.file, std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pattern, written);
}

INSTANTIATE_TEST_SUITE_P(Formats, QueueDumpFormatTest,
                         ::testing::Values(DumpCase{HAL_PIXEL_FORMAT_RGBA_8888, "[ovl1]7.RGBA"},
                                           DumpCase{HAL_PIXEL_FORMAT_BGRA_8888, "[ovl1]7.RGBA"},
                                           DumpCase{HAL_PIXEL_FORMAT_RGB_565, "[ovl1]7.RGB565"},
                                           DumpCase{HAL_PIXEL_FORMAT_I420, "[ovl1]7.i420"},
                                           DumpCase{HAL_PIXEL_FORMAT_YV12, "[ovl1]7.yv12"}));

// With the property at -1, a dump with identity 3 writes a file whose name carries no number,
// [ovl2].RGBA for the 2D-engine queue.
TEST_F(QueueDumpTest, DumpNeedsAnAcquiredFreeOrShownSlotAndAKnownFormat) {
    ASSERT_EQ(0, property_set("debug.sf.layerdump", "-1"));
    {
        DisplayBufferQueue q(DisplayBufferQueue::KIND_2D_ENGINE, 0, mFb);
        q.dump(nullptr, 0, 3);  // nothing acquired yet
        EXPECT_TRUE(files().empty());
        show(q, nullptr);
        q.dump(nullptr, 0, 3);
        EXPECT_EQ(std::vector<std::string>{"[ovl2].RGBA"}, files());
        // Both dump calls log the slot's line, so the count is 2.
        EXPECT_EQ(2u, quill::count("[DBQ][Q2] [0]     GLState(0) OVLState(0) BlendNum(0)"));
    }
    // Removed so that the second block can expect an empty directory.
    std::filesystem::remove(mDir + "/[ovl2].RGBA");
    {
        DisplayBufferQueue q(DisplayBufferQueue::KIND_OVERLAY, 0, mFb);
        show(q, buffer(HAL_PIXEL_FORMAT_RGB_888));  // no dump format for it
        q.dump(nullptr, 0, 3);
        // A format without a dump extension only logs a warning carrying the format value; no file
        // is written.
        EXPECT_EQ(1u, quill::count("[DBQ][Q1] Unknown format (3)", QUILL_LEVEL_WARN));
        // The shown slot goes back to the producer: its image may be half overwritten.
        DisplayBuffer b;
        // Slot 0 is released, then dequeue is repeated until the producer is handed slot 0,
        // leaving that slot DEQUEUED.
        ASSERT_EQ(0, q.releaseBuffer(0));
        do {
            ASSERT_EQ(0, q.dequeueBuffer(&b));
        } while (b.index != 0);
        q.dump(nullptr, 0, 3);
        EXPECT_EQ(1u, quill::count("Last buffer is used in state (1)", QUILL_LEVEL_WARN));
        EXPECT_TRUE(files().empty());
    }
}

}  // namespace
