// DisplayBufferQueue: slot state machine, buffer registration with the display driver and the
// image path, and the layer dump files.
#define ATRACE_TAG ATRACE_TAG_GRAPHICS
#include "DisplayBufferQueue.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <mutex>

#include <cutils/properties.h>
#include <quill/quill_log.h>
#include <ui/GraphicBufferAllocator.h>
#include <utils/Trace.h>
#include <zelfb/Device.h>
#include <sorrel/sorrel.h>

#include "ComposerSupport.h"

namespace android {

namespace {

// This is the upper bound of one wait: 16,000,000 ns, that is 16 ms. After it, dequeueBuffer scans
// the slots again and prods the listener again, and setSynchronousMode checks the queue again.
constexpr int64_t kStarvedWaitNs = 16000000;

// These guard the folder and its set flag, which every queue shares. setDumpFolder and dumpFolder
// are static and may run from any thread.
std::mutex gDumpFolderMutex;
std::string gDumpFolder;
bool gDumpFolderSet = false;

}  // namespace

// Fixes the folder for all queues. Once it is set, HWC_DUMP_FOLDER is no longer read. No trailing
// slash is needed because dumpFolder adds one.
void DisplayBufferQueue::setDumpFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gDumpFolderMutex);
    gDumpFolder = folder;
    gDumpFolderSet = true;
}

