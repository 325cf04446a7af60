// android::GraphicBufferAllocator: the process-wide allocator, here with the maker's mapping of a
// CPU block into the display hardware's address space (map/unmap and the device address).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>

#include <ui/PixelFormat.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/Singleton.h>

namespace android {

class GraphicBufferAllocator : public Singleton<GraphicBufferAllocator> {
public:
    // Out of line, so that every library of the process reaches the one instance.
    static GraphicBufferAllocator& get();

    // Maps `size` bytes at vaddr for the hardware and writes their device address (never 0).
    // BAD_VALUE for a null address or out pointer, a zero size, or a block that overlaps one
    // already mapped.
    status_t map(void* vaddr, uint32_t w, uint32_t h, uint32_t size, PixelFormat format,
                 uintptr_t* deviceAddress);
    // Undoes map; BAD_VALUE unless vaddr, size and device address are those of a mapped block.
    status_t unmap(void* vaddr, uint32_t size, PixelFormat format, uintptr_t deviceAddress);
    // Device address of the mapped block that holds vaddr, or 0.
    uintptr_t deviceAddressOf(const void* vaddr) const;
    // Device address of [vaddr, vaddr + size) when one mapped block holds all of it, else 0.
    uintptr_t deviceAddressOf(const void* vaddr, size_t size) const;
    // CPU address of [deviceAddress, deviceAddress + size) when one mapped block holds all of it,
    // else null: how the hardware's side reaches the memory a device address names.
    void* cpuAddressOf(uintptr_t deviceAddress, size_t size) const;
    size_t mappedCount() const;

private:
    friend class Singleton<GraphicBufferAllocator>;
    GraphicBufferAllocator() = default;

    struct Block {
        size_t size;
        uintptr_t deviceAddress;
    };
    mutable Mutex mLock;
    std::map<uintptr_t, Block> mBlocks;  // by CPU address
    uintptr_t mNextDeviceAddress = 0x20000000;
};

}  // namespace android
