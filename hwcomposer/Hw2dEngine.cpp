// zelg2d::hw2dengine: layer acceptance, the engine's commands, the frame's queueing and the flip
// of the composed buffer onto the overlay.
#define ATRACE_TAG ATRACE_TAG_GRAPHICS

#include "Hw2dEngine.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <string.h>

#include <utility>

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <ui/GraphicBuffer.h>
#include <utils/Trace.h>

#include "ComposerSupport.h"

// Defines the storage behind android::Singleton, so the getInstance() calls in the C entry points
// below link; the engine is built on the first of those calls.
ANDROID_SINGLETON_STATIC_INSTANCE(zelg2d::hw2dengine)

namespace zelg2d {

using android::DisplayBufferQueue;
using android::GraphicBuffer;

// Entries 0 and 6 hold 0, and formatCode only indexes with formats 1 to 5 (plus 6 when
// premultiplied), so lookups stay within the twelve entries.
const uint32_t pixelformat_table[12] = {
    0, G2D_FMT_RGBA8888, G2D_FMT_RGBX8888, G2D_FMT_RGB888, G2D_FMT_RGB565, G2D_FMT_BGRA8888,
    0, G2D_FMT_RGBA8888_PREMULT, G2D_FMT_RGBX8888, G2D_FMT_RGB888, G2D_FMT_RGB565, G2D_FMT_BGRA8888_PREMULT,
};
// fill_command masks the transform with 7 before indexing, and its corner switch keys on the codes
// stored here.
const uint32_t transform_table[8] = {0, 0x20000, 0x40000, 0x60000, 0x50000, 0x70000, 0x10000, 0x30000};
const uint32_t mdp_transform_table[8] = {0, 4, 6, 2, 1, 7, 5, 3};

namespace {

// acceptLayer copies this name with its terminating NUL (sizeof gives 5 bytes) into each accepted
// layer; error_handler names it in its fallback log.
const char kComposerName[] = "OVL2";
// Fill colours that mark a command in the debug half-width mode.
constexpr uint32_t kDebugFill = 0xBCFF0000;
constexpr uint32_t kDebugFillSingle = 0xFF0000FF;

// Truncates the handle pointer to 32 bits; the value is used only in %08x log lines.
unsigned handleOf(const hwc_layer_t* layer) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(layer->handle));
}

// No clamping: a rect with right < left gives a negative width.
int width(const android::Rect& r) { return r.right - r.left; }
int height(const android::Rect& r) { return r.bottom - r.top; }

// The engine's format code of a buffer format: the table's, or 6 for the vendor RGBA buffers.
uint32_t formatCode(int format, bool premultiplied) {
    // Tested before the range check, so the vendor format is accepted whatever its number.
    // Example: format 4 gives table[4] straight or table[10] premultiplied; format 1 premultiplied
    // gives table[7], G2D_FMT_RGBA8888_PREMULT.
    if (format == HAL_PIXEL_FORMAT_VENDOR_RGBA) return G2D_FMT_RGBA8888_VENDOR;
    // Every caller treats 0 as an unsupported format.
    if (format < 1 || format > 5) return 0;
    return pixelformat_table[format + (premultiplied ? 6 : 0)];
}

// A double in 16.16 fixed point, false when it does not fit a 32-bit word.
bool toFixed(double v, int32_t* out) {
    // Example: 0.5 becomes 32768 and -5.0 becomes -327680; magnitudes from about 32768 up do not
    // fit.
    const double scaled = nearbyint(v * 65536.0);
    // Written negated so that NaN, which fails both comparisons, is also refused.
    if (!(scaled >= INT32_MIN && scaled <= INT32_MAX)) return false;
    *out = static_cast<int32_t>(scaled);
    return true;
}

}  // namespace

// The do/while(0) makes it one statement inside if/else; it reads mVerbose, so it works only
// inside member functions.
#define VLOGD(...) do { if (mVerbose) HWC_LOGD(__VA_ARGS__); } while (0)