// Resolves the folder on first use. An explicit setDumpFolder wins, then a non-empty
// HWC_DUMP_FOLDER, then the default. The choice is cached, so later changes to the environment are
// ignored. A missing trailing slash is added on each return: "/tmp/d" gives "/tmp/d/", and an
// empty setting gives "/".
std::string DisplayBufferQueue::dumpFolder() {
    std::lock_guard<std::mutex> lock(gDumpFolderMutex);
    if (!gDumpFolderSet) {
        const char* env = getenv("HWC_DUMP_FOLDER");
        gDumpFolder = (env && *env) ? env : "/data/SF_dump/";
        gDumpFolderSet = true;
    }
    std::string folder = gDumpFolder;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The lock and condition are set up before properties are read and before initialize registers the
// slots. initialize's result is not checked here. If it fails, the queue keeps its default 1x1
// size of 1 byte and its slots stay unallocated.
DisplayBufferQueue::DisplayBufferQueue(int kind, int layerId, int fbFd)
    : mName("noinit"), mFbFd(fbFd), mKind(kind), mLayerId(layerId) {
    pthread_mutex_init(&mMutex, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // The condition waits on the monotonic clock so that it matches the absolute deadlines
    // waitLocked builds from CLOCK_MONOTONIC. Under the default realtime clock, a wall-clock jump
    // would stretch or cut a wait.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&mCondition, &attr);
    pthread_condattr_destroy(&attr);

    // Any non-zero value limits the queue to two of its three slots. Every slot loop runs only up
    // to mCount, so the third slot is then never registered or handed out.
    if (hwc::propertyInt("ro.sf.triplebuf.disable", 0) != 0) mCount = 2;
    // Only bit 0 of the property turns on the per-call debug logs. For example, 3 enables them and
    // 2 does not.
    mVerbose = (hwc::propertyInt("debug.sf.hwclog", 0) & 0x1) != 0;
    HWC_LOGI("dbq ctor");
    initialize();
}

DisplayBufferQueue::~DisplayBufferQueue() {
    HWC_LOGI("[DBQ][%s] Buffer queue is destroyed", mName.string());
    // Slots are registered only when initialize got past its fd and screen checks. A failed screen
    // query sets mFbFd to -1, so unregistering is skipped then.
    if (mFbFd > 0) {
        for (int i = 0; i < mCount; i++) unregisterSlot(mSlots[i]);
    }
    for (Slot& slot : mSlots) {
        // A queue whose fb fd went bad after allocation still owns its memory.
        free(slot.address);
        slot.address = nullptr;
        slot.graphicBuffer = nullptr;
    }
    mLastAcquiredGraphicBuffer = nullptr;
    mListener = nullptr;
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mMutex);
}

// Checks the kind and the fd, then sizes every slot to the full screen at 4 bytes per pixel and
// registers mCount slots. A bad kind sets mKind to 0 and leaves the name "noinit". A kind of 0
// makes unregisterSlot skip both device-mapping branches. Returns 0, or -EINVAL on any failed
// check.
int DisplayBufferQueue::initialize() {
    if (mKind != KIND_2D_ENGINE && mKind != KIND_OVERLAY) {
        HWC_LOGE("[DBQ][%s] Initialzie with invalied Type (%d)", mName.string(), mKind);
        mKind = 0;
        return -EINVAL;
    }
    mName = (mKind == KIND_2D_ENGINE) ? "Q2" : "Q1";
    if (mFbFd <= 0) {
        HWC_LOGE("[DBQ][%s] Invalid fb device (%d)", mName.string(), mFbFd);
        return -EINVAL;
    }
    fb_var_screeninfo info;
    memset(&info, 0, sizeof(info));
    // On failure the fd is marked unusable, so the destructor does not unregister slots that were
    // never registered.
    if (zelfb::ioctlDevice(mFbFd, FBIOGET_VSCREENINFO, &info) < 0) {
        HWC_LOGE("[DBQ][%s] Failed to get FBIOGET_VSCREENINFO (%s)", mName.string(), strerror(errno));
        mFbFd = -1;
        return -EINVAL;
    }
    mFormat = 5;
    mWidth = static_cast<int>(info.xres);
    mHeight = static_cast<int>(info.yres);
    mBytesPerPixel = 4;
    // For example, a 720x1280 screen gives 720 * 1280 * 4 = 3,686,400 bytes for each slot.
    mSize = mWidth * mHeight * 4;
    for (int i = 0; i < mCount; i++) registerSlot(mSlots[i]);
    HWC_LOGI("[DBQ][%s] Buffer queue is created with size(%d)", mName.string(), mCount);
    return 0;
}

// Allocates zeroed memory, registers it with the fb driver, and then maps it for the device. Kind
// 1 maps through the allocator; kind 2 uses a Sorrel loop-memory record whose pointer is stored as
// deviceAddress. A failed driver registration is only logged, and the slot still gets its overlay
// record. A failed allocation leaves a null address and an all-zero overlay record.
void DisplayBufferQueue::registerSlot(Slot& slot) {
    slot.address = calloc(1, static_cast<size_t>(mSize));
    if (slot.address == nullptr) {
        HWC_LOGE("[DBQ][%s] Fail to allocate buffer of %d bytes", mName.string(), mSize);
        return;
    }
    zelfb_overlay_buffer reg{};
    reg.addr = reinterpret_cast<uintptr_t>(slot.address);
    reg.size = static_cast<uintptr_t>(mSize);
    if (zelfb::ioctlDevice(mFbFd, ZELFB_REGISTER_OVERLAYBUFFER, &reg) < 0) {
        HWC_LOGE("[DBQ][%s] Fail to set ZELFB_REGISTER_OVERLAYBUFFER (%s)", mName.string(), strerror(errno));
    }
    if (mKind == KIND_2D_ENGINE) {
        GraphicBufferAllocator::get().map(slot.address, static_cast<uint32_t>(mWidth), static_cast<uint32_t>(mHeight),
                                          static_cast<uint32_t>(mSize), mFormat, &slot.deviceAddress);
    } else {
        // The record lives on the heap because its pointer stays in deviceAddress. unregisterSlot
        // later passes that pointer back to Sorrel and frees it.
        auto* record = static_cast<SorrelLoopMemRecord*>(calloc(1, sizeof(SorrelLoopMemRecord)));
        SorrelLoopMemRequest request{};
        request.mem_type = 1;
        request.addr = reinterpret_cast<uintptr_t>(slot.address);
        request.size = static_cast<uint32_t>(mSize);
        request.bpp = 4;
        request.width = static_cast<uint32_t>(mWidth);
        request.height = static_cast<uint32_t>(mHeight);
        request.rect_x = 0;
        request.rect_y = 0;
        request.rect_w = static_cast<uint32_t>(mWidth);
        request.rect_h = static_cast<uint32_t>(mHeight);
        request.rotate = 0;
        if (record == nullptr || Sorrel_RegisterLoopMemory(1, &request, record) < 0) {
            HWC_LOGE("[DBQ][%s] Failed to register MVA", mName.string());
            free(record);
            slot.deviceAddress = 0;
        } else {
            slot.deviceAddress = reinterpret_cast<uintptr_t>(record);
        }
    }
    // Prefills the overlay record that acquireBuffer hands out: the whole buffer in ARGB8888,
    // placed at the screen origin at full size, and disabled until the consumer enables it. The
    // pitch equals the width in pixels.
    fb_overlay_layer& layer = slot.layer;
    memset(&layer, 0, sizeof(layer));
    layer.layer_id = static_cast<uint32_t>(mLayerId);
    layer.layer_enable = 0;
    layer.src_base_addr = reinterpret_cast<uintptr_t>(slot.address);
    layer.src_phy_addr = ZELFB_PHY_ADDR_LEFT;
    layer.src_fmt = ZELFB_FORMAT_ARGB8888;
    layer.src_pitch = static_cast<uint32_t>(mWidth);
    layer.src_offset_x = 0;
    layer.src_offset_y = 0;
    layer.src_width = static_cast<uint32_t>(mWidth);
    layer.src_height = static_cast<uint32_t>(mHeight);
    layer.tgt_offset_x = 0;
    layer.tgt_offset_y = 0;
    layer.tgt_width = static_cast<uint32_t>(mWidth);
    layer.tgt_height = static_cast<uint32_t>(mHeight);
    layer.layer_rotation = 0;
}

// Undoes registerSlot in the same order: the driver first, then the device mapping. The pixel
// memory itself is freed only by the destructor. For kind 2 the slot's graphic buffer reference is
// dropped here too.
void DisplayBufferQueue::unregisterSlot(Slot& slot) {
    if (slot.address != nullptr) {
        uintptr_t address = reinterpret_cast<uintptr_t>(slot.address);
        if (zelfb::ioctlDevice(mFbFd, ZELFB_UNREGISTER_OVERLAYBUFFER, &address) < 0) {
            HWC_LOGE("[DBQ][%s] Failed to set ZELFB_UNREGISTER_OVERLAYBUFFER (%s)", mName.string(), strerror(errno));
        }
    }
    if (mKind == KIND_2D_ENGINE) {
        if (slot.address != nullptr) {
            GraphicBufferAllocator::get().unmap(slot.address, static_cast<uint32_t>(mSize), mFormat, slot.deviceAddress);
        }
    } else if (mKind == KIND_OVERLAY) {
        auto* record = reinterpret_cast<SorrelLoopMemRecord*>(slot.deviceAddress);
        if (record != nullptr) {
            if (Sorrel_UnRegisterLoopMemory(1, record) < 0) {
                HWC_LOGE("[DBQ][%s] Failed to unregister MVA", mName.string());
            }
            free(record);
            slot.deviceAddress = 0;
        }
        slot.graphicBuffer = nullptr;
    }
}

// Must be called with mMutex held. The timed wait releases the mutex and takes it back before
// returning, so callers check their condition again. A wakeup that does not come from the deadline
// counts as not timed out.
void DisplayBufferQueue::waitLocked(bool* timedOut) {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += kStarvedWaitNs;
    // Carries whole seconds out of tv_nsec, which pthread_cond_timedwait requires to be below one
    // billion. For example, 990,000,000 + 16,000,000 = 1,006,000,000 becomes 6,000,000 ns plus one
    // second.
    while (deadline.tv_nsec >= 1000000000) {
        deadline.tv_nsec -= 1000000000;
        deadline.tv_sec += 1;
    }
    int rc = pthread_cond_timedwait(&mCondition, &mMutex, &deadline);
    if (timedOut) *timedOut = (rc == ETIMEDOUT);
}

// Picks the free slot with the lowest frame number, so the slot that was shown longest ago is
// reused first. Cancelled slots have frame number 0 and win. For example, free slots numbered 7
// and 5 give the slot with 5. The loop repeats until a slot is found. The record then gets the
// slot's memory and last timestamp along with the queue's size and format.
int DisplayBufferQueue::dequeueBuffer(DisplayBuffer* buffer) {
    pthread_mutex_lock(&mMutex);
    int found = -1;
    for (;;) {
        for (int i = 0; i < mCount; i++) {
            if (mSlots[i].state != FREE) continue;
            if (found < 0 || mSlots[i].frameNumber < mSlots[found].frameNumber) found = i;
        }
        if (found >= 0) break;
        if (!mSynchronousMode && !mQueue.empty()) {
            // Asynchronous mode shows only the newest frame, so the one still waiting for the
            // consumer is given up to the frame being made. Waiting instead can deadlock with two
            // slots: the consumer may need a lock the producer holds before it releases its slot.
            found = mQueue.front();
            mQueue.erase(mQueue.begin());
            mSlots[found].graphicBuffer = nullptr;
            if (mVerbose) HWC_LOGD("[DBQ][%s] dequeueBuffer: take back queued buffer (%d)", mName.string(), found);
            broadcastLocked();
            break;
        }
        // The listener runs under mMutex before each wait, so the consumer can be prodded to
        // release a slot.
        if (mListener != nullptr) mListener->onBuffersStarved();
        HWC_LOGW("[DBQ][%s] dequeueBuffer: cannot find available buffer, wait...", mName.string());
        bool timedOut = false;
        waitLocked(&timedOut);
        HWC_LOGW("[DBQ][%s] dequeueBuffer: wake up to find available buffer (%s)", mName.string(),
                 timedOut ? "TIME OUT" : "WAKE");
    }
    Slot& slot = mSlots[found];
    slot.state = DEQUEUED;
    buffer->address = slot.address;
    buffer->deviceAddress = slot.deviceAddress;
    buffer->width = mWidth;
    buffer->height = mHeight;
    buffer->size = mSize;
    buffer->format = mFormat;
    buffer->timestamp = slot.timestamp;
    buffer->frameNumber = slot.frameNumber;
    buffer->index = found;
    if (mVerbose) HWC_LOGD("[DBQ][%s] dequeueBuffer (%d)", mName.string(), found);
    pthread_mutex_unlock(&mMutex);
    return 0;
}

// The caller must own the slot. It is appended in FIFO order. In asynchronous mode, if a frame is
// already waiting, that slot is freed and this one takes its place at the head, so only one frame
// waits. Each queued frame takes the next frame number.
int DisplayBufferQueue::queueBuffer(DisplayBuffer* buffer) {
    pthread_mutex_lock(&mMutex);
    const int index = buffer->index;
    if (index < 0 || index >= mCount) {
        HWC_LOGE("[DBQ][%s] queueBuffer: slot index out of range [0, %d]: %d", mName.string(), mCount, index);
        pthread_mutex_unlock(&mMutex);
        return -EINVAL;
    }
    Slot& slot = mSlots[index];
    if (slot.state != DEQUEUED) {
        HWC_LOGE("[DBQ][%s] queueBuffer: slot %d is not owned by the client (state=%d)", mName.string(), index,
                 slot.state);
        pthread_mutex_unlock(&mMutex);
        return -EINVAL;
    }
    if (mSynchronousMode || mQueue.empty()) {
        mQueue.push_back(index);
    } else {
        // Asynchronous: the newest frame replaces the one still waiting.
        mSlots[mQueue.front()].state = FREE;
        mQueue.front() = index;
    }
    slot.timestamp = buffer->timestamp;
    slot.state = QUEUED;
    // Pre-increment makes the first frame number 1, which leaves 0 for slots that were never
    // queued or were cancelled.
    slot.frameNumber = ++mFrameCounter;
    slot.status = buffer->status;
    // Only overlay queues carry a graphic buffer and geometry. The reference moves into the slot,
    // so the producer's record stops holding it, and the queue's format follows the newest buffer.
    if (mKind == KIND_OVERLAY) {
        slot.graphicBuffer = buffer->graphicBuffer;
        buffer->graphicBuffer = nullptr;
        slot.transform = buffer->transform;
        slot.bufferRect = buffer->bufferRect;
        slot.srcCrop = buffer->srcCrop;
        slot.displayFrame = buffer->displayFrame;
        slot.dstCrop = buffer->dstCrop;
        slot.srcCropL = buffer->srcCropL;
        slot.srcCropR = buffer->srcCropR;
        slot.dstCropL = buffer->dstCropL;
        slot.dstCropR = buffer->dstCropR;
        if (slot.graphicBuffer != nullptr) mFormat = slot.graphicBuffer->getPixelFormat();
    }
    if (mVerbose) HWC_LOGD("[DBQ][%s] queueBuffer (%d)", mName.string(), index);
    broadcastLocked();
    pthread_mutex_unlock(&mMutex);
    return 0;
}

// Returns a slot that was dequeued but not queued to FREE. Index -1, which a record holding no
// slot carries, is refused without a log entry. Other bad indices, and slots that are not
// DEQUEUED, are logged. Setting the frame number to 0 makes this slot the next dequeueBuffer's
// first choice.
int DisplayBufferQueue::cancelBuffer(int index) {
    pthread_mutex_lock(&mMutex);
    int result = 0;
    if (index == -1) {
        result = -EINVAL;
    } else if (index < 0 || index >= mCount) {
        HWC_LOGE("[DBQ][%s] cancelBuffer: slot index out of range [0, %d]: %d", mName.string(), mCount, index);
        result = -EINVAL;
    } else if (mSlots[index].state != DEQUEUED) {
        HWC_LOGE("[DBQ][%s] cancelBuffer: slot %d is not owned by the client (state=%d)", mName.string(), index,
                 mSlots[index].state);
        result = -EINVAL;
    } else {
        HWC_LOGD("[DBQ][%s] cancelBuffer (%d)", mName.string(), index);
        mSlots[index].state = FREE;
        mSlots[index].frameNumber = 0;
        broadcastLocked();
    }
    pthread_mutex_unlock(&mMutex);
    return result;
}

// Takes the oldest queued slot, marks it ACQUIRED and remembers it for dump. For overlay queues
// the graphic buffer moves out to the consumer. A reference also stays in
// mLastAcquiredGraphicBuffer, which picks the dump file's format.
int DisplayBufferQueue::acquireBuffer(DisplayBuffer* buffer) {
    pthread_mutex_lock(&mMutex);
    if (mQueue.empty()) {
        if (mVerbose) HWC_LOGW("[DBQ][%s] acquireBuffer fail", mName.string());
        buffer->index = -1;
        pthread_mutex_unlock(&mMutex);
        return -1;
    }
    const int index = mQueue.front();
    Slot& slot = mSlots[index];
    mLastAcquiredSlot = index;
    slot.state = ACQUIRED;
    buffer->address = slot.address;
    buffer->layer = &slot.layer;
    buffer->timestamp = slot.timestamp;
    buffer->frameNumber = slot.frameNumber;
    buffer->status = slot.status;
    buffer->index = index;
    if (mKind == KIND_OVERLAY) {
        buffer->graphicBuffer = slot.graphicBuffer;
        mLastAcquiredGraphicBuffer = slot.graphicBuffer;
        slot.graphicBuffer = nullptr;
        buffer->transform = slot.transform;
        buffer->bufferRect = slot.bufferRect;
        buffer->srcCrop = slot.srcCrop;
        buffer->displayFrame = slot.displayFrame;
        buffer->dstCrop = slot.dstCrop;
        buffer->srcCropL = slot.srcCropL;
        buffer->srcCropR = slot.srcCropR;
        buffer->dstCropL = slot.dstCropL;
        buffer->dstCropR = slot.dstCropR;
    }
    if (mVerbose) HWC_LOGD("[DBQ][%s] acquireBuffer (%d)", mName.string(), index);
    // The head is removed only after its fields are copied. The broadcast wakes anyone waiting for
    // the queue to drain.
    mQueue.erase(mQueue.begin());
    broadcastLocked();
    pthread_mutex_unlock(&mMutex);
    return 0;
}

// Only an ACQUIRED slot can go back to FREE. Its frame number stays, for dequeueBuffer's
// oldest-first choice. An out-of-range index gives -EINVAL without a log entry.
int DisplayBufferQueue::releaseBuffer(int index) {
    pthread_mutex_lock(&mMutex);
    int result = 0;
    if (index < 0 || index >= mCount) {
        result = -EINVAL;
    } else if (mSlots[index].state == ACQUIRED) {
        mSlots[index].state = FREE;
        if (mVerbose) HWC_LOGD("[DBQ][%s] releaseBuffer (%d)", mName.string(), index);
        broadcastLocked();
    } else {
        HWC_LOGE("[DBQ][%s] attempted to release buffer(%d) with state(%d)", mName.string(), index,
                 mSlots[index].state);
        result = -EINVAL;
    }
    pthread_mutex_unlock(&mMutex);
    return result;
}

// Switching to synchronous mode takes effect at once. Switching to asynchronous mode first waits,
// in 16 ms steps, until the consumer has acquired every queued frame. The wait also ends if
// another caller has already cleared the mode in the meantime.
int DisplayBufferQueue::setSynchronousMode(bool enabled) {
    pthread_mutex_lock(&mMutex);
    if (enabled != mSynchronousMode) {
        if (!enabled) {
            // Let the consumer drain what was queued in order before frames may be dropped.
            while (mSynchronousMode && !mQueue.empty()) waitLocked(nullptr);
        }
        mSynchronousMode = enabled;
        broadcastLocked();
    }
    pthread_mutex_unlock(&mMutex);
    return 0;
}

void DisplayBufferQueue::setConsumerListener(const sp<ConsumerListener>& listener) {
    HWC_LOGI("[DBQ][%s] setConsumerListener", mName.string());
    pthread_mutex_lock(&mMutex);
    mListener = listener;
    pthread_mutex_unlock(&mMutex);
}

// The bounds check uses the slot array rather than mCount, so the third slot can still be read in
// two-slot mode. An index out of range gives -1.
int DisplayBufferQueue::slotState(int slot) {
    if (slot < 0 || slot >= NUM_BUFFER_SLOTS) return -1;
    pthread_mutex_lock(&mMutex);
    int state = mSlots[slot].state;
    pthread_mutex_unlock(&mMutex);
    return state;
}

void* DisplayBufferQueue::slotAddress(int slot) {
    if (slot < 0 || slot >= NUM_BUFFER_SLOTS) return nullptr;
    pthread_mutex_lock(&mMutex);
    void* address = mSlots[slot].address;
    pthread_mutex_unlock(&mMutex);
    return address;
}

size_t DisplayBufferQueue::queuedCount() {
    pthread_mutex_lock(&mMutex);
    size_t n = mQueue.size();
    pthread_mutex_unlock(&mMutex);
    return n;
}

static void logRect(const char* name, int slot, const char* what, const Rect& r) {
    HWC_LOGI("[DBQ][%s] [%d]     %s(%d, %d, %d, %d)", name, slot, what, r.left, r.top, r.right, r.bottom);
}

// 2D engine queues always use one fixed RGBA name. Overlay queues build the name from `index` and
// a suffix taken from the last acquired buffer's pixel format. An unlisted format, or format 0
// when nothing has been acquired, gives an empty name, and then no file is written.
std::string DisplayBufferQueue::dumpFileNameLocked(int index) {
    char name[64];
    if (mKind == KIND_2D_ENGINE) {
        snprintf(name, sizeof(name), "[%s].RGBA", "ovl2");
        return name;
    }
    const int format = mLastAcquiredGraphicBuffer != nullptr ? mLastAcquiredGraphicBuffer->getPixelFormat() : 0;
    const char* suffix = nullptr;
    switch (format) {
        case 1: case 2: case 5: case 0x1FF: suffix = "RGBA"; break;
        case 4: suffix = "RGB565"; break;
        case 0x100: suffix = "i420"; break;
        case 0x32315659: suffix = "yv12"; break;
        default:
            HWC_LOGW("[DBQ][%s] Unknown format (%x)", mName.string(), format);
            return std::string();
    }
    snprintf(name, sizeof(name), "[%s]%d.%s", "ovl1", index, suffix);
    return name;
}

// Logs under the lock so that the slot states shown are consistent. The image is written only when
// some slot has been acquired, the property is -1 or equal to `index`, and that slot is FREE or
// ACQUIRED rather than back with a producer. The file holds mSize raw bytes with no header.
void DisplayBufferQueue::dump(char* /*buffer*/, size_t /*length*/, int index) {
    pthread_mutex_lock(&mMutex);
    const char* name = mName.string();
    for (int i = 0; i < mCount; i++) {
        const Slot& s = mSlots[i];
        HWC_LOGI("[DBQ][%s] [%d] State(%d) Addr(%p) Mva(0x%x)", name, i, s.state, s.address,
                 static_cast<unsigned>(s.deviceAddress));
        HWC_LOGI("[DBQ][%s] [%d] Timestamep(%d) FrameNum(%d)", name, i, static_cast<int>(s.timestamp),
                 static_cast<int>(s.frameNumber));
        if (mKind == KIND_2D_ENGINE) {
            HWC_LOGI("[DBQ][%s] [%d]     GLState(%d) OVLState(%d) BlendNum(%d)", name, i, s.status.glState,
                     s.status.overlayState, s.status.blendCount);
        } else if (mKind == KIND_OVERLAY) {
            HWC_LOGI("[DBQ][%s] [%d]     S3DState(%d), S3DOrientation(%d)", name, i, s.status.s3dState,
                     s.status.s3dOrientation);
            logRect(name, i, "srcCrop", s.srcCrop);
            logRect(name, i, "displayFrame", s.displayFrame);
            logRect(name, i, "dstCrop", s.dstCrop);
            if (s.status.s3dState == 1) {
                logRect(name, i, "srcCropL", s.srcCropL);
                logRect(name, i, "dstCropL", s.dstCropL);
                logRect(name, i, "srcCropR", s.srcCropR);
                logRect(name, i, "dstCropR", s.dstCropR);
            }
        }
    }

    // The property is read on every dump, so it can change at run time. The default of 0 matches
    // only index 0.
    const int wanted = hwc::propertyInt("debug.sf.layerdump", 0);
    if (mLastAcquiredSlot >= 0 && (wanted == -1 || wanted == index)) {
        const Slot& last = mSlots[mLastAcquiredSlot];
        if (last.state != FREE && last.state != ACQUIRED) {
            HWC_LOGW("Last buffer is used in state (%d)", last.state);
        } else {
            std::string file = dumpFileNameLocked(index);
            if (!file.empty() && mSize != 0 && last.address != nullptr) {
                // dumpFolder takes its own mutex, not mMutex, so calling it here while holding the
                // queue lock does not deadlock.
                std::string path = dumpFolder() + file;
                FILE* fp = fopen(path.c_str(), "wb");
                if (fp != nullptr) {
                    fwrite(last.address, 1, static_cast<size_t>(mSize), fp);
                    fclose(fp);
                }
            }
        }
    }
    pthread_mutex_unlock(&mMutex);
}

}  // namespace android
