// The compositor simulator's scene, its pictures and the expected screen.
#include "Scenario.h"

#include <png.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>

namespace hwcsim {

using android::GraphicBuffer;
using android::Rect;
using android::sp;

// Describes the simulator's frames as solid and quadrant-picture layers, fills a hwcomposer layer
// list from them, and paints both the compositor's OpenGL framebuffer and the screen the frame
// should end as. The constructor builds the three pictures once in the formats the layers use;
// layersOf rebuilds the layers from the index and options on each call, so fillList,
// drawFramebuffer and expectedScreen agree for one index. Painting copies colours without
// blending, and countMismatches compares an expected picture with a captured one while skipping
// pixels near colour edges.
const Quadrants Scenario::kVideo = {{0xFFE02020, 0xFF20C040, 0xFF2040E0, 0xFFE0C020}};
const Quadrants Scenario::kCamera = {{0xFF00C0C0, 0xFFC000C0, 0xFFF0F0F0, 0xFFF08000}};
const Quadrants Scenario::kPopup = {{0xFFFF8080, 0xFF80FF80, 0xFF8080FF, 0xFFFFFFFF}};

namespace {

constexpr int kFormatRgba = 1;
constexpr int kFormatRgb565 = 4;
constexpr int kFormatYv12 = 0x32315659;
constexpr uint32_t kWallpaper = 0xFF303840;
constexpr uint32_t kStatusBar = 0xFF2040A0;
// Media identities stay apart from 1 and 2, which layersOf gives the wallpaper and status bar.
constexpr uint32_t kIdVideo = 101, kIdCamera = 102, kIdPopup = 103;

int channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// Same split as the pictures: index 0 top-left to 3 bottom-right, the middle going right or down.
uint32_t quadrantAt(const Quadrants& q, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    return q.colors[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
}

// A buffer of four quadrants in one of the formats the scene uses.
sp<GraphicBuffer> makePicture(uint32_t w, uint32_t h, int format, const Quadrants& q) {
    sp<GraphicBuffer> buffer = new GraphicBuffer(w, h, format, 0x33);
    uint8_t* data = buffer->data();
    // Planar YUV: a full-size luma plane, then two quarter-size chroma planes.
    if (format == 0x100 || format == kFormatYv12) {
        android::BufferLayout layout;
        android::computeBufferLayout(w, h, format, &layout);
        // The two formats store their chroma planes in opposite order, so U and V swap offsets.
        size_t uOffset = format == 0x100 ? layout.plane1Offset : layout.plane2Offset;
        size_t vOffset = format == 0x100 ? layout.plane2Offset : layout.plane1Offset;
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                uint32_t c = quadrantAt(q, x, y, w, h);
                int r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
                // Integer weights; white (255, 255, 255) gives ((220 * 255 + 128) >> 8) + 16 =
                // 235.
                data[y * layout.stride + x] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
                // One chroma sample per 2x2 block, taken from its top-left pixel.
                if ((x % 2) == 0 && (y % 2) == 0) {
                    size_t at = (y / 2) * layout.chromaStride + x / 2;
                    data[uOffset + at] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                    data[vOffset + at] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
                }
            }
        }
    } else if (format == kFormatRgb565) {
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                uint32_t c = quadrantAt(q, x, y, w, h);
                uint16_t v = static_cast<uint16_t>(((channel(c, 16) >> 3) << 11) | ((channel(c, 8) >> 2) << 5) |
                                                   (channel(c, 0) >> 3));
                // Two bytes per pixel, rows getStride() pixels apart.
                memcpy(data + (y * buffer->getStride() + x) * 2, &v, 2);
            }
        }
    } else {
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                uint32_t c = quadrantAt(q, x, y, w, h);
                uint8_t* p = data + (y * buffer->getStride() + x) * 4;
                p[0] = static_cast<uint8_t>(channel(c, 16));
                p[1] = static_cast<uint8_t>(channel(c, 8));
                p[2] = static_cast<uint8_t>(channel(c, 0));
                // Quadrants' alpha byte is ignored; RGBA pictures are always opaque.
                p[3] = 0xFF;
            }
        }
    }
    return buffer;
}

// Clips the rectangle to the screen, so frames partly off screen are safe to fill.
void fillRect(std::vector<uint32_t>* argb, uint32_t width, uint32_t height, const Rect& r, uint32_t color) {
    for (int y = std::max(0, r.top); y < std::min<int>(height, r.bottom); y++)
        for (int x = std::max(0, r.left); x < std::min<int>(width, r.right); x++) (*argb)[y * width + x] = color;
}

}  // namespace