// resetCommand runs first, so mCommand is valid even when a device fails to open. The 2D device is
// opened only after the framebuffer, and every entry method treats m2dFd < 0 as the engine being
// off.
hw2dengine::hw2dengine() : mAllocator(&android::GraphicBufferAllocator::get()) {
    resetCommand();
    mFbFd = zelfb::openDevice(ZELFB_DEV_FB, O_RDWR);
    if (mFbFd < 0) {
        HWC_LOGE("Failed to open fb device: %s ", strerror(errno));
        // Normalised to -1 so the later `mFbFd >= 0` checks hold.
        mFbFd = -1;
    } else {
        m2dFd = zelfb::openDevice(ZELG2D_DEV, O_RDWR);
        if (m2dFd < 0) {
            HWC_LOGE("Failed to open 2D engine device: %s", strerror(errno));
            m2dFd = -1;
        }
    }
    if (m2dFd >= 0) {
        // The engine's buffer goes out on the controller's last overlay layer.
        int overlays = 0;
        // A failed query or a count of zero falls back to one overlay, so the index overlays - 1
        // is never negative; with 4 overlays the queue uses layer 3.
        if (zelfb::ioctlDevice(mFbFd, ZELFB_GET_OVERLAY_LAYER_COUNT, &overlays) < 0 || overlays < 1) overlays = 1;
        mQueue = std::make_unique<DisplayBufferQueue>(DisplayBufferQueue::KIND_2D_ENGINE, overlays - 1, mFbFd);
        // flip() keeps the shown buffer until a newer one replaces it, so with one buffer or fewer
        // nothing would be free to dequeue; the engine is switched off and m2dFd >= 0 then always
        // implies mQueue exists.
        if (mQueue->size() <= 1) {
            HWC_LOGE("Failed to create the 2D engine's buffer queue");
            mQueue.reset();
            zelfb::closeDevice(m2dFd);
            m2dFd = -1;
        }
    }
    HWC_LOGI("hw2dengine ctor");
    // Bit 0x2 of the property turns on the VLOGD lines.
    mVerbose = (hwc::propertyInt("debug.sf.hwclog", 0) & 0x2) != 0;
}

hw2dengine::~hw2dengine() { clear(); }

// Can be called more than once: each descriptor is set to -1 once closed. Before the 2D device
// closes, the framebuffer layer is re-enabled and an overlay output triggered.
void hw2dengine::clear() {
    if (m2dFd > 0) {
        enableFBLayer();
        zelfb::ioctlDevice(mFbFd, ZELFB_TRIG_OVERLAY_OUT, 0);
        zelfb::ioctlDevice(mFbFd, ZELFB_2D_TEARDOWN, 0);
        zelfb::closeDevice(m2dFd);
        m2dFd = -1;
    }
    // The queue unregisters its buffers through the framebuffer, so it goes first.
    mQueue.reset();
    if (mFbFd >= 0) {
        zelfb::closeDevice(mFbFd);
        mFbFd = -1;
    }
    // Drops the buffer references the producer and consumer slots still hold.
    mProducer.graphicBuffer.clear();
    mConsumer.graphicBuffer.clear();
}

// Zeroes every layer slot, the destination and the flags, so nothing from the previous command is
// sent again; send_command calls this after each command.
void hw2dengine::resetCommand() {
    memset(&mCommand, 0, sizeof(mCommand));
    mCommand.mode = G2D_MODE_BLEND;
}

// Returns the ioctl result (< 0 with errno set); callers log failures themselves.
int hw2dengine::enableFBLayer() {
    int on = 1;
    return zelfb::ioctlDevice(mFbFd, ZELFB_FBLAYER_ENABLE, &on);
}

// The single-layer variant applies only while mSingleLayer is set, which trigger() clears at the
// end of each frame.
bool hw2dengine::halfWidth() const {
    return (mDebugFlags & DEBUG_HALF_WIDTH) || ((mDebugFlags & DEBUG_HALF_WIDTH_SINGLE) && mSingleLayer);
}

