// The image-path library: copies one image into another while cropping, scaling, rotating and
// converting it, and registers the memory the hardware writes into.
//
// Format codes. Sources: 1 RGB565, 4 BGRA 8888 (bytes B, G, R, A), 5 RGBA 8888 (bytes R, G, B, A),
// 8 I420 (Y, U, V planes; chroma rows ceil(pitch / 2) bytes), 15 YV12 (Y, V, U planes; chroma rows
// ALIGN(pitch / 2, 16) bytes). Destinations: 1 RGB565, 4 BGRA 8888, 12 YUYV 4:2:2.
// Rotation codes: the low two bits turn the image clockwise by that many quarter turns, then bit 2
// mirrors it left to right. So 0 none, 1 90°, 2 180°, 3 270°, 4 mirror, 5 90° then mirror,
// 6 180° then mirror (a vertical flip), 7 270° then mirror.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    SORREL_FMT_RGB565 = 1,
    SORREL_FMT_BGRA8888 = 4,
    SORREL_FMT_RGBA8888 = 5,
    SORREL_FMT_I420 = 8,
    SORREL_FMT_YUYV = 12,
    SORREL_FMT_YV12 = 15,
};

enum {
    SORREL_ROT_0 = 0,
    SORREL_ROT_90 = 1,
    SORREL_ROT_180 = 2,
    SORREL_ROT_270 = 3,
    SORREL_MIRROR = 4,
};

// The copy request: 23 32-bit words on the target (92 bytes), zero-filled before use.
struct SorrelBitBltRequest {
    uint32_t reserved0;     //  0
    uint32_t src_x;         //  1
    uint32_t src_y;         //  2
    uint32_t src_w;         //  3
    uint32_t src_pitch;     //  4: pixels per source row
    uint32_t src_h;         //  5
    uint32_t src_buf_h;     //  6: rows of the source buffer
    uintptr_t src_addr;     //  7
    uint32_t src_fmt;       //  8
    uint32_t dst_w;         //  9: size after rotation and scaling
    uint32_t dst_h;         // 10
    uintptr_t dst_addr;     // 11: must lie in registered loop memory
    uint32_t dst_fmt;       // 12
    uint32_t dst_pitch;     // 13: pixels per destination row
    uint32_t rotate;        // 14
    uint32_t pq_flag;       // 15: picture quality, 0 or 1
    uint32_t reserved[7];   // 16 to 22
};

// The registration request: eleven 32-bit words on the target.
struct SorrelLoopMemRequest {
    uint32_t mem_type;      // 1
    uintptr_t addr;
    uint32_t size;
    uint32_t bpp;           // bytes per pixel (4)
    uint32_t width;
    uint32_t height;
    uint32_t rect_x;        // region the hardware writes: x, y, width, height
    uint32_t rect_y;
    uint32_t rect_w;
    uint32_t rect_h;
    uint32_t rotate;        // 0
};

// The registration record filled by the library: fifteen 32-bit words on the target (60 bytes).
struct SorrelLoopMemRecord {
    uint32_t magic;         // set while registered
    uint32_t handle;        // registration number
    uint32_t mva;           // device address of the block
    uintptr_t addr;
    uint32_t size;
    uint32_t width;
    uint32_t height;
    uint32_t reserved[8];
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(SorrelBitBltRequest) == 92, "the copy request is 92 bytes");
static_assert(sizeof(SorrelLoopMemRequest) == 44, "the registration request is eleven words");
static_assert(sizeof(SorrelLoopMemRecord) == 60, "the registration record is 60 bytes");
#endif

extern "C" {

// 0 on success. A refused request returns a negative errno value and copies nothing: -EFAULT for
// a null request or address, or a destination outside registered loop memory; -EINVAL for an
// unknown format or rotation code, a zero size, a source rectangle outside the source buffer, or
// a destination wider than its pitch; -ENOSPC when the destination does not fit its registered block.
int Sorrel_BitBlt(SorrelBitBltRequest* request);

// client must be 1. Fills the zeroed record; 0 on success, negative on failure (-EINVAL for a bad
// request or client, -EFAULT for null pointers, -EBUSY for a block that overlaps a registered one
// or a record that is already registered).
int Sorrel_RegisterLoopMemory(int client, const SorrelLoopMemRequest* request, SorrelLoopMemRecord* record);

// Undoes a registration; negative (-EINVAL) for a record that is not a live registration.
int Sorrel_UnRegisterLoopMemory(int client, SorrelLoopMemRecord* record);

}  // extern "C"

namespace sorrel {
// Number of live registrations (for leak checks in tests).
size_t registeredCount();
}