// Pictures are smaller than their frames, so the module must scale them. The mutexes live as long
// as the scenario; fillList hands out their addresses.
Scenario::Scenario(const ScenarioOptions& options) : mOptions(options) {
    mVideo = makePicture(64, 48, options.videoFormat, kVideo);
    mCamera = makePicture(48, 32, kFormatRgb565, kCamera);
    mPopup = makePicture(32, 32, kFormatRgba, kPopup);
    for (auto& m : mMutexes) pthread_mutex_init(&m, nullptr);
}

Scenario::~Scenario() {
    for (auto& m : mMutexes) pthread_mutex_destroy(&m);
}

std::vector<SceneLayer> Scenario::layersOf(int index) const {
    const int w = static_cast<int>(mOptions.width);
    std::vector<SceneLayer> layers;
    layers.push_back({SceneLayer::WALLPAPER, 1, Rect(0, 0, w, mOptions.height), 0, kWallpaper});
    // The video moves right two pixels a frame and starts over at the left.
    int span = (w - 16 - 128) / 2 + 1;
    // On screens narrower than 144 the span is not positive; modulo 1 holds x at 8.
    int x = 8 + 2 * (index % (span > 0 ? span : 1));
    layers.push_back({SceneLayer::VIDEO, kIdVideo, Rect(x, 28, x + 128, 124), 0, 0});
    if (mOptions.rotateCamera) {
        // Turned, the 48x32 picture gets a 64x96 frame instead of 96x64, both twice its size.
        layers.push_back({SceneLayer::CAMERA, kIdCamera, Rect(8, 132, 72, 228), HWC_TRANSFORM_ROT_90, 0});
    } else {
        layers.push_back({SceneLayer::CAMERA, kIdCamera, Rect(8, 132, 104, 196), 0, 0});
    }
    // A pop-up that shows for 20 frames, then goes for 20.
    if ((index / 20) % 2 == 1) layers.push_back({SceneLayer::POPUP, kIdPopup, Rect(w - 72, 132, w - 8, 196), 0, 0});
    // Pushed last, so it is on top of everything.
    layers.push_back({SceneLayer::STATUS_BAR, 2, Rect(0, 0, w, 20), 0, kStatusBar});
    return layers;
}

// `list` needs room for up to 5 layers, and is valid only while this scenario lives.
void Scenario::fillList(int index, hwc_layer_list_t* list) {
    std::vector<SceneLayer> layers = layersOf(index);
    list->flags = 0;
    list->numHwLayers = static_cast<uint32_t>(layers.size());
    list->extFlags = HWC_EXT_FLAG_GL_SWAP;
    list->s3dState = mOptions.stereo ? 1 : 0;
    list->s3dOrientation = 0;
    list->extOrientation = 0;
    for (size_t i = 0; i < layers.size(); i++) {
        hwc_layer_t& l = list->hwLayers[i];
        // Clears the entry so fields not set here start at zero.
        l = hwc_layer_t{};
        l.transform = layers[i].transform;
        l.displayFrame = layers[i].frame;
        l.identity = layers[i].identity;
        GraphicBuffer* buffer = nullptr;
        switch (layers[i].kind) {
            // Each media kind has its own mutex; wallpaper and status bar get neither mutex nor
            // buffer.
            case SceneLayer::VIDEO: buffer = mVideo.get(); l.layerType = HWC_LAYER_TYPE_MEDIA; l.mutex = &mMutexes[0]; break;
            case SceneLayer::CAMERA: buffer = mCamera.get(); l.layerType = HWC_LAYER_TYPE_CAMERA; l.mutex = &mMutexes[1]; break;
            case SceneLayer::POPUP: buffer = mPopup.get(); l.layerType = HWC_LAYER_TYPE_MEDIA; l.mutex = &mMutexes[2]; break;
            default: break;
        }
        // Solid layers keep a null buffer, null handle and empty crop.
        if (buffer != nullptr) {
            l.graphicBuffer = buffer;
            l.handle = buffer->handle;
            l.sourceCrop = Rect(0, 0, buffer->getWidth(), buffer->getHeight());
        }
    }
}