// Dimensions are swapped for any transform with the ROT_90 bit. Example: a 100x50 crop rotated
// onto a 50x100 frame counts as not scaled.
bool hw2dengine::scaled(const hwc_layer_t* layer) const {
    int w = width(layer->sourceCrop), h = height(layer->sourceCrop);
    if (layer->transform & HWC_TRANSFORM_ROT_90) std::swap(w, h);
    return w != width(layer->displayFrame) || h != height(layer->displayFrame);
}

// error_handler reverses each of these four changes to the layer.
void hw2dengine::acceptLayer(hwc_layer_t* layer) {
    layer->compositionType = HWC_OVERLAY;
    layer->hints |= HWC_HINT_CLEAR_FB;
    layer->flags &= ~static_cast<uint32_t>(HWC_SKIP_LAYER);
    memcpy(layer->composerName, kComposerName, sizeof(kComposerName));
}

// mGLState stays 1 for the rest of the frame once any layer is refused; set() after a swap and
// prepare_single_layer reset it.
void hw2dengine::prepare(hwc_layer_t* layer) {
    if (m2dFd < 0) return;
    if (mGLState == 1) {
        HWC_LOGD("[DBGL] Layer(%08x) Alpha(%x): roll back to OpenGL since previous layer is handled by OpenGL",
                 handleOf(layer), layer->planeAlpha);
        return;
    }
    // Scaled and skip layers are refused here, and setting mGLState sends every later layer of the
    // frame to OpenGL as well.
    const bool isScaled = scaled(layer);
    if (isScaled || (layer->flags & HWC_SKIP_LAYER)) {
        HWC_LOGD("[DBGL] Layer(%08x): roll back to OpenGL (%d, %d) Alpha(%x)", handleOf(layer), isScaled ? 1 : 0,
                 (layer->flags & HWC_SKIP_LAYER) ? 1 : 0, layer->planeAlpha);
        mGLState = 1;
        return;
    }
    // Unlike the refusals above, a null buffer leaves mGLState unchanged, so later layers can
    // still be accepted.
    if (layer->graphicBuffer == nullptr) {
        HWC_LOGD("[DBGL] Layer: bypass since buffer is null");
        return;
    }
    const int format = layer->graphicBuffer->getPixelFormat();
    // Only the straight-alpha code is checked here; fill_command picks the premultiplied code from
    // the layer's blending.
    if (formatCode(format, false) == 0) {
        HWC_LOGE("Layer(%08x): Unsupport color format(%d)", handleOf(layer), format);
        mGLState = 1;
        return;
    }
    acceptLayer(layer);
    // Without STATUS_COMPOSING the layer is still claimed as an overlay, but no command is built
    // for it.
    if (!(mHw2dStatus & STATUS_COMPOSING)) return;
    const int matrix = (layer->transform & HWC_TRANSFORM_MATRIX) ? 1 : 0;
    // A full command is sent at once, so the next accepted layer starts at slot 0 of a fresh
    // command.
    if (fill_command(layer, &mCommand.layers[mLayersInCommand], matrix) == 1) {
        if (++mLayersInCommand == G2D_MAX_LAYERS) send_command();
    }
}

// Unlike prepare(), scaled or matrix layers are accepted here and routed through the
// linear-transform path; it also overwrites the status set by set_hw2d_status and clears mGLState.
void hw2dengine::prepare_single_layer(hwc_layer_t* layer) {
    if (m2dFd < 0) return;
    if (layer->graphicBuffer == nullptr) {
        HWC_LOGD("[DBGL] Single layer: bypass since buffer is null");
        mGLState = 1;
        return;
    }
    acceptLayer(layer);
    mHw2dStatus = STATUS_OVERLAY | STATUS_COMPOSING;
    mGLState = 0;
    mSingleLayer = true;
    int matrix = 0;
    if (!scaled(layer) && !(layer->transform & HWC_TRANSFORM_MATRIX)) {
        HWC_LOGD("[DBGL] Single layer(%08x): blit Alpha(%x)", handleOf(layer), layer->planeAlpha);
    } else {
        HWC_LOGD("[DBGL] Single layer(%08x): do linear transform", handleOf(layer));
        mCommand.rotation = G2D_ROT_LINEAR;
        mCommand.flags |= G2D_FLAG_MATRIX;
        matrix = 1;
    }
    // Always writes slot 0 and sets the count to 1, replacing any pending layer count; an
    // unsupported format is refused inside fill_command, which undoes the acceptance.
    if (fill_command(layer, &mCommand.layers[0], matrix) == 1) mLayersInCommand = 1;
}

