// Graphic buffers in CPU memory, the allocator's device mapping, and pixel sizes.
#include <ui/GraphicBuffer.h>
#include <ui/GraphicBufferAllocator.h>

#include <cstdlib>

namespace android {

// Returns 0 for any format not listed, including the planar YUV formats, which computeBufferLayout
// handles before it asks.
size_t bytesPerPixel(PixelFormat format) {
    switch (format) {
        case HAL_PIXEL_FORMAT_RGBA_8888:
        case HAL_PIXEL_FORMAT_RGBX_8888:
        case HAL_PIXEL_FORMAT_BGRA_8888:
        case HAL_PIXEL_FORMAT_VENDOR_RGBA:
            return 4;
        case HAL_PIXEL_FORMAT_RGB_888:
            return 3;
        case HAL_PIXEL_FORMAT_RGB_565:
            return 2;
        default:
            return 0;
    }
}

// Example I420 5x3: stride 5, chroma stride 3, plane offsets 15 and 21, size 27; YV12 20x10:
// stride 32, chroma stride 16, offsets 320 and 400, size 480; RGBA 20x2: stride 32, size 256. On
// false the out layout is left untouched.
bool computeBufferLayout(uint32_t w, uint32_t h, PixelFormat format, BufferLayout* out) {
    BufferLayout l{};
    // Chroma planes cover half the rows, rounded up: a height of 3 gives 2.
    const size_t halfH = (static_cast<size_t>(h) + 1) / 2;
    switch (format) {
        case HAL_PIXEL_FORMAT_I420:
            l.stride = w;
            l.chromaStride = (w + 1) / 2;
            l.plane1Offset = static_cast<size_t>(l.stride) * h;
            l.plane2Offset = l.plane1Offset + static_cast<size_t>(l.chromaStride) * halfH;
            l.size = l.plane2Offset + static_cast<size_t>(l.chromaStride) * halfH;
            break;
        case HAL_PIXEL_FORMAT_YV12:
            // Rounds the width up to a multiple of 16: 20 gives 32.
            l.stride = (w + 15) & ~15u;
            l.chromaStride = ((l.stride / 2) + 15) & ~15u;
            l.plane1Offset = static_cast<size_t>(l.stride) * h;
            l.plane2Offset = l.plane1Offset + static_cast<size_t>(l.chromaStride) * halfH;
            l.size = l.plane2Offset + static_cast<size_t>(l.chromaStride) * halfH;
            break;
        default: {
            const size_t bpp = bytesPerPixel(format);
            if (bpp == 0) return false;
            l.stride = (w + 15) & ~15u;
            l.size = static_cast<size_t>(l.stride) * h * bpp;
            break;
        }
    }
    *out = l;
    return true;
}

// A default buffer has no handle and no data and reports NO_INIT.
GraphicBuffer::GraphicBuffer()
    : width(0), height(0), stride(0), format(0), usage(0), handle(nullptr), mInitCheck(NO_INIT),
      mHandle(nullptr), mLocked(false), mLockCount(0), mLockError(0) {}

// The handle is allocated before any check, so even a buffer that fails gets one; an unsupported
// format gives BAD_VALUE, a zero dimension NO_MEMORY, and in both cases stride stays 0 and no data
// is allocated.
GraphicBuffer::GraphicBuffer(uint32_t w, uint32_t h, PixelFormat fmt, uint32_t u) : GraphicBuffer() {
    width = w;
    height = h;
    format = fmt;
    usage = u;
    // Every buffer gets a handle of its own, so handles tell buffers apart.
    mHandle = static_cast<native_handle_t*>(calloc(1, sizeof(native_handle_t)));
    mHandle->version = sizeof(native_handle_t);
    handle = mHandle;
    BufferLayout layout;
    if (!computeBufferLayout(w, h, fmt, &layout)) {
        mInitCheck = BAD_VALUE;
        return;
    }
    if (w == 0 || h == 0) {
        mInitCheck = NO_MEMORY;
        return;
    }
    stride = layout.stride;
    // The pixel data is zero-filled at the full layout size.
    mData.assign(layout.size, 0);
    mInitCheck = NO_ERROR;
    // Buffers for the 2D engine are mapped for the hardware for as long as they live.
    if ((usage & USAGE_HW_2D) &&
        GraphicBufferAllocator::get().map(mData.data(), w, h, static_cast<uint32_t>(mData.size()), fmt,
                                          &mDeviceAddress) != NO_ERROR) {
        // A failed mapping leaves the buffer usable from the CPU with no device address.
        mDeviceAddress = 0;
    }
}

// Unmaps only a mapped buffer, with the same address and size used when mapping, so the
// allocator's exact-match lookup succeeds.
GraphicBuffer::~GraphicBuffer() {
    if (mDeviceAddress) {
        GraphicBufferAllocator::get().unmap(mData.data(), static_cast<uint32_t>(mData.size()), format,
                                            mDeviceAddress);
    }
    free(mHandle);
}

status_t GraphicBuffer::lock(uint32_t u, void** vaddr) { return lock(u, getBounds(), vaddr); }

// Checks run in order: null out pointer, a stored lock error, failed construction, a usage without
// software read or write, and a rectangle outside the buffer. Only one lock may be held; a second
// gives INVALID_OPERATION.
status_t GraphicBuffer::lock(uint32_t u, const Rect& rect, void** vaddr) {
    if (!vaddr) return BAD_VALUE;
    if (const status_t err = mLockError.load()) return err;
    if (mInitCheck != NO_ERROR) return BAD_VALUE;
    if ((u & (USAGE_SW_READ_MASK | USAGE_SW_WRITE_MASK)) == 0) return BAD_VALUE;
    if (rect.left < 0 || rect.top < 0 || rect.right > static_cast<int32_t>(width) ||
        rect.bottom > static_cast<int32_t>(height) || !rect.isValid()) {
        return BAD_VALUE;
    }
    bool expected = false;
    if (!mLocked.compare_exchange_strong(expected, true)) return INVALID_OPERATION;
    // Counts successful locks; unlock does not decrement it.
    mLockCount.fetch_add(1);
    *vaddr = mData.data();
    return NO_ERROR;
}

// Unlocking a buffer that is not locked gives INVALID_OPERATION.
status_t GraphicBuffer::unlock() {
    bool expected = true;
    if (!mLocked.compare_exchange_strong(expected, false)) return INVALID_OPERATION;
    return NO_ERROR;
}

// Refuses any range overlapping a mapped block, whether the next block starts before this range
// ends or the previous one ends past its start. Device addresses advance by the size rounded up to
// 4096, so 5000 bytes reserve 8192, and are not reused after unmap.
status_t GraphicBufferAllocator::map(void* vaddr, uint32_t, uint32_t, uint32_t size, PixelFormat,
                                     uintptr_t* deviceAddress) {
    if (!vaddr || !deviceAddress || size == 0) return BAD_VALUE;
    Mutex::Autolock _l(mLock);
    const uintptr_t start = reinterpret_cast<uintptr_t>(vaddr);
    auto next = mBlocks.lower_bound(start);
    if (next != mBlocks.end() && next->first < start + size) return BAD_VALUE;
    if (next != mBlocks.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second.size > start) return BAD_VALUE;
    }
    const uintptr_t device = mNextDeviceAddress;
    mNextDeviceAddress += (static_cast<uintptr_t>(size) + 0xFFF) & ~static_cast<uintptr_t>(0xFFF);
    mBlocks[start] = Block{size, device};
    *deviceAddress = device;
    return NO_ERROR;
}

