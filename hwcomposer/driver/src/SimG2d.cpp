// The simulated 2D engine: checks a command as the hardware's driver would and blends its layers
// with pixman (format conversion, premultiplied blending, plane alpha, affine sampling).
#include "SimG2d.h"

#include <pixman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <ui/GraphicBufferAllocator.h>

namespace zelfb {

namespace {

// Larger sides than any panel the engine drives: a bound on what one command may ask.
constexpr uint32_t kMaxSide = 8192;

struct FormatInfo {
    uint32_t bytes;                    // bytes per pixel
    pixman_format_code_t pixman;       // the layout as pixman reads it (alpha as stored)
    pixman_format_code_t opaque;       // the same layout with its alpha ignored
    bool straight;                     // colour channels not multiplied by alpha
};

bool formatInfo(uint32_t code, FormatInfo* out) {
    switch (code) {
        case G2D_FMT_RGB565: *out = {2, PIXMAN_r5g6b5, PIXMAN_r5g6b5, false}; return true;
        case G2D_FMT_BGRA8888: *out = {4, PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, true}; return true;
        case G2D_FMT_BGRA8888_PREMULT: *out = {4, PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, false}; return true;
        case G2D_FMT_RGBA8888_VENDOR: *out = {4, PIXMAN_a8b8g8r8, PIXMAN_x8b8g8r8, false}; return true;
        case G2D_FMT_RGB888: *out = {3, PIXMAN_b8g8r8, PIXMAN_b8g8r8, false}; return true;
        case G2D_FMT_RGBA8888: *out = {4, PIXMAN_a8b8g8r8, PIXMAN_x8b8g8r8, true}; return true;
        case G2D_FMT_RGBA8888_PREMULT: *out = {4, PIXMAN_a8b8g8r8, PIXMAN_x8b8g8r8, false}; return true;
        case G2D_FMT_RGBX8888: *out = {4, PIXMAN_x8b8g8r8, PIXMAN_x8b8g8r8, false}; return true;
        default: return false;
    }
}

struct ImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

// A checked layer, ready to draw.
struct Plan {
    FormatInfo format;
    uint8_t* bits;              // the 4-byte aligned word at or before the first source pixel
    uint32_t lead;              // pixels between `bits` and the first source pixel
    uint32_t strideBytes;
    pixman_transform_t transform;  // destination point -> source point
    pixman_box32_t target;         // the destination pixels the layer may touch
};

bool isMatrixLayer(const g2d_command_t& c, const g2d_layer_t& l) {
    return (c.flags & G2D_FLAG_MATRIX) && std::any_of(l.inverse, l.inverse + 6, [](int32_t v) { return v != 0; });
}

// For a blit: the destination rectangle and the destination-to-source mapping of pixel centres.
// A source axis that runs forward maps centre d to d - start; one that runs backward (mirrored)
// maps it to start + 1 - d.
void blitGeometry(const g2d_layer_t& l, Plan* plan) {
    const bool swap = l.rotation & G2D_ROT_SWAP;
    const int ex = (l.rotation & G2D_ROT_MIRROR_X) ? -1 : 1;
    const int ey = (l.rotation & G2D_ROT_MIRROR_Y) ? -1 : 1;
    const int64_t w = l.width, h = l.height;
    // Along the destination's x axis runs the source's x (or, swapped, its y) axis.
    const int xdir = swap ? ey : ex, ydir = swap ? ex : ey;
    const int64_t xlen = swap ? h : w, ylen = swap ? w : h;
    const int64_t x0 = xdir > 0 ? l.dst_x : l.dst_x - (xlen - 1);
    const int64_t y0 = ydir > 0 ? l.dst_y : l.dst_y - (ylen - 1);
    plan->target = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x0 + xlen),
                    static_cast<int32_t>(y0 + ylen)};
    // src = dir * dst + offset, per axis, in 16.16.
    const pixman_fixed_t xoff = xdir > 0 ? pixman_int_to_fixed(-l.dst_x) : pixman_int_to_fixed(l.dst_x + 1);
    const pixman_fixed_t yoff = ydir > 0 ? pixman_int_to_fixed(-l.dst_y) : pixman_int_to_fixed(l.dst_y + 1);
    const pixman_fixed_t one = pixman_fixed_1;
    pixman_transform_t& t = plan->transform;
    memset(&t, 0, sizeof t);
    t.matrix[2][2] = one;
    if (!swap) {
        t.matrix[0][0] = xdir * one;
        t.matrix[0][2] = xoff;
        t.matrix[1][1] = ydir * one;
        t.matrix[1][2] = yoff;
    } else {
        // Source x follows the destination's y, source y the destination's x.
        t.matrix[0][1] = ydir * one;
        t.matrix[0][2] = yoff;
        t.matrix[1][0] = xdir * one;
        t.matrix[1][2] = xoff;
    }
}