// Builds into a local and copies to *g only on success, so a refused layer leaves the slot
// unchanged.
int hw2dengine::fill_command(hwc_layer_t* layer, g2d_layer_t* g, int matrix) {
    ATRACE_NAME("fill_command");
    // Returns 0 without error_handler, so the layer stays claimed as an overlay but the engine
    // does not draw it.
    if (layer->visibleRegionScreen.numRects == 0) {
        HWC_LOGD("[DBGL] Layer(%08x): no visible region", handleOf(layer));
        return 0;
    }
    GraphicBuffer* buffer = layer->graphicBuffer;
    const int format = buffer->getPixelFormat();
    const uint32_t code = formatCode(format, layer->blending == HWC_BLENDING_PREMULT);
    if (code == 0) {
        HWC_LOGE("Unsupport color format(%d) connect(%d)", format, mLayersInCommand);
        error_handler(layer);
        return 0;
    }

    void* vaddr = nullptr;
    // The lock only yields a CPU address, which the allocator turns into a device address; a
    // failed lock leads to device 0 and a refusal.
    if (buffer->lock(GraphicBuffer::USAGE_SW_READ_OFTEN, &vaddr) != android::NO_ERROR) vaddr = nullptr;
    if (vaddr != nullptr) buffer->unlock();
    const size_t bpp = android::bytesPerPixel(format);
    const uint32_t stride = buffer->getStride();
    // Stride is in pixels. Example: RGBA8888 (4 bytes), stride 1088, height 1920 gives 4 * 1920 *
    // 1088 = 8,355,840 bytes.
    const size_t size = bpp * buffer->getHeight() * stride;
    const uintptr_t device = vaddr ? mAllocator->deviceAddressOf(vaddr, size) : 0;
    if (device == 0) {
        HWC_LOGE("Do not register buffer %p with size %d, graphicbuffer: %p", vaddr, static_cast<int>(size), buffer);
        error_handler(layer);
        return 0;
    }

    const android::Rect& crop = layer->sourceCrop;
    g2d_layer_t filled;
    memset(&filled, 0, sizeof(filled));
    // Points at the crop's top-left pixel. Example: stride 1088, 4 bytes, crop at (16, 10): (10 *
    // 1088 + 16) * 4 = 43,584 bytes past the buffer start.
    filled.src_addr = device + (static_cast<uintptr_t>(crop.top) * stride + crop.left) * bpp;
    filled.pitch = stride;
    filled.src_format = code;
    filled.width = static_cast<uint32_t>(width(crop));
    filled.height = static_cast<uint32_t>(height(crop));
    // Example: a 720-pixel crop is drawn 360 wide; an odd width rounds down.
    if (halfWidth()) filled.width /= 2;

    if (!matrix) {
        // Masking with 7 keeps the index in range even when other transform bits are set.
        filled.rotation = transform_table[layer->transform & 7];
        const int w = static_cast<int>(filled.width), h = static_cast<int>(filled.height);
        int x = layer->displayFrame.left, y = layer->displayFrame.top;
        // Source pixel (0, 0) lands in the corner the rotation starts from.
        switch (filled.rotation) {
            case 0x20000: x += w - 1; break;
            case 0x40000: y += h - 1; break;
            case 0x60000: x += w - 1; y += h - 1; break;
            case 0x30000: y += w - 1; break;
            case 0x50000: x += h - 1; break;
            case 0x70000: x += h - 1; y += w - 1; break;
            default: break;
        }
        filled.dst_x = x;
        filled.dst_y = y;
    } else {
        float m[8];
        // Eight floats are copied; cal_inverse_matrix takes the ninth element as 1.
        if (layer->transform & HWC_TRANSFORM_MATRIX) {
            memcpy(m, layer->transformMatrix, sizeof(m));
        } else {
            // No matrix of its own: the one that scales the crop onto the display frame.
            const android::Rect& f = layer->displayFrame;
            // Example: a 100x100 crop onto a 200x300 frame at (10, 20) gives sx 2, sy 3 and m =
            // {2, 0, 10, 0, 3, 20, 0, 0}.
            const float sx = static_cast<float>(width(f)) / static_cast<float>(width(crop));
            const float sy = static_cast<float>(height(f)) / static_cast<float>(height(crop));
            const float matrixOf[8] = {sx, 0, static_cast<float>(f.left), 0, sy, static_cast<float>(f.top), 0, 0};
            memcpy(m, matrixOf, sizeof(m));
        }
        // `!(m[0] > 0)` also refuses NaN.
        if (layer->matrixFlags == HWC_MATRIX_AXIS_ALIGNED && !(m[0] > 0)) {
            error_handler(layer);
            return 0;
        }
        // Only the top two rows go to the engine, in 16.16. For the example matrix they are 0.5,
        // 0, -5 and 0, 1/3, about -6.667; any entry that does not fit refuses the layer.
        double inverse[9];
        cal_inverse_matrix(m, inverse);
        for (int i = 0; i < 6; i++) {
            if (!toFixed(inverse[i], &filled.inverse[i])) {
                error_handler(layer);
                return 0;
            }
        }
        // The matrix carries the position, so the destination offset stays 0.
        filled.dst_x = 0;
        filled.dst_y = 0;
        // These are command-wide, so they apply to every layer of the current command.
        mCommand.rotation = G2D_ROT_LINEAR;
        mCommand.flags |= G2D_FLAG_MATRIX;
    }

    filled.alpha_enable = layer->blending != HWC_BLENDING_NONE ? 1 : 0;
    filled.plane_alpha = layer->planeAlpha;
    filled.enable = 1;
    // A linear layer sets the matrix flag even on the rotation-table path.
    if (layer->layerType == HWC_LAYER_TYPE_LINEAR) mCommand.flags |= G2D_FLAG_MATRIX;
    *g = filled;
    return 1;
}

