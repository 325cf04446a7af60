// The 2D engine scene: its pictures, its layers per frame, and the expected screen computed in
// floating point from the layers' own pixels.
#include "RgbScene.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace hwcsim {

using android::GraphicBuffer;
using android::Rect;
using android::sp;

namespace {

// Builds the 2D engine scene's pictures once, describes each frame's layers, and computes both
// what the compositor draws with OpenGL and the screen the frame must end as. layersOf rebuilds
// the layer list from the frame index on every call, so fillList, drawFramebuffer and
// expectedScreen agree whenever they get the same index. For each screen pixel, sourceOf maps back
// to a source pixel, pixelOf reads and premultiplies it, and drawOver blends it source-over in
// doubles; toWord then rounds to 0xAARRGGBB.
constexpr uint32_t kUsage = GraphicBuffer::USAGE_SW_READ_OFTEN | GraphicBuffer::USAGE_SW_WRITE_OFTEN |
                            GraphicBuffer::USAGE_HW_2D;

// Colours reaching drawOver already carry both the pixel's own alpha and the plane alpha, so
// blending is just s + d * (1 - s.a) per channel.
struct Colour {
    double r, g, b, a;  // premultiplied, 0 to 1
};

// A picture of four coloured quadrants (0xRRGGBB each) with one alpha for every pixel, stored
// straight or premultiplied in the buffer's byte order.
sp<GraphicBuffer> quadrants(uint32_t w, uint32_t h, int format, const uint32_t (&rgb)[4], uint8_t alpha,
                            bool premultiplied) {
    sp<GraphicBuffer> buffer = new GraphicBuffer(w, h, format, kUsage);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            // Index 0 is top-left, 1 top-right, 2 bottom-left, 3 bottom-right; an odd middle goes
            // to the right or lower half, e.g. w = 5 gives w / 2 = 2, so columns 2 to 4 take the
            // right colour.
            const uint32_t c = rgb[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            uint8_t r = c >> 16, g = c >> 8, b = c;
            if (premultiplied) {
                // Rounds to nearest: 0xFF at alpha 0xC0 gives (255 * 192 + 127) / 255 = 192.
                r = static_cast<uint8_t>((r * alpha + 127) / 255);
                g = static_cast<uint8_t>((g * alpha + 127) / 255);
                b = static_cast<uint8_t>((b * alpha + 127) / 255);
            }
            // Rows lie getStride() pixels apart, which may exceed w, so the offset uses the
            // stride.
            uint8_t* p = buffer->data() + (static_cast<size_t>(y) * buffer->getStride() + x) *
                                              android::bytesPerPixel(format);
            if (format == HAL_PIXEL_FORMAT_RGB_565) {
                // Keeps the top 5, 6 and 5 bits; 565 has no alpha, so `alpha` is dropped for it.
                const uint16_t v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                memcpy(p, &v, 2);
            } else if (format == HAL_PIXEL_FORMAT_BGRA_8888) {
                p[0] = b, p[1] = g, p[2] = r, p[3] = alpha;
            } else {
                // RGBA and RGBX share this layout; pixelOf ignores the alpha byte of RGBX.
                p[0] = r, p[1] = g, p[2] = b, p[3] = alpha;
            }
        }
    }
    return buffer;
}

