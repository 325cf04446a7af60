// ZelOverlay::Node: geometry of one overlaid layer, the image copy into the node's queue, and the
// overlay records filled at flip time.
#define ATRACE_TAG ATRACE_TAG_GRAPHICS
#include "OverlayNode.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <climits>
#include <mutex>

#include <ui/Transform.h>

#include <cutils/properties.h>
#include <quill/quill_log.h>
#include <utils/Trace.h>
#include <zelfb/Device.h>
#include <sorrel/sorrel.h>

using android::DisplayBuffer;
using android::DisplayBufferQueue;
using android::DisplayStatus;
using android::GraphicBuffer;
using android::Rect;

namespace ZelOverlay {

namespace {

// Platform pixel formats this node understands.
constexpr int kFormatRgba8888 = 1;
// Constants compared against the value returned by GraphicBuffer::getPixelFormat(); every format
// mapper below falls back to a default for any other value.
constexpr int kFormatRgbx8888 = 2;
constexpr int kFormatRgb565 = 4;
constexpr int kFormatBgra8888 = 5;
constexpr int kFormatI420 = 0x100;
constexpr int kFormatYv12 = 0x32315659;

// Usage bits passed to every GraphicBuffer lock in this file: for the copy source in updateImage
// and for the TV-out post in setToTVOut.
constexpr uint32_t kLockUsage = 0x102;

// A float coordinate truncated toward zero, held inside the int range.
int truncToInt(float v) {
    // NaN is the only value not equal to itself, and it maps to 0. Out-of-range floats are clamped
    // first, because casting them to int is undefined. In range, the cast truncates: 3.9 gives 3
    // and -3.9 gives -3.
    if (!(v == v)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// No clamping: an inverted rect gives a negative size here.
int rectWidth(const Rect& r) { return r.right - r.left; }
int rectHeight(const Rect& r) { return r.bottom - r.top; }

// Overlap of two rects, for example (150,110,200,150) with the 160x120 screen gives
// (150,110,160,120). Disjoint or edge-touching rects collapse to (0,0,0,0), so callers get an
// empty rect at the origin rather than an inverted one.
Rect intersection(const Rect& a, const Rect& b) {
    Rect r;
    r.left = a.left > b.left ? a.left : b.left;
    r.top = a.top > b.top ? a.top : b.top;
    r.right = a.right < b.right ? a.right : b.right;
    r.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    if (r.left >= r.right || r.top >= r.bottom) r = Rect(0, 0, 0, 0);
    return r;
}

// The debug band's position is shared by every node, as the band is one picture-wide marker.
std::mutex gLineMutex;
// -1 means no band has been drawn yet; the first drawLine places it at a quarter of its node's
// destination height.
int gLinePosition = -1;

}  // namespace

// Valid transforms 0 to 7 are looked up in the table; any larger value logs a warning and gives
// rotation 0.
void mapRotationForTarn(uint32_t transform, int* rotation) {
    static const int table[8] = {0, 4, 6, 2, 1, 7, 5, 3};
    if (transform < 8) {
        *rotation = table[transform];
    } else {
        HWC_LOGW("[%s] unsupported rotation:%d, use no rotation", __PRETTY_FUNCTION__, static_cast<int>(transform));
        *rotation = 0;
    }
}

// Destination format 4 and 4 bytes per pixel are the defaults, and only RGB565, I420 and YV12
// change them. isYuv is true only for the two YUV formats, which makes updateImage round their
// crops to even edges. Unknown formats log and get the RGBA/RGBX source code 5.
void mapFormatForTarn(int format, int* srcFormat, int* dstFormat, int* bytesPerPixel, bool* isYuv) {
    *isYuv = false;
    *dstFormat = 4;
    *bytesPerPixel = 4;
    switch (format) {
        case kFormatRgba8888:
        case kFormatRgbx8888: *srcFormat = 5; break;
        case kFormatRgb565: *srcFormat = 1; *dstFormat = 1; *bytesPerPixel = 2; break;
        case kFormatBgra8888: *srcFormat = 4; break;
        case kFormatI420: *srcFormat = 8; *dstFormat = 12; *bytesPerPixel = 2; *isYuv = true; break;
        case kFormatYv12: *srcFormat = 15; *dstFormat = 12; *bytesPerPixel = 2; *isYuv = true; break;
        default:
            HWC_LOGW("[%s] not specified format:%d, use as RGBA8888", __PRETTY_FUNCTION__, format);
            *srcFormat = 5;
            break;
    }
}

// Overlay record format chosen at flip time from the shown buffer's format. flipBegin passes 0
// when the shown entry has no buffer, which lands in the default branch.
void mapFormatForFB(int format, int* overlayFormat) {
    switch (format) {
        case kFormatRgba8888:
        case kFormatBgra8888: *overlayFormat = ZELFB_FORMAT_ARGB8888; break;
        case kFormatRgbx8888:
            HWC_LOGW("[%s] not specified format:%d, use as RGBA8888", __PRETTY_FUNCTION__, format);
            *overlayFormat = ZELFB_FORMAT_XRGB8888;
            break;
        case kFormatRgb565: *overlayFormat = ZELFB_FORMAT_RGB565; break;
        case kFormatI420:
        case kFormatYv12: *overlayFormat = 0x602; break;
        default:
            HWC_LOGW("[%s] not specified format:%d, use as RGBA8888", __PRETTY_FUNCTION__, format);
            *overlayFormat = ZELFB_FORMAT_XRGB8888;
            break;
    }
}

// Only RGB565, I420 and YV12 have their own TV-out codes. Every other format logs and uses 0, the
// RGB565 code.
void mapFormatForTVOut(int format, int* tvFormat) {
    switch (format) {
        case kFormatRgb565: *tvFormat = 0; break;
        case kFormatI420: *tvFormat = 1; break;
        case kFormatYv12: *tvFormat = 4; break;
        default:
            HWC_LOGW("[%s] not specified format:%d, use as RGB565", __PRETTY_FUNCTION__, format);
            *tvFormat = 0;
            break;
    }
}

// Layer type 0 means mono, for any s3dState other than 1. Stereo orientations 0 to 3 become types
// 1 to 4, so orientation 2 gives type 3; any other orientation logs and uses 1.
void mapTypeForFB(const DisplayStatus& status, int* layerType) {
    if (status.s3dState != 1) {
        *layerType = 0;
        return;
    }
    if (status.s3dOrientation >= 0 && status.s3dOrientation <= 3) {
        *layerType = status.s3dOrientation + 1;
    } else {
        HWC_LOGW("[%s] unknown orientation:%d, use as default", __PRETTY_FUNCTION__, status.s3dOrientation);
        *layerType = 1;
    }
}

// The visible part of the frame maps to the same fraction of the source crop. Example: frame
// (0,0,200,100) clipped to visible (0,0,160,100) with crop (0,0,400,200) gives right = 0 +
// 160/200*400 = 320, so the result is (0,0,320,200).
Rect mapCropRect(const Rect& frame, const Rect& visible, const Rect& crop) {
    const float fw = static_cast<float>(frame.right - frame.left);
    const float fh = static_cast<float>(frame.bottom - frame.top);
    const float cw = static_cast<float>(crop.right - crop.left);
    const float ch = static_cast<float>(crop.bottom - crop.top);
    // An empty frame shows nothing of the crop; keep the crop rather than divide by zero.
    if (fw == 0.0f || fh == 0.0f) return crop;
    Rect out;
    out.left = truncToInt(crop.left + (visible.left - frame.left) / fw * cw);
    out.top = truncToInt(crop.top + (visible.top - frame.top) / fh * ch);
    out.right = truncToInt(crop.left + (visible.right - frame.left) / fw * cw);
    out.bottom = truncToInt(crop.top + (visible.bottom - frame.top) / fh * ch);
    return out;
}

// Splits a rect into two eye halves. For side by side, the x edges are halved and the right half
// is shifted by half the reference width: ref width 160 and rect (0,0,160,120) give left
// (0,0,80,120) and right (80,0,160,120). Top-and-bottom does the same on y. With neither split
// both outputs equal the rect, and swap then has no effect.
void mapCropRectLR(const Rect& ref, const Rect& rect, Rect* left, Rect* right, bool sideBySide, bool topAndBottom,
                   bool swap) {
    Rect l = rect;
    Rect r = rect;
    if (sideBySide) {
        const int half = (ref.right - ref.left) / 2;
        l.left = rect.left / 2;
        l.right = rect.right / 2;
        r = l;
        r.left += half;
        r.right += half;
    } else if (topAndBottom) {
        const int half = (ref.bottom - ref.top) / 2;
        l.top = rect.top / 2;
        l.bottom = rect.bottom / 2;
        r = l;
        r.top += half;
        r.bottom += half;
    }
    if (swap && (sideBySide || topAndBottom)) {
        *left = r;
        *right = l;
    } else {
        *left = l;
        *right = r;
    }
}

// Rounds each edge up to a multiple of align, which must be a power of two for the mask to work.
// Because both edges move, a width can shrink: with align 2, (3,_,10,_) becomes (4,_,10,_), so
// width 7 becomes 6.
void alignRectSize(Rect& rect, unsigned align) {
    const int mask = static_cast<int>(align) - 1;
    rect.left = (rect.left + mask) & ~mask;
    rect.top = (rect.top + mask) & ~mask;
    rect.right = (rect.right + mask) & ~mask;
    rect.bottom = (rect.bottom + mask) & ~mask;
}

void dump_overlay(const fb_overlay_layer* layer) {
    HWC_LOGD("[overlay:%p] base=0x%08x, pitch=%d, enable=%d, format=%d", static_cast<const void*>(layer),
             static_cast<unsigned>(layer->src_base_addr), static_cast<int>(layer->src_pitch),
             static_cast<int>(layer->layer_enable), static_cast<int>(layer->src_fmt));
    HWC_LOGD("    [src] offset=(%d,%d), size=(%d,%d)", static_cast<int>(layer->src_offset_x),
             static_cast<int>(layer->src_offset_y), static_cast<int>(layer->src_width),
             static_cast<int>(layer->src_height));
    HWC_LOGD("    [tgt] offset=(%d,%d), size=(%d,%d)", static_cast<int>(layer->tgt_offset_x),
             static_cast<int>(layer->tgt_offset_y), static_cast<int>(layer->tgt_width),
             static_cast<int>(layer->tgt_height));
}

// Each node has its own queue on the manager's framebuffer descriptor. The verbose flag is read
// once here, so a later change of the manager's setting does not reach an existing node. The
// manager is held by reference and must outlive the node.
Node::Node(const ManagerView& manager)
    : mManager(manager),
      mQueue(new DisplayBufferQueue(DisplayBufferQueue::KIND_OVERLAY, 0, manager.fbFd())),
      mVerbose(manager.verbose()) {
    mQueue->setSynchronousMode(false);
}

// The queue is destroyed before the shown and pending entries drop their buffer references.
Node::~Node() {
    mQueue.reset();
    mShown.graphicBuffer = nullptr;
    mPending.graphicBuffer = nullptr;
}

// Read-and-clear: a second call in the same frame returns false, so the caller must act on the
// first answer. Only updateInfo sets the flag, when it takes new content.
bool Node::isDirty() {
    const bool dirty = mDirty;
    mDirty = false;
    return dirty;
}

// Returns -EINVAL for a layer with no buffer, else 0. If the shown entry already has this handle
// and display frame, it returns at once without dequeuing or marking dirty, so the manager finds
// nothing to copy for the node.
int Node::updateInfo(hwc_layer_t* layer) {
    if (mVerbose) {
        HWC_LOGD("[DBGOVL] Media/Camera Layer(%08x)",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(layer->handle)));
    }
    GraphicBuffer* source = layer->graphicBuffer;
    if (source == nullptr) return -EINVAL;  // no content this frame; the manager bypasses such layers
    const Rect frame = layer->displayFrame;
    if (mShown.graphicBuffer != nullptr && mShown.graphicBuffer->handle == layer->handle &&
        mShown.displayFrame == frame) {
        return 0;
    }
    // A pending buffer from an earlier frame that was never copied is given back first, so the
    // queue keeps the slot before another one is dequeued.
    if (mPending.index != -1) {
        HWC_LOGW("previous buffer is not consumed, queue back...");
        cancelPending();
    }
    // The dequeue fills mPending's slot fields; the layer fields below then describe this frame's
    // content.
    mQueue->dequeueBuffer(&mPending);

    mPending.graphicBuffer = source;
    mPending.transform = layer->transform;
    mPending.displayFrame = frame;
    // Destination is the display frame clipped to the screen; the source crop below follows this
    // clipping.
    mPending.dstCrop = intersection(frame, mManager.screenRect());
    mPending.bufferRect = Rect(0, 0, static_cast<int>(source->getWidth()), static_cast<int>(source->getHeight()));

    Rect f = mPending.displayFrame;
    Rect v = mPending.dstCrop;
    // The frame and visible rect are turned into buffer orientation only when the layer is rotated
    // and clipped. Unclipped, f equals v and mapCropRect returns the crop unchanged.
    if (mPending.transform != 0 && !(f == v)) {
        uint32_t transform = mPending.transform;
        // The crop is mapped back from the screen, so a quarter turn runs the other way.
        if (transform & 0x4) transform ^= 0x3;
        android::Transform tr(transform);
        f = tr.transform(f);
        v = tr.transform(v);
    }
    mPending.srcCrop = mapCropRect(f, v, layer->sourceCrop);
    // Must run after srcCrop is set, since it halves or splits that crop.
    updateInfoS3D(layer);
    mDirty = true;
    return 0;
}

// Records the manager's current stereo state in the pending entry, so the flip later lays out this
// frame by the state it was prepared with. When none of the top three s3dSource bits are set, the
// crop is halved in place and used for both eyes. Example: side by side, (0,0,320,240) becomes
// (0,0,160,240). Otherwise the crop is split against the whole buffer.
int Node::updateInfoS3D(const hwc_layer_t* layer) {
    mPending.status.s3dState = mManager.s3dOn() ? 1 : 0;
    mPending.status.s3dOrientation = mManager.s3dOrientation();

    const uint8_t sourceFlags = layer->s3dSource;
    const uint8_t layout = layer->s3dLayout;
    const bool sideBySide = (layout & 0x20) != 0;
    const bool topAndBottom = (layout & 0x40) != 0;
    const bool swap = (layout & 0x80) != 0;
    if ((sourceFlags & 0xE0) == 0) {
        Rect& crop = mPending.srcCrop;
        if (sideBySide) {
            crop.left /= 2;
            crop.right /= 2;
        } else if (topAndBottom) {
            crop.top /= 2;
            crop.bottom /= 2;
        }
        mPending.srcCropL = crop;
        mPending.srcCropR = crop;
    } else {
        mapCropRectLR(mPending.bufferRect, mPending.srcCrop, &mPending.srcCropL, &mPending.srcCropR, sideBySide,
                      topAndBottom, swap);
    }

    // The destination halves are relative to the node's own image, which starts at the origin.
    // Orientations 0 and 2 split it side by side, 1 and 3 top and bottom, and others warn and keep
    // side by side. A destination of 80x60 at orientation 0 gives (0,0,40,60) and (40,0,80,60).
    const Rect local(0, 0, rectWidth(mPending.dstCrop), rectHeight(mPending.dstCrop));
    bool splitSideBySide = true;
    switch (mPending.status.s3dOrientation) {
        case 0: case 2: splitSideBySide = true; break;
        case 1: case 3: splitSideBySide = false; break;
        default:
            HWC_LOGW("[%s] unknown orientation:%d, use as default", __PRETTY_FUNCTION__,
                     mPending.status.s3dOrientation);
            break;
    }
    mapCropRectLR(local, local, &mPending.dstCropL, &mPending.dstCropR, splitSideBySide, !splitSideBySide, false);
    return 0;
}

// Gives the pending slot back and marks it empty, which updateInfo and updateImage both check
// through index -1.
void Node::cancelPending() {
    mQueue->cancelBuffer(mPending.index);
    mPending.index = -1;
}

// Builds one bit-blit from the locked source into the node's buffer and returns Sorrel_BitBlt's
// result, which updateImage treats as failure when nonzero. Destination rows are screen-width wide
// and the request has no destination offset, so the image starts at dstAddress. I420 sources use
// the buffer width as pitch, other formats use the stride.
int Node::copy(Rect src, Rect dst, void* dstAddress, int srcFormat, int dstFormat, int rotation,
               void* srcAddress) {
    GraphicBuffer* gb = mPending.graphicBuffer.get();
    SorrelBitBltRequest request;
    memset(&request, 0, sizeof(request));
    request.src_x = static_cast<uint32_t>(src.left);
    request.src_y = static_cast<uint32_t>(src.top);
    request.src_w = static_cast<uint32_t>(rectWidth(src));
    request.src_pitch = gb->getPixelFormat() == kFormatI420 ? gb->getWidth() : gb->getStride();
    request.src_h = static_cast<uint32_t>(rectHeight(src));
    request.src_buf_h = gb->getHeight();
    request.src_addr = reinterpret_cast<uintptr_t>(srcAddress);
    request.src_fmt = static_cast<uint32_t>(srcFormat);
    request.dst_w = static_cast<uint32_t>(rectWidth(dst));
    request.dst_h = static_cast<uint32_t>(rectHeight(dst));
    request.dst_addr = reinterpret_cast<uintptr_t>(dstAddress);
    request.dst_fmt = static_cast<uint32_t>(dstFormat);
    request.dst_pitch = static_cast<uint32_t>(rectWidth(mManager.screenRect()));
    request.rotate = static_cast<uint32_t>(rotation);
    request.pq_flag = static_cast<uint32_t>(mPictureQuality);
    return Sorrel_BitBlt(&request);
}

// The offset and length are in bytes, with a row counted as twice the screen width. The band is
// skipped when it would not fit in the pending buffer's size. The position is shared by all nodes,
// hence the mutex. It advances 10 per call and wraps to h/4 at 3h/4; with h = 60 it cycles through
// 15, 25 and 35.
void Node::drawLine() {
    if (mPending.address == nullptr) return;
    const int width = rectWidth(mManager.screenRect());
    const int h = rectHeight(mPending.dstCrop);
    std::lock_guard<std::mutex> lock(gLineMutex);
    if (gLinePosition < 0) gLinePosition = h / 4;
    const long offset = static_cast<long>(width) * gLinePosition * 2;
    const long length = static_cast<long>(width) * 20;
    if (offset >= 0 && offset + length <= mPending.size) {
        memset(static_cast<char*>(mPending.address) + offset, 0xCC, static_cast<size_t>(length));
    }
    gLinePosition += 10;
    if (gLinePosition >= (h * 3) / 4) gLinePosition = h / 4;
}

// Needs a buffer dequeued by updateInfo. On success the image is queued, the pending index goes
// back to -1 and the result is 0. Every failure returns -ENOSYS and cancels the pending slot. The
// optional layer mutex is held across the whole copy.
int Node::updateImage() {
    if (mLayerMutex) pthread_mutex_lock(mLayerMutex);
    ATRACE_BEGIN("updateImage");
    ATRACE_INT("ZelOverlay_UpdateImage", static_cast<int>(mIdentity));

    int result = -ENOSYS;
    bool locked = false;
    void* srcAddress = nullptr;
    GraphicBuffer* gb = mPending.graphicBuffer.get();
    if (mPending.index == -1 || gb == nullptr) {
        // Nothing was dequeued for this frame: there is nothing to copy into.
        HWC_LOGE("[%s] buffer lock fail: %s", __PRETTY_FUNCTION__, strerror(EINVAL));
    } else {
        // The whole source buffer is locked for reading; a zero status with a null address also
        // counts as a failed lock.
        const int status = gb->lock(kLockUsage, mPending.bufferRect, &srcAddress);
        if (status != 0 || srcAddress == nullptr) {
            HWC_LOGE("[%s] buffer lock fail: %s", __PRETTY_FUNCTION__, strerror(status < 0 ? -status : EINVAL));
        } else {
            locked = true;
        }
    }
    if (!locked) {
        HWC_LOGE("[%s] queue back lock fail buffer to avoid hang", __PRETTY_FUNCTION__);
    } else {
        int srcFormat = 0, dstFormat = 0, bpp = 4, rotation = 0;
        bool isYuv = false;
        mapFormatForTarn(gb->getPixelFormat(), &srcFormat, &dstFormat, &bpp, &isYuv);
        mapRotationForTarn(mPending.transform, &rotation);
        int rc;
        // A mono image is one copy; a stereo image copies the left eye and, only if that
        // succeeded, the right.
        if (mPending.status.s3dState == 0) {
            if (isYuv) {
                alignRectSize(mPending.srcCrop, 2);
                alignRectSize(mPending.dstCrop, 2);
            }
            rc = copy(mPending.srcCrop, mPending.dstCrop, mPending.address, srcFormat, dstFormat, rotation,
                      srcAddress);
        } else {
            if (isYuv) {
                alignRectSize(mPending.srcCropL, 2);
                alignRectSize(mPending.dstCropL, 2);
            }
            rc = copy(mPending.srcCropL, mPending.dstCropL, mPending.address, srcFormat, dstFormat, rotation,
                      srcAddress);
            if (rc == 0) {
                if (isYuv) {
                    alignRectSize(mPending.srcCropR, 2);
                    alignRectSize(mPending.dstCropR, 2);
                }
                // The right eye goes at its destination half in screen-width rows. Example: screen
                // width 160, 4 bytes per pixel and dstCropR (40,0,80,60) give an offset of
                // 4*(160*0+40) = 160 bytes. The left half's rect gives the size, as both halves
                // are the same size.
                const long offset = static_cast<long>(bpp) *
                    (static_cast<long>(rectWidth(mManager.screenRect())) * mPending.dstCropR.top +
                     mPending.dstCropR.left);
                rc = copy(mPending.srcCropR, mPending.dstCropL, static_cast<char*>(mPending.address) + offset,
                          srcFormat, dstFormat, rotation, srcAddress);
            }
        }
        // After a failed blit the source is unlocked, and the result stays -ENOSYS, so the slot is
        // cancelled below.
        if (rc != 0) {
            HWC_LOGE("[%s] bitblt failed", __PRETTY_FUNCTION__);
            gb->unlock();
            HWC_LOGE("[%s] queue back error buffer to avoid hang", __PRETTY_FUNCTION__);
        } else {
            // The band is drawn after the copy and before queueing, so it is part of the image
            // that gets posted.
            if (mManager.lineOverlay()) drawLine();
            gb->unlock();
            if (mVerbose) HWC_LOGD("[Node]         update (%p) queue idx (%d)", static_cast<void*>(this), mPending.index);
            mQueue->queueBuffer(&mPending);
            mPending.index = -1;
            if (mVerbose) HWC_LOGD("[Node]         update (%p) queued", static_cast<void*>(this));
            ATRACE_INT("ZelOverlay_UpdateImage", 0);
            result = 0;
        }
    }
    // This one exit gives the slot back for every failure, so a failed frame does not keep a
    // dequeued buffer.
    if (result != 0) cancelPending();
    ATRACE_END();
    if (mLayerMutex) pthread_mutex_unlock(mLayerMutex);
    return result;
}

// Acquires the next queued image into the shown entry and returns how many records it filled: 0, 1
// for mono, or 2 for stereo, starting at layers[0]. The caller must have room for two. If the
// acquire leaves index -1 but an address is still set, the records are filled from that address.
int Node::flipBegin(fb_overlay_layer* layers, bool tvOut) {
    if (mVerbose) HWC_LOGD("[Node]         flip(%p) acquire ->", static_cast<void*>(this));
    mQueue->acquireBuffer(&mShown);
    if (mVerbose) HWC_LOGD("[Node]         flip(%p) acquired idx(%d)", static_cast<void*>(this), mShown.index);
    if (mShown.index == -1 && mShown.address == nullptr) return 0;

    int type = 0;
    int format = 0;
    mapTypeForFB(mShown.status, &type);
    mapFormatForFB(mShown.graphicBuffer != nullptr ? mShown.graphicBuffer->getPixelFormat() : 0, &format);
    // The record pitch is the screen width, matching the row width that copy wrote.
    const uint32_t pitch = static_cast<uint32_t>(rectWidth(mManager.screenRect()));
    const Rect& dst = mShown.dstCrop;

    auto fill = [&](fb_overlay_layer& rec, uint32_t physical, const Rect& source) {
        rec.layer_enable = 1;
        rec.src_base_addr = reinterpret_cast<uintptr_t>(mShown.address);
        rec.src_phy_addr = physical;
        rec.src_fmt = static_cast<uint32_t>(format);
        rec.src_pitch = pitch;
        rec.src_offset_x = static_cast<uint32_t>(source.left);
        rec.src_offset_y = static_cast<uint32_t>(source.top);
        rec.src_width = static_cast<uint32_t>(rectWidth(source));
        rec.src_height = static_cast<uint32_t>(rectHeight(source));
        rec.tgt_offset_x = static_cast<uint32_t>(dst.left);
        rec.tgt_offset_y = static_cast<uint32_t>(dst.top);
        rec.tgt_width = static_cast<uint32_t>(rectWidth(dst));
        rec.tgt_height = static_cast<uint32_t>(rectHeight(dst));
        rec.layer_rotation = 0;
        rec.layer_type = static_cast<uint32_t>(type);
    };

    int filled;
    if (mShown.status.s3dState != 1) {
        // The mono source starts at the buffer origin, where copy wrote it, and the target is the
        // clipped frame. dstCrop (20,10,60,50) gives source (0,0,40,40) and a 40x40 target at
        // (20,10).
        fill(layers[0], ZELFB_PHY_ADDR_LEFT, Rect(0, 0, rectWidth(dst), rectHeight(dst)));
        filled = 1;
    } else {
        // Both eye records share the same on-screen target and differ in their source half and
        // physical address.
        fill(layers[0], ZELFB_PHY_ADDR_LEFT, mShown.dstCropL);
        fill(layers[1], ZELFB_PHY_ADDR_RIGHT, mShown.dstCropR);
        filled = 2;
    }
    // The TV-out post is made only after the records are filled, and its result is ignored.
    if (tvOut) setToTVOut();
    return filled;
}

// The index guard makes this a no-op when nothing was acquired or the slot was already released.
void Node::flipEnd() {
    if (mShown.index == -1) return;
    if (mVerbose) HWC_LOGD("[Node]         flip(%p) release idx(%d)", static_cast<void*>(this), mShown.index);
    mQueue->releaseBuffer(mShown.index);
    if (mVerbose) HWC_LOGD("[Node]         flip(%p) released", static_cast<void*>(this));
    mShown.index = -1;
}

// Posts the shown entry's source graphic buffer, not the copied image, at its full buffer size,
// and keeps it locked only for the post. A missing TV-out descriptor or a failed lock gives
// -ENOSYS; a failed ioctl is only logged and still returns 0.
int Node::setToTVOut() {
    const int fd = mManager.tvOutFd();
    if (fd < 0) return -ENOSYS;
    GraphicBuffer* gb = mShown.graphicBuffer.get();
    void* address = nullptr;
    const int status = gb != nullptr ? gb->lock(kLockUsage, mShown.bufferRect, &address) : -EINVAL;
    if (status != 0) {
        HWC_LOGE("[%s] buffer lock fail: %s", __PRETTY_FUNCTION__, strerror(status < 0 ? -status : EINVAL));
        return -ENOSYS;
    }
    int tvFormat = 0;
    mapFormatForTVOut(gb->getPixelFormat(), &tvFormat);
    tvout_post_request post{};
    post.magic = TVOUT_POST_MAGIC;
    post.src_addr = reinterpret_cast<uintptr_t>(address);
    post.format = static_cast<uint32_t>(tvFormat);
    post.width = static_cast<uint32_t>(mShown.bufferRect.right);
    post.height = static_cast<uint32_t>(mShown.bufferRect.bottom);
    if (zelfb::ioctlDevice(fd, TVOUT_POST_VIDEO_BUFFER, &post) < 0) {
        HWC_LOGE("[%s] TVOUT_POST_VIDEO_BUFFER failed: %s", __PRETTY_FUNCTION__, strerror(errno));
    }
    gb->unlock();
    return 0;
}

// Like setToTVOut, this returns -ENOSYS only when there is no TV-out descriptor; an ioctl failure
// is logged and gives 0.
int Node::leaveVideoMode() {
    const int fd = mManager.tvOutFd();
    if (fd < 0) return -ENOSYS;
    if (zelfb::ioctlDevice(fd, TVOUT_LEAVE_VIDEO_BUFFER) < 0) {
        HWC_LOGE("[%s] TVOUT_LEAVE_VIDEO_BUFFER failed: %s", __PRETTY_FUNCTION__, strerror(errno));
    }
    return 0;
}

void Node::dump(const void* /*device*/, char* buffer, int length) {
    // A non-positive length reaches the queue as 0.
    mQueue->dump(buffer, length > 0 ? static_cast<size_t>(length) : 0, static_cast<int>(mIdentity));
}

}  // namespace ZelOverlay
