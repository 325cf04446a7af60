// DisplayBufferQueue: a fixed set of full-screen buffers passed between an overlay producer
// (a node's image copy, or the 2D engine) and the display thread that shows them.
#pragma once

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <ui/GraphicBuffer.h>
#include <ui/Rect.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

#include <zelfb/zelfb.h>

namespace android {

// Five words that travel with a queued frame: the first three are the 2D engine's, the last two
// the overlay nodes' (S3D state 1 means the frame is shown stereoscopically).
struct DisplayStatus {
    int32_t glState = 0;
    int32_t overlayState = 0;
    int32_t blendCount = 0;
    int32_t s3dState = 0;
    int32_t s3dOrientation = 0;
};

// The record producer and consumer hand in; which fields each call fills or reads is noted per field.
struct DisplayBuffer {
    void* address = nullptr;             // dequeue, acquire
    uintptr_t deviceAddress = 0;         // dequeue
    int width = 0;                       // dequeue (the queue's)
    int height = 0;
    int size = 0;
    int format = 0;
    fb_overlay_layer* layer = nullptr;   // acquire: the slot's prefilled overlay record
    int64_t timestamp = 0;               // dequeue (slot's), queue, acquire
    uint64_t frameNumber = 0;            // dequeue, acquire
    DisplayStatus status;                // queue, acquire
    sp<GraphicBuffer> graphicBuffer;     // kind 2: moved into the slot by queue, out of it by acquire
    uint32_t transform = 0x80;           // kind 2: queue, acquire
    Rect bufferRect;                     // kind 2 geometry: queue, acquire
    Rect srcCrop;
    Rect displayFrame;
    Rect dstCrop;
    Rect srcCropL;
    Rect srcCropR;
    Rect dstCropL;
    Rect dstCropR;
    int index = -1;                      // slot index; -1 when the record holds no slot
};

class DisplayBufferQueue {
public:
    enum Kind { KIND_2D_ENGINE = 1, KIND_OVERLAY = 2 };
    enum SlotState { FREE = 0, DEQUEUED = 1, QUEUED = 2, ACQUIRED = 3 };
    static constexpr int NUM_BUFFER_SLOTS = 3;

    // Told when a producer finds no free slot; called with the queue's mutex held, so it must not
    // call back into the same queue.
    class ConsumerListener : public virtual RefBase {
    public:
        virtual void onBuffersStarved() = 0;
    };

    DisplayBufferQueue(int kind, int layerId, int fbFd);
    ~DisplayBufferQueue();
    DisplayBufferQueue(const DisplayBufferQueue&) = delete;
    DisplayBufferQueue& operator=(const DisplayBufferQueue&) = delete;

    int initialize();

    // Waits (in 16 ms steps, waking the listener each time) until a slot is free; always 0. In
    // asynchronous mode a queued frame not yet acquired is taken back instead of waiting.
    int dequeueBuffer(DisplayBuffer* buffer);
    int queueBuffer(DisplayBuffer* buffer);
    int cancelBuffer(int slot);
    // -1 with buffer->index = -1 when nothing is queued.
    int acquireBuffer(DisplayBuffer* buffer);
    int releaseBuffer(int slot);
    int setSynchronousMode(bool enabled);
    void setConsumerListener(const sp<ConsumerListener>& listener);
    // Logs every active slot and, when "debug.sf.layerdump" asks for it (-1 or `index`), writes the
    // last acquired image under the dump folder. Writes nothing into `buffer`.
    void dump(char* buffer, size_t length, int index);

    // Where layer dump files go; "/data/SF_dump/" unless set (or HWC_DUMP_FOLDER is in the environment).
    static void setDumpFolder(const std::string& folder);
    static std::string dumpFolder();

    // Inspection, for the owner's diagnostics and for tests.
    const char* name() const { return mName.string(); }
    int kind() const { return mKind; }
    int count() const { return mCount; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    int size() const { return mSize; }
    int slotState(int slot);
    void* slotAddress(int slot);
    size_t queuedCount();

private:
    struct Slot {
        SlotState state = FREE;
        void* address = nullptr;
        uintptr_t deviceAddress = 0;
        fb_overlay_layer layer{};
        int64_t timestamp = 0;
        uint64_t frameNumber = 0;
        DisplayStatus status;
        sp<GraphicBuffer> graphicBuffer;
        uint32_t transform = 0x80;
        Rect bufferRect, srcCrop, displayFrame, dstCrop, srcCropL, srcCropR, dstCropL, dstCropR;
    };

    void registerSlot(Slot& slot);
    void unregisterSlot(Slot& slot);
    void waitLocked(bool* timedOut);
    void broadcastLocked() { pthread_cond_broadcast(&mCondition); }
    std::string dumpFileNameLocked(int index);

    Slot mSlots[NUM_BUFFER_SLOTS];
    String8 mName;
    int mFbFd;
    int mKind;
    int mLayerId;
    int mLastAcquiredSlot = -1;
    int mCount = NUM_BUFFER_SLOTS;
    sp<GraphicBuffer> mLastAcquiredGraphicBuffer;
    int mWidth = 1;
    int mHeight = 1;
    int mSize = 1;
    int mFormat = 5;
    int mBytesPerPixel = 4;
    bool mSynchronousMode = true;
    pthread_cond_t mCondition;
    std::vector<int> mQueue;
    pthread_mutex_t mMutex;
    uint64_t mFrameCounter = 0;
    sp<ConsumerListener> mListener;
    bool mVerbose = false;
};

}  // namespace android