// The pixel (x, y) of `buffer` as the layer contributes it: premultiplied, plane alpha applied.
Colour pixelOf(const RgbLayer& layer, uint32_t x, uint32_t y) {
    const GraphicBuffer& b = *layer.buffer;
    const int format = b.getPixelFormat();
    const uint8_t* p = b.data() + (static_cast<size_t>(y) * b.getStride() + x) * android::bytesPerPixel(format);
    double r, g, bl, a;
    if (format == HAL_PIXEL_FORMAT_RGB_565) {
        uint16_t v;
        memcpy(&v, p, 2);
        // Each field is scaled by its own maximum, so 0x1F and 0x3F both read as 1.0.
        r = ((v >> 11) & 0x1F) / 31.0, g = ((v >> 5) & 0x3F) / 63.0, bl = (v & 0x1F) / 31.0, a = 1;
    } else if (format == HAL_PIXEL_FORMAT_BGRA_8888) {
        bl = p[0] / 255.0, g = p[1] / 255.0, r = p[2] / 255.0, a = p[3] / 255.0;
    } else {
        r = p[0] / 255.0, g = p[1] / 255.0, bl = p[2] / 255.0, a = p[3] / 255.0;
    }
    // Opaque formats and HWC_BLENDING_NONE ignore the stored alpha, so the layer covers what lies
    // under it.
    if (format == HAL_PIXEL_FORMAT_RGBX_8888 || layer.blending == HWC_BLENDING_NONE) a = 1;
    // Straight (coverage) pixels are premultiplied here; premultiplied buffers are used as stored.
    // E.g. 0xE0 red at alpha 0x80 gives 224/255 * 128/255 ≈ 0.441.
    if (layer.blending != HWC_BLENDING_PREMULT) r *= a, g *= a, bl *= a;
    // Plane alpha scales colour and alpha alike, e.g. 0x80 halves the layer (0.502).
    const double plane = layer.planeAlpha / 255.0;
    return {r * plane, g * plane, bl * plane, a * plane};
}

// The source pixel that screen pixel (x, y) shows, if the layer covers it.
bool sourceOf(const RgbLayer& layer, int x, int y, uint32_t* sx, uint32_t* sy) {
    const int w = static_cast<int>(layer.buffer->getWidth()), h = static_cast<int>(layer.buffer->getHeight());
    double u, v;
    if (layer.transform & HWC_TRANSFORM_MATRIX) {
        // Invert the affine part at the pixel's centre.
        const float* m = layer.matrix;
        // The matrix maps source to screen as x = m[0]u + m[1]v + m[2], y = m[3]u + m[4]v + m[5];
        // a zero determinant divides by zero.
        const double det = static_cast<double>(m[0]) * m[4] - static_cast<double>(m[1]) * m[3];
        const double px = x + 0.5 - m[2], py = y + 0.5 - m[5];
        // For the scene's half turn (det 1), screen (160, 150) gives px = py = -39.5, so u = v =
        // 39.5, source pixel (39, 39).
        u = (m[4] * px - m[1] * py) / det;
        v = (-m[3] * px + m[0] * py) / det;
    } else {
        const Rect& f = layer.frame;
        // Only this branch clips to the frame; the matrix branch covers wherever its inverse lands
        // inside the source.
        if (x < f.left || x >= f.right || y < f.top || y >= f.bottom) return false;
        const double dx = x - f.left + 0.5, dy = y - f.top + 0.5;
        if (layer.transform & HWC_TRANSFORM_ROT_90) {
            // Turned clockwise: the source's left column runs along the top of the frame.
            u = dy, v = h - dx;
        } else {
            // Stretches the whole source over the frame: a 32-wide source in a 64-wide frame maps
            // dx = 63.5 to u = 31.75, column 31.
            u = dx * w / (f.right - f.left), v = dy * h / (f.bottom - f.top);
        }
    }
    // Half-open bounds keep floor() inside the buffer; u and v are non-negative here, so the casts
    // are defined.
    if (u < 0 || v < 0 || u >= w || v >= h) return false;
    *sx = static_cast<uint32_t>(floor(u));
    *sy = static_cast<uint32_t>(floor(v));
    return true;
}

// Draws `layer` over `canvas` (premultiplied colours).
void drawOver(std::vector<Colour>* canvas, uint32_t width, uint32_t height, const RgbLayer& layer) {
    // Every screen pixel is tested against every layer, so each layer costs width * height calls
    // to sourceOf.
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            uint32_t sx, sy;
            if (!sourceOf(layer, static_cast<int>(x), static_cast<int>(y), &sx, &sy)) continue;
            const Colour s = pixelOf(layer, sx, sy);
            Colour& d = (*canvas)[static_cast<size_t>(y) * width + x];
            const double keep = 1 - s.a;
            d = {s.r + d.r * keep, s.g + d.g * keep, s.b + d.b * keep, s.a + d.a * keep};
        }
    }
}