// Divides the adjugate by the determinant, expanded along the first row. For {2, 0, 10, 0, 3, 20,
// 0, 0}: adj[0] = 3 and det = 6, so out[0] = 0.5, and adj[2] = -30 gives out[2] = -5. A singular
// matrix returns its adjugate unchanged.
void hw2dengine::cal_inverse_matrix(const float* m, double* out) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = 1.0;
    const double adj[9] = {
        e * i - f * h, c * h - b * i, b * f - c * e,
        f * g - d * i, a * i - c * g, c * d - a * f,
        d * h - e * g, b * g - a * h, a * e - b * d,
    };
    double det = a * adj[0] + b * adj[3] + c * adj[6];
    if (det == 0) det = 1;
    for (int k = 0; k < 9; k++) out[k] = adj[k] / det;
}

// Sets HWC_SKIP_LAYER and mGLState, so prepare() refuses this and every later layer of the frame.
void hw2dengine::error_handler(hwc_layer_t* layer) {
    HWC_LOGI("Layer cannot be processed by %s, fall back to opengl...", kComposerName);
    layer->compositionType = HWC_FRAMEBUFFER;
    layer->hints = 0;
    layer->flags |= HWC_SKIP_LAYER;
    memset(layer->composerName, 0, sizeof(layer->composerName));
    mGLState = 1;
}

