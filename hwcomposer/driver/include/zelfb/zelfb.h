// The display controller's driver interface: device paths, request codes and argument records.
// Address fields are pointer-sized on the host; on a 32-bit target the records keep the driver's
// sizes (fb_overlay_layer 80 bytes).
#pragma once
#include <linux/fb.h>  // FBIOGET_VSCREENINFO, struct fb_var_screeninfo

#include <cstddef>
#include <cstdint>

#define ZELFB_DEV_FB "/dev/graphics/fb0"
#define ZELFB_DEV_VSYNC "/dev/zelfb_vsync"
#define ZELFB_DEV_TVOUT "/dev/TV-out"

// Framebuffer requests ("/dev/graphics/fb0").
#define ZELFB_GET_OVERLAY_LAYER_COUNT 0x80044F32UL  // out: int
#define ZELFB_SET_VIDEO_LAYERS 0x40504F33UL         // fb_overlay_layer[overlay count]
#define ZELFB_SET_OVERLAY_LAYER 0x40504F2DUL        // one fb_overlay_layer
#define ZELFB_FBLAYER_ENABLE 0x40044F4FUL           // int*: 1 show, 0 hide the framebuffer layer
#define ZELFB_REGISTER_OVERLAYBUFFER 0x40084F37UL   // zelfb_overlay_buffer*
#define ZELFB_UNREGISTER_OVERLAYBUFFER 0x40044F38UL // uintptr_t*: the buffer address
#define ZELFB_SET_ORIENTATION 0x40044F3EUL          // value: orientation 0 to 3
#define ZELFB_SET_COMPOSING3D 0x40044F42UL          // value: composing mode 0 to 4
#define ZELFB_GETFPS 0x40044F4DUL                   // out: unsigned int, hundredths of a hertz
#define ZELFB_TRIG_OVERLAY_OUT 0x4F2EUL             // value 0: the layers set so far reach the screen
#define ZELFB_2D_TEARDOWN 0x4F31UL                  // no argument: the 2D engine is torn down
// Vsync device ("/dev/zelfb_vsync").
#define ZELFB_VSYNC_WAIT 0x5601UL                   // no argument: returns at the next vsync
// TV-out device ("/dev/TV-out").
#define TVOUT_POST_VIDEO_BUFFER 0x40044F4AUL        // tvout_post_request*
#define TVOUT_LEAVE_VIDEO_BUFFER 0x40044F4BUL       // value 0

// Overlay source formats: the low byte is the bytes per pixel.
#define ZELFB_FORMAT_ARGB8888 0x404  // 32-bit, bytes B, G, R, A
#define ZELFB_FORMAT_XRGB8888 0x504  // 32-bit, bytes B, G, R, unused
#define ZELFB_FORMAT_RGB565 0x102
#define ZELFB_FORMAT_YUYV 0x602      // packed 4:2:2, bytes Y0, U, Y1, V

// Placeholders the composer writes into the physical address field.
#define ZELFB_PHY_ADDR_LEFT 0xDEADBEEFu
#define ZELFB_PHY_ADDR_RIGHT 0xBAADBEEFu

// The overlay layer record: twenty 32-bit words on the target.
struct fb_overlay_layer {
    uint32_t layer_id;        //  0
    uint32_t layer_enable;    //  1
    uintptr_t src_base_addr;  //  2: CPU address of the source buffer
    uintptr_t src_phy_addr;   //  3
    uint32_t reserved4;       //  4
    uint32_t src_fmt;         //  5: ZELFB_FORMAT_*
    uint32_t reserved6;       //  6
    uint32_t reserved7;       //  7
    uint32_t src_pitch;       //  8: pixels per source row
    uint32_t src_offset_x;    //  9
    uint32_t src_offset_y;    // 10
    uint32_t src_width;       // 11
    uint32_t src_height;      // 12
    uint32_t tgt_offset_x;    // 13
    uint32_t tgt_offset_y;    // 14
    uint32_t tgt_width;       // 15
    uint32_t tgt_height;      // 16
    uint32_t layer_rotation;  // 17: 0 only
    uint32_t layer_type;      // 18: 0 plain, 1 to 4 stereoscopic halves
    uint32_t reserved19;      // 19
};

// ZELFB_REGISTER_OVERLAYBUFFER argument: two words.
struct zelfb_overlay_buffer {
    uintptr_t addr;
    uintptr_t size;
};

// TVOUT_POST_VIDEO_BUFFER argument: five words.
#define TVOUT_POST_MAGIC 0xDEADBEEFu
struct tvout_post_request {
    uint32_t magic;      // TVOUT_POST_MAGIC
    uintptr_t src_addr;
    uint32_t format;     // 0 RGB565, 1 I420, 4 YV12
    uint32_t width;
    uint32_t height;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(fb_overlay_layer) == 80, "fb_overlay_layer is 80 bytes");
static_assert(offsetof(fb_overlay_layer, src_fmt) == 20);
static_assert(offsetof(fb_overlay_layer, src_pitch) == 32);
static_assert(offsetof(fb_overlay_layer, layer_type) == 72);
static_assert(sizeof(zelfb_overlay_buffer) == 8);
static_assert(sizeof(tvout_post_request) == 20);
#endif