// Rounds half away from zero and clamps, e.g. 0.5 gives 127.5, then 128; `opaque` forces alpha to
// 0xFF.
uint32_t toWord(const Colour& c, bool opaque) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(lround(v * 255), 0L, 255L)); };
    return ((opaque ? 0xFFu : byte(c.a)) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

}  // namespace

// Picture sizes differ from their frames only where scaling is meant: mScaled and mSingle are
// drawn at twice their size. The wallpaper's alpha byte is 0, but RGBX makes it opaque.
RgbScene::RgbScene(uint32_t width, uint32_t height) : mWidth(width), mHeight(height), mVisible(0, 0, width, height) {
    const uint32_t wall[4] = {0x303840, 0x405030, 0x503038, 0x384860};
    const uint32_t bright[4] = {0xE02020, 0x20C040, 0x2040E0, 0xE0C020};
    const uint32_t pale[4] = {0xFF8080, 0x80FF80, 0x8080FF, 0xFFFFFF};
    const uint32_t deep[4] = {0x00C0C0, 0xC000C0, 0xF0F0F0, 0xF08000};
    mWallpaper = quadrants(width, height, HAL_PIXEL_FORMAT_RGBX_8888, wall, 0x00, false);
    mStraight = quadrants(64, 48, HAL_PIXEL_FORMAT_RGBA_8888, bright, 0x80, false);
    mPremultiplied = quadrants(48, 48, HAL_PIXEL_FORMAT_BGRA_8888, pale, 0xC0, true);
    mPlane = quadrants(48, 32, HAL_PIXEL_FORMAT_RGB_565, deep, 0xFF, false);
    mRotated = quadrants(48, 32, HAL_PIXEL_FORMAT_RGBA_8888, bright, 0xFF, false);
    mMatrix = quadrants(40, 40, HAL_PIXEL_FORMAT_RGBA_8888, deep, 0xFF, false);
    mScaled = quadrants(32, 16, HAL_PIXEL_FORMAT_RGBA_8888, pale, 0xFF, false);
    mSingle = quadrants(width / 2, height / 2, HAL_PIXEL_FORMAT_RGBA_8888, bright, 0xFF, false);
}

std::vector<RgbLayer> RgbScene::layersOf(int index) const {
    const int w = static_cast<int>(mWidth), h = static_cast<int>(mHeight);
    std::vector<RgbLayer> layers;
    // Frames 25, 65, 105 and so on carry only mSingle, stretched over the whole screen.
    if (singleLayerFrame(index)) {
        layers.push_back(RgbLayer{mSingle, Rect(0, 0, w, h)});
        return layers;
    }
    // Defaults give an opaque, unturned layer at full plane alpha.
    auto add = [&layers](const sp<GraphicBuffer>& buffer, Rect frame, int32_t blending = HWC_BLENDING_NONE,
                         uint8_t planeAlpha = 0xFF, uint32_t transform = 0) {
        RgbLayer l;
        l.buffer = buffer;
        l.frame = frame;
        l.blending = blending;
        l.planeAlpha = planeAlpha;
        l.transform = transform;
        layers.push_back(l);
    };
    // Order is bottom to top; drawOver relies on it.
    add(mWallpaper, Rect(0, 0, w, h));
    // The straight-alpha panel moves right two pixels a frame.
    const int x = 10 + 2 * (index % 50);
    // x runs 10, 12, ... 108 and wraps after 50 frames; at index 49 the panel spans 108 to 172.
    add(mStraight, Rect(x, 30, x + 64, 78), HWC_BLENDING_COVERAGE);
    add(mPremultiplied, Rect(200, 20, 248, 68), HWC_BLENDING_PREMULT);
    add(mPlane, Rect(30, 120, 78, 152), HWC_BLENDING_NONE, 0x80);
    add(mRotated, Rect(100, 110, 132, 158), HWC_BLENDING_NONE, 0xFF, HWC_TRANSFORM_ROT_90);
    // Turned half round about its centre and moved to (160, 150): screen = (200 - x, 190 - y).
    add(mMatrix, Rect(160, 150, 200, 190), HWC_BLENDING_NONE, 0xFF, HWC_TRANSFORM_MATRIX);
    // Row-major affine part in m[0..5]; the two trailing zeros fill the eight floats.
    const float m[8] = {-1, 0, 200, 0, -1, 190, 0, 0};
    memcpy(layers.back().matrix, m, sizeof(m));
    // Twice its size, so the engine leaves it to OpenGL: shown for 20 frames, then gone for 20.
    if ((index / 20) % 2 == 1 && w >= 304 && h >= 192) {
        // The size check keeps the 64x32 frame on screen.
        add(mScaled, Rect(240, 160, 304, 192));
    }
    return layers;
}