// Without a dequeued buffer the layers are dropped, yet still counted in mLayersProcessed and the
// command is still reset.
void hw2dengine::send_command() {
    if (mLayersInCommand > 0) {
        if (mProducer.index < 0) {
            HWC_LOGE("[ENG] G2D process: no buffer to draw into, %d layers dropped", mLayersInCommand);
        } else {
            mCommand.dst_addr = mProducer.deviceAddress;
            mCommand.dst_offset_x = 0;
            mCommand.dst_offset_y = 0;
            mCommand.dst_width = static_cast<uint32_t>(mProducer.width);
            mCommand.dst_height = static_cast<uint32_t>(mProducer.height);
            // The pitch is taken to equal the buffer's width.
            mCommand.dst_pitch = static_cast<uint32_t>(mProducer.width);
            mCommand.dst_format = formatCode(mProducer.format, true);
            // 0 on the frame's first command and 1 on later ones; trigger() resets mCommandNumber.
            mCommand.clear = mCommandNumber == 0 ? 0 : 1;
            VLOGD("[ENG] G2D process: %d, dst(%08x), src1(%08x), src2(%08x), src3(%08x), layer(%d), flag(0x%x)",
                  mCommandNumber, static_cast<unsigned>(mCommand.dst_addr),
                  static_cast<unsigned>(mCommand.layers[0].src_addr),
                  static_cast<unsigned>(mCommand.layers[1].src_addr),
                  static_cast<unsigned>(mCommand.layers[2].src_addr), mLayersInCommand, mCommand.flags);
            if (mDebugFlags & (DEBUG_HALF_WIDTH | DEBUG_HALF_WIDTH_SINGLE)) {
                mCommand.fill_color = mSingleLayer ? kDebugFillSingle : kDebugFill;
            }
            // A failed ioctl is only logged; the counters still advance.
            if (zelfb::ioctlDevice(m2dFd, ZELG2D_PROCESS, &mCommand) < 0) {
                HWC_LOGE("[ENG] G2D process failed (%s)", strerror(errno));
            }
            ++mCommandNumber;
        }
    }
    resetCommand();
    // trigger() stamps this total as blendCount, and flip() forces the framebuffer layer when it
    // is 0.
    mLayersProcessed += mLayersInCommand;
    mLayersInCommand = 0;
}

// The dequeue result is ignored; send_command and trigger test mProducer.index to tell whether a
// buffer is held. mQueue is non-null whenever m2dFd >= 0.
int hw2dengine::dequeue() {
    if (m2dFd < 0) return -1;
    mQueue->dequeueBuffer(&mProducer);
    return 0;
}

// Pending layers go out before queueing so the buffer holds the whole frame; the frame's state is
// stamped onto the buffer so flip() acts on it rather than on later state.
int hw2dengine::trigger() {
    if (m2dFd < 0) return -1;
    send_command();
    int result = 0;
    if (mProducer.index >= 0) {
        mProducer.status.glState = mGLState;
        mProducer.status.overlayState = mHw2dStatus;
        mProducer.status.blendCount = mLayersProcessed;
        result = mQueue->queueBuffer(&mProducer);
        // Marks the slot empty, so commands sent before the next dequeue are dropped.
        mProducer.index = -1;
    }
    // Only the per-frame counters reset; mGLState and mHw2dStatus carry over.
    mLayersProcessed = 0;
    mCommandNumber = 0;
    mSingleLayer = false;
    return result;
}