int planLayer(const g2d_command_t& c, const g2d_layer_t& l, Plan* plan) {
    if (l.enable != 1 || l.alpha_enable > 1 || l.plane_alpha > 255) return EINVAL;
    if (!formatInfo(l.src_format, &plan->format)) return EINVAL;
    if ((l.rotation & ~static_cast<uint32_t>(G2D_ROT_MASK)) != 0) return EINVAL;
    if (l.width == 0 || l.height == 0 || l.width > kMaxSide || l.height > kMaxSide) return EINVAL;
    if (l.pitch < l.width || l.pitch > kMaxSide) return EINVAL;
    const uint32_t bpp = plan->format.bytes;
    plan->strideBytes = l.pitch * bpp;
    // Rows start on 4-byte boundaries, and so does the first pixel (or a whole number of pixels
    // before it): what the engine's fetch unit reads.
    const uint32_t misalign = static_cast<uint32_t>(l.src_addr & 3);
    if (plan->strideBytes % 4 != 0 || misalign % bpp != 0) return EINVAL;
    plan->lead = misalign / bpp;
    const uintptr_t first = l.src_addr - misalign;
    const size_t bytes = (static_cast<size_t>(l.height) - 1) * plan->strideBytes + (l.width + plan->lead) * bpp;
    plan->bits = static_cast<uint8_t*>(android::GraphicBufferAllocator::get().cpuAddressOf(first, bytes));
    if (plan->bits == nullptr) return EFAULT;

    if (isMatrixLayer(c, l)) {
        pixman_transform_t& t = plan->transform;
        memset(&t, 0, sizeof t);
        for (int i = 0; i < 3; i++) {
            t.matrix[0][i] = l.inverse[i];
            t.matrix[1][i] = l.inverse[3 + i];
        }
        t.matrix[2][2] = pixman_fixed_1;
        plan->target = {0, 0, static_cast<int32_t>(c.dst_width), static_cast<int32_t>(c.dst_height)};
    } else {
        blitGeometry(l, plan);
        if (plan->target.x1 < 0 || plan->target.y1 < 0 || plan->target.x2 > static_cast<int32_t>(c.dst_width) ||
            plan->target.y2 > static_cast<int32_t>(c.dst_height)) {
            return EINVAL;
        }
    }
    // Source coordinates count from the first pixel, which sits `lead` pixels into the image.
    plan->transform.matrix[0][2] += pixman_int_to_fixed(static_cast<int>(plan->lead));
    return 0;
}

// The layer as a premultiplied pixman image with its sampling set up.
Image sourceImage(const g2d_layer_t& l, const Plan& p) {
    const int width = static_cast<int>(l.width + p.lead), height = static_cast<int>(l.height);
    uint32_t* bits = reinterpret_cast<uint32_t*>(p.bits);
    const int stride = static_cast<int>(p.strideBytes);
    Image image;
    if (!l.alpha_enable) {
        image.reset(pixman_image_create_bits(p.format.opaque, width, height, bits, stride));
    } else if (!p.format.straight) {
        image.reset(pixman_image_create_bits(p.format.pixman, width, height, bits, stride));
    } else {
        // Straight alpha: the colour (read as opaque) IN the pixel's own alpha gives the
        // premultiplied pixel.
        Image colour(pixman_image_create_bits(p.format.opaque, width, height, bits, stride));
        Image alpha(pixman_image_create_bits(p.format.pixman, width, height, bits, stride));
        image.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, 0));
        if (!colour || !alpha || !image) return nullptr;
        pixman_image_composite32(PIXMAN_OP_SRC, colour.get(), alpha.get(), image.get(), 0, 0, 0, 0, 0, 0, width,
                                 height);
    }
    if (!image) return nullptr;
    pixman_image_set_transform(image.get(), &p.transform);
    pixman_image_set_filter(image.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(image.get(), PIXMAN_REPEAT_NONE);
    return image;
}

}  // namespace