void Scenario::paint(std::vector<uint32_t>* argb, const SceneLayer& layer) const {
    // Media kinds sample their quadrants; any other kind is a solid fill.
    const Quadrants* q = layer.kind == SceneLayer::VIDEO    ? &kVideo
                         : layer.kind == SceneLayer::CAMERA ? &kCamera
                         : layer.kind == SceneLayer::POPUP  ? &kPopup
                                                            : nullptr;
    if (q == nullptr) {
        fillRect(argb, mOptions.width, mOptions.height, layer.frame, layer.solid);
        return;
    }
    const Rect& f = layer.frame;
    const double fw = f.right - f.left, fh = f.bottom - f.top;
    for (int y = std::max(0, f.top); y < std::min<int>(mOptions.height, f.bottom); y++) {
        for (int x = std::max(0, f.left); x < std::min<int>(mOptions.width, f.right); x++) {
            // Samples at pixel centres, so the split is at half the frame: in a 128-wide frame,
            // column 63 gives u = 63.5/128 < 0.5 (left), column 64 right.
            double u = (x - f.left + 0.5) / fw, v = (y - f.top + 0.5) / fh;
            if (layer.transform & HWC_TRANSFORM_ROT_90) {
                // Turned clockwise: the picture's left edge runs along the top of the frame.
                double su = v, sv = 1.0 - u;
                u = su;
                v = sv;
            }
            (*argb)[y * mOptions.width + x] = q->colors[(v >= 0.5 ? 2 : 0) + (u >= 0.5 ? 1 : 0)];
        }
    }
}

int Scenario::drawFramebuffer(int index, const hwc_layer_list_t* list, std::vector<uint32_t>* argb) const {
    std::vector<SceneLayer> layers = layersOf(index);
    // Zero is transparent black, the colour left wherever no layer paints.
    argb->assign(static_cast<size_t>(mOptions.width) * mOptions.height, 0);
    int onGL = 0;
    for (size_t i = 0; i < layers.size() && i < list->numHwLayers; i++) {
        bool media = layers[i].kind == SceneLayer::VIDEO || layers[i].kind == SceneLayer::CAMERA ||
                     layers[i].kind == SceneLayer::POPUP;
        if (list->hwLayers[i].compositionType == HWC_OVERLAY) {
            // The hole also erases lower layers here; higher OpenGL layers later paint over it.
            fillRect(argb, mOptions.width, mOptions.height, layers[i].frame, 0);  // the overlay shows through
        } else {
            paint(argb, layers[i]);
            // Wallpaper and status bar are painted but not counted.
            if (media) onGL++;
        }
    }
    return onGL;
}

std::vector<uint32_t> Scenario::expectedScreen(int index) const {
    // Starts opaque black and paints every layer regardless of composition type.
    std::vector<uint32_t> argb(static_cast<size_t>(mOptions.width) * mOptions.height, 0xFF000000);
    for (const SceneLayer& layer : layersOf(index)) paint(&argb, layer);
    return argb;
}

int countMismatches(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual, uint32_t width,
                    uint32_t height, int tolerance) {
    // Returns -1 when either picture does not match width * height.
    if (expected.size() != actual.size() || expected.size() != static_cast<size_t>(width) * height) return -1;
    int mismatches = 0;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            uint32_t e = expected[y * width + x];
            bool uniform = true;
            // Neighbours off the screen are skipped, so border pixels need only their on-screen
            // neighbourhood to be uniform.
            for (int dy = -2; dy <= 2 && uniform; dy++) {
                for (int dx = -2; dx <= 2 && uniform; dx++) {
                    int nx = static_cast<int>(x) + dx, ny = static_cast<int>(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= static_cast<int>(width) || ny >= static_cast<int>(height)) continue;
                    uniform = expected[ny * width + nx] == e;
                }
            }
            if (!uniform) continue;
            uint32_t a = actual[y * width + x];
            // Alpha is not compared, and a pixel counts once however many channels differ. With
            // tolerance 8, 0xE0 against 0xD8 passes; 0xD7 fails.
            for (int shift : {16, 8, 0}) {
                if (std::abs(channel(a, shift) - channel(e, shift)) > tolerance) {
                    mismatches++;
                    break;
                }
            }
        }
    }
    return mismatches;
}

bool readPng(const std::string& path, std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height) {
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // BGRA bytes read as little-endian 32-bit words give 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    argb->assign(static_cast<size_t>(image.width) * image.height, 0);
    // Row stride 0 means rows packed at width pixels; the image is freed on failure, and width and
    // height are only written on success.
    if (!png_image_finish_read(&image, nullptr, argb->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
}

}  // namespace hwcsim