int hw2dengine::flip() {
    if (m2dFd < 0) return 0;
    // The buffer on screen stays until a newer one has replaced it: releasing it first would let
    // the producer draw into the picture being shown.
    android::DisplayBuffer next;
    if (mQueue->acquireBuffer(&next) != 0) return 0;
    // Drains the queue and keeps the newest. Example: with A, B and C queued, A is acquired, then
    // B replaces it (A released), then C (B released); C is shown.
    while (mQueue->queuedCount() > 0) {
        android::DisplayBuffer newer;
        if (mQueue->acquireBuffer(&newer) != 0) break;
        mQueue->releaseBuffer(next.index);
        next = newer;
    }
    int result = 0;
    const android::DisplayStatus& status = next.status;
    // Reported only when the state differs from the one on screen, so each change is signalled
    // once.
    if (status.glState != mFlippedGLState) {
        HWC_LOGD("[DBGL] gl transition: %d -> %d", mFlippedGLState, status.glState);
        mGLChangePending = status.glState ? FLIP_GL_ON : FLIP_GL_OFF;
        result |= mGLChangePending;
        mFlippedGLState = status.glState;
    }
    const unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(next.address));
    bool posted = false;
    if (status.overlayState & STATUS_OVERLAY) {
        // A copy of the buffer's overlay descriptor with the layer switched on.
        fb_overlay_layer layer = *next.layer;
        layer.layer_enable = 1;
        if (zelfb::ioctlDevice(mFbFd, ZELFB_SET_OVERLAY_LAYER, &layer) < 0) {
            HWC_LOGE("Failed to call ZELFB_SET_OVERLAY_LAYER (%s)", strerror(errno));
        }
        posted = true;
        if (!(status.overlayState & STATUS_COMPOSING)) {
            HWC_LOGD("[DBGL] No dirty layer");
        } else if (status.blendCount == 0) {
            HWC_LOGD("[DBGL] Force FB Layer exist since hw2d does not draw anything. (%d)", status.blendCount);
            if (enableFBLayer() < 0) HWC_LOGE("Failed to call ZELFB_FBLAYER_ENABLE (%s)", strerror(errno));
            result |= FLIP_FB_FORCED;
        } else {
            if (status.glState) {
                HWC_LOGD("[DBGL] WAIT GL: %d layers processed, dst surface (0x%08x)", status.blendCount, address);
            } else {
                HWC_LOGD("[DBGL] HW2D FLIP: %d layers processed, dst surface (0x%08x)", status.blendCount, address);
            }
            result |= FLIP_POSTED;
        }
    } else if (!(status.overlayState & (STATUS_TRANSITION_ON | STATUS_TRANSITION_OFF))) {
        fb_overlay_layer layer = *next.layer;
        layer.layer_enable = 0;
        if (zelfb::ioctlDevice(mFbFd, ZELFB_SET_OVERLAY_LAYER, &layer) < 0) {
            HWC_LOGE("Failed to call ZELFB_SET_OVERLAY_LAYER (%s)", strerror(errno));
        }
        if (status.glState) {
            HWC_LOGD("[DBGL] disable HW2D overlay and wait opengl but %d layers processed", status.blendCount);
        } else {
            HWC_LOGD("[DBGL] disable HW2D overlay but %d layers processed", status.blendCount);
        }
        posted = true;
        result |= FLIP_DISABLED;
    }
    // What was set reaches the screen at the framebuffer's next trigger.
    if (posted && zelfb::ioctlDevice(mFbFd, ZELFB_TRIG_OVERLAY_OUT, 0) < 0) {
        HWC_LOGE("Failed to call ZELFB_TRIG_OVERLAY_OUT (%s)", strerror(errno));
    }
    // The previous buffer is released only after the new one has been set and triggered.
    if (mConsumer.index >= 0) mQueue->releaseBuffer(mConsumer.index);
    mConsumer = next;
    return result;
}

void hw2dengine::set_consumer_listener(const android::sp<DisplayBufferQueue::ConsumerListener>& listener) {
    // Does nothing when the engine has no queue.
    if (mQueue) mQueue->setConsumerListener(listener);
}