int executeG2dCommand(const g2d_command_t& c, int* layers) {
    *layers = 0;
    if (c.mode != G2D_MODE_BLEND || (c.flags & ~static_cast<uint32_t>(G2D_FLAG_MATRIX)) != 0 || c.clear > 1) {
        return EINVAL;
    }
    if (c.rotation != 0 && !(c.rotation == G2D_ROT_LINEAR && (c.flags & G2D_FLAG_MATRIX))) return EINVAL;

    FormatInfo dstFormat;
    if (!formatInfo(c.dst_format, &dstFormat) || dstFormat.bytes != 4) return EINVAL;
    if (c.dst_width == 0 || c.dst_height == 0 || c.dst_pitch > kMaxSide || c.dst_height > kMaxSide ||
        static_cast<uint64_t>(c.dst_offset_x) + c.dst_width > c.dst_pitch || c.dst_offset_y > kMaxSide) {
        return EINVAL;
    }
    if (c.dst_addr & 3) return EINVAL;
    const size_t rowBytes = static_cast<size_t>(c.dst_pitch) * 4;
    const size_t dstBytes = (static_cast<size_t>(c.dst_offset_y) + c.dst_height - 1) * rowBytes +
                            (static_cast<size_t>(c.dst_offset_x) + c.dst_width) * 4;
    auto* dstBase = static_cast<uint8_t*>(android::GraphicBufferAllocator::get().cpuAddressOf(c.dst_addr, dstBytes));
    if (dstBase == nullptr) return EFAULT;

    Plan plans[G2D_MAX_LAYERS];
    int count = 0;
    for (const g2d_layer_t& l : c.layers) {
        if (l.enable == 0) continue;
        if (const int error = planLayer(c, l, &plans[count])) return error;
        ++count;
    }
    if (count == 0) return EINVAL;
    *layers = count;

    uint8_t* origin = dstBase + c.dst_offset_y * rowBytes + static_cast<size_t>(c.dst_offset_x) * 4;
    Image dst(pixman_image_create_bits(dstFormat.pixman, static_cast<int>(c.dst_width),
                                       static_cast<int>(c.dst_height), reinterpret_cast<uint32_t*>(origin),
                                       static_cast<int>(rowBytes)));
    if (!dst) return ENOMEM;
    if (c.clear == 0) {
        const pixman_color_t fill = {static_cast<uint16_t>(((c.fill_color >> 16) & 0xFF) * 0x101),
                                     static_cast<uint16_t>(((c.fill_color >> 8) & 0xFF) * 0x101),
                                     static_cast<uint16_t>((c.fill_color & 0xFF) * 0x101),
                                     static_cast<uint16_t>((c.fill_color >> 24) * 0x101)};
        const pixman_rectangle16_t all = {0, 0, static_cast<uint16_t>(c.dst_width), static_cast<uint16_t>(c.dst_height)};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst.get(), &fill, 1, &all);
    }
    int drawn = 0;
    for (const g2d_layer_t& l : c.layers) {
        if (l.enable == 0) continue;
        const Plan& p = plans[drawn++];
        Image src = sourceImage(l, p);
        if (!src) return ENOMEM;
        Image mask;
        if (l.plane_alpha < 255) {
            const pixman_color_t a = {0, 0, 0, static_cast<uint16_t>(l.plane_alpha * 0x101)};
            mask.reset(pixman_image_create_solid_fill(&a));
            if (!mask) return ENOMEM;
        }
        const pixman_box32_t& b = p.target;
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), mask.get(), dst.get(), b.x1, b.y1, 0, 0, b.x1, b.y1,
                                 b.x2 - b.x1, b.y2 - b.y1);
    }
    return 0;
}

}  // namespace zelfb
