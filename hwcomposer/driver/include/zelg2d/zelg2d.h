// The 2D graphics engine's driver interface: device path, request code and the command record that
// blends up to four RGB layers into one destination buffer. Addresses are device addresses (those
// the graphic buffer allocator's map hands out); on a 32-bit target the records keep the driver's
// sizes (g2d_layer_t 76 bytes, g2d_command_t 404 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#define ZELG2D_DEV "/dev/zelg2d"

// Executes one g2d_command_t (the 404 of the code is the record's size on the target).
#define ZELG2D_PROCESS 0x41944702UL

#define G2D_MAX_LAYERS 4

// Source and destination format codes.
#define G2D_FMT_RGB565 0x01            // 16-bit 5:6:5, red in the high bits
#define G2D_FMT_BGRA8888 0x04          // bytes B, G, R, A; straight alpha
#define G2D_FMT_BGRA8888_PREMULT 0x05  // bytes B, G, R, A; premultiplied alpha
#define G2D_FMT_RGBA8888_VENDOR 0x06   // bytes R, G, B, A; premultiplied (the vendor RGBA buffers)
#define G2D_FMT_RGB888 0x13            // bytes R, G, B
#define G2D_FMT_RGBA8888 0x14          // bytes R, G, B, A; straight alpha
#define G2D_FMT_RGBA8888_PREMULT 0x15  // bytes R, G, B, A; premultiplied alpha
#define G2D_FMT_RGBX8888 0x16          // bytes R, G, B, unused

// Rotation codes of a layer: bit 0x20000 mirrors the source's x axis, 0x40000 its y axis, and
// 0x10000 then swaps the axes (source x runs down the destination). The layer's destination point
// is where source pixel (0, 0) lands, so a mirrored axis runs from that point towards lower
// coordinates.
#define G2D_ROT_0 0x00000
#define G2D_ROT_SWAP 0x10000
#define G2D_ROT_MIRROR_X 0x20000
#define G2D_ROT_MIRROR_Y 0x40000
#define G2D_ROT_MASK 0x70000
// The command's rotation word for a command that carries inverse matrices.
#define G2D_ROT_LINEAR 0x60000

// Command flags.
#define G2D_FLAG_MATRIX 0x1  // layers whose inverse matrix is not all zero are mapped through it

// Command modes.
#define G2D_MODE_BLEND 2

// One layer of a command: nineteen 32-bit words on the target.
//
// The inverse matrix maps a destination point to a source point (coordinates of pixel corners; the
// engine samples at pixel centres), six 16.16 fixed-point coefficients in row order:
//   source x = inverse[0] * x + inverse[1] * y + inverse[2]
//   source y = inverse[3] * x + inverse[4] * y + inverse[5]
// the first two rows of the inverted 3x3 transform; the third row (projective) is not carried.
// Source coordinates count from the source address, that is from the layer's crop.
struct g2d_layer_t {
    uintptr_t src_addr;     //  0: device address of the first source pixel
    int32_t dst_x;          //  1: where source pixel (0, 0) lands (blits)
    int32_t dst_y;          //  2
    uint32_t width;         //  3: source width and height in pixels
    uint32_t height;        //  4
    uint32_t pitch;         //  5: pixels per source row
    uint32_t src_format;    //  6: G2D_FMT_*
    uint32_t rotation;      //  7: G2D_ROT_* (blits)
    int32_t inverse[6];     //  8: 16.16 inverse matrix (see above)
    uint32_t alpha_enable;  // 14: 0 treats every source pixel as opaque
    uint32_t plane_alpha;   // 15: 0 to 255, multiplies the whole layer
    uint32_t reserved16;    // 16
    uint32_t reserved17;    // 17
    uint32_t enable;        // 18: 1 to draw the layer
};

// One command: 101 32-bit words on the target.
struct g2d_command_t {
    uint32_t mode;          //  0: G2D_MODE_BLEND
    uint32_t flags;         //  1: G2D_FLAG_*
    uint32_t rotation;      //  2: 0, or G2D_ROT_LINEAR with G2D_FLAG_MATRIX
    g2d_layer_t layers[G2D_MAX_LAYERS];  // 3: drawn in order, each over what is below it
    uintptr_t dst_addr;     // 79: device address of the destination buffer
    uint32_t dst_offset_x;  // 80: offsets of the drawn area within the destination
    uint32_t dst_offset_y;  // 81
    uint32_t dst_width;     // 82
    uint32_t dst_height;    // 83
    uint32_t dst_pitch;     // 84: pixels per destination row
    uint32_t dst_format;    // 85: G2D_FMT_*, a 32-bit format
    uint32_t fill_color;    // 86: 0xAARRGGBB the destination starts from when `clear` is 0
    uint32_t clear;         // 87: 0 on a frame's first command (the destination is filled with
                            //     fill_color first), 1 on the following ones (they draw over it)
    uint32_t reserved[13];  // 88
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(g2d_layer_t) == 76, "g2d_layer_t is 76 bytes");
static_assert(offsetof(g2d_layer_t, rotation) == 28);
static_assert(offsetof(g2d_layer_t, inverse) == 32);
static_assert(offsetof(g2d_layer_t, plane_alpha) == 60);
static_assert(offsetof(g2d_layer_t, enable) == 72);
static_assert(sizeof(g2d_command_t) == 404, "g2d_command_t is 404 bytes");
static_assert(offsetof(g2d_command_t, layers) == 12);
static_assert(offsetof(g2d_command_t, dst_addr) == 316);
static_assert(offsetof(g2d_command_t, clear) == 348);
#endif