// The CPU address, size and device address must all match one mapped block, otherwise nothing is
// removed and BAD_VALUE is returned.
status_t GraphicBufferAllocator::unmap(void* vaddr, uint32_t size, PixelFormat, uintptr_t deviceAddress) {
    Mutex::Autolock _l(mLock);
    auto it = mBlocks.find(reinterpret_cast<uintptr_t>(vaddr));
    if (it == mBlocks.end() || it->second.size != size || it->second.deviceAddress != deviceAddress) {
        return BAD_VALUE;
    }
    mBlocks.erase(it);
    return NO_ERROR;
}

GraphicBufferAllocator& GraphicBufferAllocator::get() { return getInstance(); }

// Checks a single byte at the address.
uintptr_t GraphicBufferAllocator::deviceAddressOf(const void* vaddr) const { return deviceAddressOf(vaddr, 1); }

// Finds the last block starting at or before the address and requires the whole range inside it;
// for a block at 0x1000 of 0x100 bytes, 0x10F0 with size 0x20 leaves only 0x10 bytes and returns
// 0.
uintptr_t GraphicBufferAllocator::deviceAddressOf(const void* vaddr, size_t size) const {
    Mutex::Autolock _l(mLock);
    const uintptr_t a = reinterpret_cast<uintptr_t>(vaddr);
    auto it = mBlocks.upper_bound(a);
    if (it == mBlocks.begin()) return 0;
    --it;
    if (a - it->first >= it->second.size || size > it->second.size - (a - it->first)) return 0;
    return it->second.deviceAddress + (a - it->first);
}

// Returns the CPU address in the first block that holds the whole device range, or nullptr when
// none does.
void* GraphicBufferAllocator::cpuAddressOf(uintptr_t deviceAddress, size_t size) const {
    Mutex::Autolock _l(mLock);
    // Device addresses grow with the CPU-ordered map's insertion order, not its key order.
    for (const auto& [cpu, block] : mBlocks) {
        if (deviceAddress < block.deviceAddress) continue;
        const uintptr_t offset = deviceAddress - block.deviceAddress;
        if (offset >= block.size || size > block.size - offset) continue;
        return reinterpret_cast<void*>(cpu + offset);
    }
    return nullptr;
}

// Counts the blocks currently mapped; a buffer whose mapping failed adds none.
size_t GraphicBufferAllocator::mappedCount() const {
    Mutex::Autolock _l(mLock);
    return mBlocks.size();
}

}  // namespace android
