// android::GraphicBuffer: an image buffer in CPU memory with a handle, a stride and a pixel format.
//
// Memory layout: packed formats hold height rows of stride pixels (stride = width rounded up to
// 16). YV12: a Y plane of stride x height bytes (stride a multiple of 16), then V, then U, each of
// ALIGN(stride / 2, 16) x ceil(height / 2) bytes. I420: stride = width; Y, then U, then V, the
// chroma planes ceil(width / 2) x ceil(height / 2) bytes.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <cutils/native_handle.h>
#include <hardware/gralloc.h>
#include <ui/PixelFormat.h>
#include <ui/Rect.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

class GraphicBuffer : public virtual RefBase {
public:
    enum {
        USAGE_SW_READ_RARELY = GRALLOC_USAGE_SW_READ_RARELY,
        USAGE_SW_READ_OFTEN = GRALLOC_USAGE_SW_READ_OFTEN,
        USAGE_SW_READ_MASK = GRALLOC_USAGE_SW_READ_MASK,
        USAGE_SW_WRITE_RARELY = GRALLOC_USAGE_SW_WRITE_RARELY,
        USAGE_SW_WRITE_OFTEN = GRALLOC_USAGE_SW_WRITE_OFTEN,
        USAGE_SW_WRITE_MASK = GRALLOC_USAGE_SW_WRITE_MASK,
        USAGE_HW_TEXTURE = GRALLOC_USAGE_HW_TEXTURE,
        USAGE_HW_RENDER = GRALLOC_USAGE_HW_RENDER,
        USAGE_HW_2D = GRALLOC_USAGE_HW_2D,
        USAGE_HW_COMPOSER = GRALLOC_USAGE_HW_COMPOSER,
    };

    GraphicBuffer();
    // Allocates zeroed memory, mapped for the hardware (GraphicBufferAllocator) when the usage has
    // USAGE_HW_2D; initCheck() is NO_MEMORY for a zero size and BAD_VALUE for an
    // unknown format (the buffer then has no memory and cannot be locked).
    GraphicBuffer(uint32_t w, uint32_t h, PixelFormat format, uint32_t usage);

    status_t initCheck() const { return mInitCheck; }
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    uint32_t getStride() const { return stride; }
    uint32_t getUsage() const { return usage; }
    PixelFormat getPixelFormat() const { return format; }
    Rect getBounds() const { return Rect(width, height); }
    // Total bytes of the buffer's memory.
    size_t getSize() const { return mData.size(); }

    // Maps the buffer for CPU access; *vaddr is the buffer's first byte whatever the rectangle.
    // BAD_VALUE when the usage asks for no CPU access, the rectangle is not inside the buffer or
    // the buffer has no memory; INVALID_OPERATION when it is already locked.
    status_t lock(uint32_t usage, void** vaddr);
    status_t lock(uint32_t usage, const Rect& rect, void** vaddr);
    // INVALID_OPERATION when the buffer is not locked.
    status_t unlock();
    bool isLocked() const { return mLocked.load(); }
    int lockCount() const { return mLockCount.load(); }

    // Makes the following lock calls fail with `error` (0 restores normal locking); for tests.
    void setLockError(status_t error) { mLockError.store(error); }

    // Direct access to the memory, for producers that fill the buffer without locking.
    uint8_t* data() { return mData.data(); }
    const uint8_t* data() const { return mData.data(); }

    // The fields the platform exposes publicly.
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    PixelFormat format;
    uint32_t usage;
    buffer_handle_t handle;

protected:
    virtual ~GraphicBuffer();

private:
    status_t mInitCheck;
    std::vector<uint8_t> mData;
    native_handle_t* mHandle;
    uintptr_t mDeviceAddress = 0;  // set while mapped for the hardware
    std::atomic<bool> mLocked;
    std::atomic<int> mLockCount;
    std::atomic<status_t> mLockError;
};

// Stride (in pixels), memory size and plane offsets of a buffer; false for an unknown format.
struct BufferLayout {
    uint32_t stride;          // pixels per row of the first plane
    uint32_t chromaStride;    // bytes per row of a chroma plane (planar formats)
    size_t size;              // total bytes
    size_t plane1Offset;      // second plane (U for I420, V for YV12)
    size_t plane2Offset;      // third plane
};
bool computeBufferLayout(uint32_t w, uint32_t h, PixelFormat format, BufferLayout* out);

}  // namespace android