// `list` needs room for layers.size() entries, at most 7 here. It receives raw pointers to the
// scene's buffers and to mVisible, so it is valid only while this scene lives.
void RgbScene::fillList(int index, hwc_layer_list_t* list) const {
    const std::vector<RgbLayer> layers = layersOf(index);
    list->flags = 0;
    list->numHwLayers = static_cast<uint32_t>(layers.size());
    list->extFlags = HWC_EXT_FLAG_GL_SWAP;
    for (size_t i = 0; i < layers.size(); i++) {
        const RgbLayer& s = layers[i];
        hwc_layer_t& l = list->hwLayers[i];
        // Clears each entry so fields not set below, such as compositionType, start at zero.
        l = hwc_layer_t{};
        l.graphicBuffer = s.buffer.get();
        l.handle = s.buffer->handle;
        l.sourceCrop = Rect(0, 0, s.buffer->getWidth(), s.buffer->getHeight());
        l.displayFrame = s.frame;
        l.transform = s.transform;
        memcpy(l.transformMatrix, s.matrix, sizeof(l.transformMatrix));
        l.blending = s.blending;
        l.planeAlpha = s.planeAlpha;
        // Every layer reports the whole screen as visible.
        l.visibleRegionScreen = {1, &mVisible};
        // Identities are 1-based positions in the list.
        l.identity = static_cast<uint32_t>(i + 1);
    }
}

int RgbScene::drawFramebuffer(int index, const hwc_layer_list_t* list, std::vector<uint32_t>* argb) const {
    const std::vector<RgbLayer> layers = layersOf(index);
    // Starts transparent so the engine's picture shows wherever no OpenGL layer lands.
    std::vector<Colour> canvas(static_cast<size_t>(mWidth) * mHeight, Colour{0, 0, 0, 0});
    int drawn = 0;
    for (size_t i = 0; i < layers.size() && i < list->numHwLayers; i++) {
        // Layers the engine took are skipped; layers under them are still drawn there.
        if (list->hwLayers[i].compositionType == HWC_OVERLAY) continue;
        drawOver(&canvas, mWidth, mHeight, layers[i]);
        drawn++;
    }
    argb->resize(canvas.size());
    // Alpha is kept, so partly covered pixels stay partly transparent.
    for (size_t i = 0; i < canvas.size(); i++) (*argb)[i] = toWord(canvas[i], false);
    return drawn;
}

std::vector<uint32_t> RgbScene::expectedScreen(int index) const {
    // Starts opaque black and draws every layer whatever its composition type.
    std::vector<Colour> canvas(static_cast<size_t>(mWidth) * mHeight, Colour{0, 0, 0, 1});
    for (const RgbLayer& layer : layersOf(index)) drawOver(&canvas, mWidth, mHeight, layer);
    std::vector<uint32_t> argb(canvas.size());
    for (size_t i = 0; i < canvas.size(); i++) argb[i] = toWord(canvas[i], true);
    return argb;
}

}  // namespace hwcsim