int hw2dengine::set(hwc_display_t display, hwc_surface_t surface, hwc_layer_list_t* list, int) {
    if (list == nullptr) {
        // A null list with a display and surface means the composer is being disabled; without
        // them the screen is being released, and mScreenReleased records that.
        if (display != nullptr && surface != nullptr) {
            if (m2dFd >= 0 && (mHw2dStatus & STATUS_OVERLAY)) {
                HWC_LOGD("[DBGL] Enable FB layer at disable hwc");
                if (enableFBLayer() < 0) {
                    HWC_LOGE("Failed to call ZELFB_FBLAYER_ENABLE(1) at disable hwc (%s)", strerror(errno));
                }
            }
            HWC_LOGD("[DBGL] do eglSwapbuffer at disable hwc");
            if (!eglSwapBuffers(display, surface)) return -1;
        } else {
            HWC_LOGD("[DBGL] screen release");
            mScreenReleased = true;
        }
        return 0;
    }
    // Swaps only when OpenGL drew part of the frame and the list asks for it; clearing mGLState
    // afterwards lets the next frame's layers reach the engine again.
    if (mGLState == 1 && (list->extFlags & (HWC_EXT_FLAG_GL_SWAP | HWC_EXT_FLAG_GL_ONLY))) {
        HWC_LOGD("[DBGL] do eglSwapbuffer");
        if (list->extFlags & HWC_EXT_FLAG_GL_ONLY) {
            // Reading a pixel makes OpenGL finish before the framebuffer layer is shown again.
            unsigned char pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            if (enableFBLayer() < 0) HWC_LOGE("Failed to call ZELFB_FBLAYER_ENABLE(1) (%s)", strerror(errno));
        }
        if (!eglSwapBuffers(display, surface)) return -1;
        mGLState = 0;
    }
    return 0;
}

// Example: from 0x1, a request of 0 gives 0x4; a second 0 gives 0x0, since DISABLED was already
// set. A request of 1 gives 0x3 when no layer has been processed or is pending this frame, else
// 0x1. TRANSITION_ON is ignored while the status is exactly TRANSITION_OFF; TRANSITION_OFF, being
// even, takes the DISABLED rule.
int hw2dengine::set_hw2d_status(int status) {
    int value = status;
    if (status == STATUS_TRANSITION_ON) {
        if (mHw2dStatus == STATUS_TRANSITION_OFF) return mHw2dStatus;
    } else if ((status & 1) == 0) {
        if (!(mHw2dStatus & STATUS_DISABLED)) value |= STATUS_DISABLED;
    } else if (mLayersProcessed + mLayersInCommand == 0) {
        value |= STATUS_COMPOSING;
    }
    mHw2dStatus = value;
    HWC_LOGD("[DBGL] hw2d status: %x", value);
    return value;
}

void hw2dengine::dump(char* buffer, int length) {
    // Debug flags are re-read only here, so property changes take effect at the next dump.
    mDebugFlags = hwc::propertyInt("debug.sf.debug_oex", 0);
    if (mQueue) mQueue->dump(buffer, static_cast<size_t>(length > 0 ? length : 0), -1);
}

}  // namespace zelg2d

using zelg2d::hw2dengine;

namespace {

// Each entry point forwards to the singleton; the two prepare wrappers ignore null layers.
void hw2d_registerProcs(const hwc_procs_t* procs) { hw2dengine::getInstance().registerProcs(procs); }
int hw2d_dequeue() { return hw2dengine::getInstance().dequeue(); }
int hw2d_setStatus(int status) { return hw2dengine::getInstance().set_hw2d_status(status); }
void hw2d_prepare(hwc_layer_t* layer) {
    if (layer) hw2dengine::getInstance().prepare(layer);
}
void hw2d_prepareSingleLayer(hwc_layer_t* layer) {
    if (layer) hw2dengine::getInstance().prepare_single_layer(layer);
}
int hw2d_trigger() { return hw2dengine::getInstance().trigger(); }
int hw2d_flip() { return hw2dengine::getInstance().flip(); }
int hw2d_set(hwc_display_t display, hwc_surface_t surface, hwc_layer_list_t* list, int flags) {
    return hw2dengine::getInstance().set(display, surface, list, flags);
}
void hw2d_dump(char* buffer, int length) { hw2dengine::getInstance().dump(buffer, length); }

}  // namespace

// Positional initialisation: the order must match the fields of zel_hw2d_methods_t.
extern "C" const zel_hw2d_methods_t zel_hw2d_methods = {
    hw2d_registerProcs, hw2d_dequeue, hw2d_setStatus, hw2d_prepare, hw2d_prepareSingleLayer,
    hw2d_trigger,       hw2d_flip,    hw2d_set,       hw2d_dump,
};
