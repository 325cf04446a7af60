// The image-path library: crop, rotate, mirror, scale and convert one image into registered memory.
#include <sorrel/sorrel.h>

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>
#include <libyuv/rotate_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Set in a record by a successful registration and cleared by unregistration; registration refuses
// any record that already holds it.
constexpr uint32_t kRecordMagic = 0x534F524Cu;  // "SORL"
// checkRequest applies it to the widths, heights and both pitches, which keeps the int casts and
// size products below small.
constexpr uint32_t kMaxDimension = 8192;        // the engine's largest image side

// One registered block, keyed in gRegistrations by its CPU start address. size bounds the
// destination check in checkRequest, handle and size must match for unregistration, and mva is
// only reported back in the record.
struct Registration {
    uint32_t size;
    uint32_t handle;
    uint32_t mva;
};

// Guards gRegistrations, gNextHandle and gNextMva. checkRequest holds it only for the block
// lookup, not for the copy that follows it.
std::mutex gLock;
// Registration refuses any overlap, so blocks never overlap. The block that could contain an
// address is therefore the one with the greatest key not above it.
std::map<uintptr_t, Registration> gRegistrations;  // by CPU address
// Counts up by one per registration; unregistering does not give a handle back.
uint32_t gNextHandle = 1;
// Each registration takes the current value and advances it by its size rounded up to a multiple
// of 4096; e.g. a 6000-byte block advances it by 8192.
uint32_t gNextMva = 0x40000000u;

// Formats readSource can decode; YUYV is accepted only as a destination.
bool isSourceFormat(uint32_t f) {
    return f == SORREL_FMT_RGB565 || f == SORREL_FMT_BGRA8888 || f == SORREL_FMT_RGBA8888 ||
           f == SORREL_FMT_I420 || f == SORREL_FMT_YV12;
}

// Returns 0 for a format that cannot be written. YUYV counts 2 because each 4-byte group covers
// two pixels.
uint32_t destinationBytes(uint32_t f) {
    switch (f) {
        case SORREL_FMT_RGB565: return 2;
        case SORREL_FMT_BGRA8888: return 4;
        case SORREL_FMT_YUYV: return 2;
        default: return 0;
    }
}

// Both are read into I420 planes; YV12 only swaps which plane is U.
bool isYuv(uint32_t f) { return f == SORREL_FMT_I420 || f == SORREL_FMT_YV12; }

// An image in I420 planes or in 32-bit BGRA ("ARGB" words), tightly packed.
struct Image {
    bool planar = false;
    int w = 0, h = 0;
    std::vector<uint8_t> y, u, v;  // planar
    std::vector<uint8_t> argb;     // packed

    // Chroma sizes round up, so a 5x3 image has 3x2 chroma samples.
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
    // Zero-fills only the buffers for the chosen layout. Planes are tightly packed, so every
    // library call below uses w, cw() or w*4 as its stride.
    void allocate(bool isPlanar, int width, int height) {
        planar = isPlanar;
        w = width;
        h = height;
        if (planar) {
            y.assign(static_cast<size_t>(w) * h, 0);
            u.assign(static_cast<size_t>(cw()) * ch(), 0);
            v.assign(u.size(), 0);
        } else {
            argb.assign(static_cast<size_t>(w) * h * 4, 0);
        }
    }
};

// Reads the source rectangle; planar output when `keepPlanar` and the source is YUV.
void readSource(const SorrelBitBltRequest& r, bool keepPlanar, Image* out) {
    const int w = static_cast<int>(r.src_w), h = static_cast<int>(r.src_h);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(r.src_addr);
    const size_t pitch = r.src_pitch;
    if (isYuv(r.src_fmt)) {
        // For I420 the chroma stride is half the luma pitch rounded up; for YV12 it is half the
        // pitch rounded down, then up to a multiple of 16. E.g. pitch 100 gives 50 for I420 and 64
        // for YV12.
        const size_t cstride = r.src_fmt == SORREL_FMT_I420 ? (pitch + 1) / 2 : ((pitch / 2) + 15) & ~size_t(15);
        // Chroma planes follow the full buffer height src_buf_h, not the cropped height, and the
        // second chroma plane follows the first.
        const size_t cheight = (static_cast<size_t>(r.src_buf_h) + 1) / 2;
        const uint8_t* plane1 = base + pitch * r.src_buf_h;
        const uint8_t* plane2 = plane1 + cstride * cheight;
        // I420 stores U first, YV12 stores V first.
        const uint8_t* uPlane = r.src_fmt == SORREL_FMT_I420 ? plane1 : plane2;
        const uint8_t* vPlane = r.src_fmt == SORREL_FMT_I420 ? plane2 : plane1;
        // Halving the crop origin rounds down, so src_x 5 starts chroma at sample 2, the one
        // shared by pixels 4 and 5.
        const size_t coff = (r.src_y / 2) * cstride + r.src_x / 2;
        const uint8_t* sy = base + r.src_y * pitch + r.src_x;
        const uint8_t* su = uPlane + coff;
        const uint8_t* sv = vPlane + coff;
        out->allocate(keepPlanar, w, h);
        if (keepPlanar) {
            libyuv::I420Copy(sy, static_cast<int>(pitch), su, static_cast<int>(cstride), sv, static_cast<int>(cstride),
                             out->y.data(), w, out->u.data(), out->cw(), out->v.data(), out->cw(), w, h);
        } else {
            libyuv::I420ToARGB(sy, static_cast<int>(pitch), su, static_cast<int>(cstride), sv,
                               static_cast<int>(cstride), out->argb.data(), w * 4, w, h);
        }
        return;
    }
    out->allocate(false, w, h);
    switch (r.src_fmt) {
        case SORREL_FMT_RGB565:
            // For packed sources the pitch counts pixels, so both the offset and the row stride
            // are scaled by the pixel size.
            libyuv::RGB565ToARGB(base + (r.src_y * pitch + r.src_x) * 2, static_cast<int>(pitch * 2),
                                 out->argb.data(), w * 4, w, h);
            break;
        case SORREL_FMT_BGRA8888:
            libyuv::ARGBCopy(base + (r.src_y * pitch + r.src_x) * 4, static_cast<int>(pitch * 4), out->argb.data(),
                             w * 4, w, h);
            break;
        case SORREL_FMT_RGBA8888:
            // Bytes R, G, B, A: libyuv calls this order ABGR.
            libyuv::ABGRToARGB(base + (r.src_y * pitch + r.src_x) * 4, static_cast<int>(pitch * 4),
                               out->argb.data(), w * 4, w, h);
            break;
    }
}

// Called with 1 to 3 turns, which index modes. Odd turns swap width and height, e.g. 640x480
// becomes 480x640.
void rotate(const Image& in, int quarterTurns, Image* out) {
    static const libyuv::RotationMode modes[] = {libyuv::kRotate0, libyuv::kRotate90, libyuv::kRotate180,
                                                  libyuv::kRotate270};
    const bool swap = quarterTurns & 1;
    out->allocate(in.planar, swap ? in.h : in.w, swap ? in.w : in.h);
    if (in.planar) {
        libyuv::I420Rotate(in.y.data(), in.w, in.u.data(), in.cw(), in.v.data(), in.cw(), out->y.data(), out->w,
                           out->u.data(), out->cw(), out->v.data(), out->cw(), in.w, in.h, modes[quarterTurns]);
    } else {
        libyuv::ARGBRotate(in.argb.data(), in.w * 4, out->argb.data(), out->w * 4, in.w, in.h, modes[quarterTurns]);
    }
}

void mirror(const Image& in, Image* out) {
    out->allocate(in.planar, in.w, in.h);
    if (in.planar) {
        libyuv::I420Mirror(in.y.data(), in.w, in.u.data(), in.cw(), in.v.data(), in.cw(), out->y.data(), out->w,
                           out->u.data(), out->cw(), out->v.data(), out->cw(), in.w, in.h);
    } else {
        libyuv::ARGBMirror(in.argb.data(), in.w * 4, out->argb.data(), out->w * 4, in.w, in.h);
    }
}

// Resamples to exactly w by h. Sorrel_BitBlt calls it only when the rotated and mirrored size
// differs from the destination's.
void scale(const Image& in, int w, int h, libyuv::FilterMode filter, Image* out) {
    out->allocate(in.planar, w, h);
    if (in.planar) {
        libyuv::I420Scale(in.y.data(), in.w, in.u.data(), in.cw(), in.v.data(), in.cw(), in.w, in.h, out->y.data(),
                          w, out->u.data(), out->cw(), out->v.data(), out->cw(), w, h, filter);
    } else {
        libyuv::ARGBScale(in.argb.data(), in.w * 4, in.w, in.h, out->argb.data(), w * 4, w, h, filter);
    }
}

// dst_pitch counts pixels, so the byte stride is pitch times the format's bytes; e.g. BGRA with
// pitch 720 gives 2880.
void writeDestination(const Image& img, const SorrelBitBltRequest& r) {
    uint8_t* dst = reinterpret_cast<uint8_t*>(r.dst_addr);
    const int bpp = static_cast<int>(destinationBytes(r.dst_fmt));
    const int stride = static_cast<int>(r.dst_pitch) * bpp;
    if (img.planar) {  // only for a YUYV destination
        libyuv::I420ToYUY2(img.y.data(), img.w, img.u.data(), img.cw(), img.v.data(), img.cw(), dst, stride, img.w,
                           img.h);
        return;
    }
    switch (r.dst_fmt) {
        case SORREL_FMT_BGRA8888:
            libyuv::ARGBCopy(img.argb.data(), img.w * 4, dst, stride, img.w, img.h);
            break;
        case SORREL_FMT_RGB565:
            libyuv::ARGBToRGB565(img.argb.data(), img.w * 4, dst, stride, img.w, img.h);
            break;
        case SORREL_FMT_YUYV:
            libyuv::ARGBToYUY2(img.argb.data(), img.w * 4, dst, stride, img.w, img.h);
            break;
    }
}

// 0 when the request may run, else the negative errno that refuses it.
int checkRequest(const SorrelBitBltRequest* r) {
    // A null request or a zero address gives -EFAULT before any other field is judged.
    if (!r || !r->src_addr || !r->dst_addr) return -EFAULT;
    // Values above 7 in rotate are refused; its low two bits give the quarter turns.
    if (!isSourceFormat(r->src_fmt) || destinationBytes(r->dst_fmt) == 0 || r->rotate > 7) return -EINVAL;
    if (r->src_w == 0 || r->src_h == 0 || r->dst_w == 0 || r->dst_h == 0) return -EINVAL;
    if (r->src_w > kMaxDimension || r->src_h > kMaxDimension || r->dst_w > kMaxDimension ||
        r->dst_h > kMaxDimension || r->src_pitch > kMaxDimension || r->dst_pitch > kMaxDimension) {
        return -EINVAL;
    }
    // The sums are taken in 64 bits so a large offset cannot wrap past the check. The crop must
    // lie within the pitch across and within src_buf_h down.
    if (static_cast<uint64_t>(r->src_x) + r->src_w > r->src_pitch ||
        static_cast<uint64_t>(r->src_y) + r->src_h > r->src_buf_h) {
        return -EINVAL;
    }
    if (r->dst_w > r->dst_pitch) return -EINVAL;
    const uint64_t bpp = destinationBytes(r->dst_fmt);
    const uint64_t start = r->dst_addr;
    // end is one past the last destination byte: full pitch rows except the last, which is only
    // dst_w wide. E.g. 2 rows, pitch 10, width 8 at 4 bytes gives start + 72.
    const uint64_t end = start + ((static_cast<uint64_t>(r->dst_h) - 1) * r->dst_pitch + r->dst_w) * bpp;
    std::lock_guard<std::mutex> l(gLock);
    // upper_bound then one step back finds the block with the greatest start not above start. If
    // there is no such block, or it ends at or before start, the destination is not registered
    // memory.
    auto it = gRegistrations.upper_bound(static_cast<uintptr_t>(start));
    if (it == gRegistrations.begin()) return -EFAULT;
    --it;
    const uint64_t blockEnd = static_cast<uint64_t>(it->first) + it->second.size;
    if (start >= blockEnd) return -EFAULT;
    // The destination starts inside a block but runs past its end.
    if (end > blockEnd) return -ENOSPC;
    return 0;
}

}  // namespace

// The stages run in a fixed order: read and crop, rotate, mirror, scale, write. Each writes into b
// and is swapped into a, so a always holds the current image. Because scaling comes last, dst_w
// and dst_h are compared against the size after rotation.
extern "C" int Sorrel_BitBlt(SorrelBitBltRequest* request) {
    if (const int err = checkRequest(request)) return err;
    const SorrelBitBltRequest& r = *request;
    // YUV to YUV stays planar so that chroma is not converted twice.
    const bool planar = isYuv(r.src_fmt) && r.dst_fmt == SORREL_FMT_YUYV;
    Image a, b;
    readSource(r, planar, &a);
    const int turns = static_cast<int>(r.rotate & 3);
    if (turns) {
        rotate(a, turns, &b);
        std::swap(a, b);
    }
    if (r.rotate & SORREL_MIRROR) {
        mirror(a, &b);
        std::swap(a, b);
    }
    if (a.w != static_cast<int>(r.dst_w) || a.h != static_cast<int>(r.dst_h)) {
        // pq_flag selects bilinear filtering; otherwise the scaler samples without filtering.
        scale(a, static_cast<int>(r.dst_w), static_cast<int>(r.dst_h),
              r.pq_flag ? libyuv::kFilterBilinear : libyuv::kFilterNone, &b);
        std::swap(a, b);
    }
    writeDestination(a, r);
    return 0;
}

extern "C" int Sorrel_RegisterLoopMemory(int client, const SorrelLoopMemRequest* request, SorrelLoopMemRecord* record) {
    // Only client 1 and mem_type 1 are accepted. Later destination checks use only addr and size.
    if (client != 1) return -EINVAL;
    if (!request || !record || !request->addr) return -EFAULT;
    const SorrelLoopMemRequest& q = *request;
    if (q.mem_type != 1 || q.size == 0 || q.bpp == 0 || q.width == 0 || q.height == 0) return -EINVAL;
    // The block must hold width*height*bpp bytes, computed in 64 bits; e.g. 100x100 at 4 bytes
    // needs a size of at least 40000.
    if (static_cast<uint64_t>(q.width) * q.height * q.bpp > q.size) return -EINVAL;
    if (static_cast<uint64_t>(q.rect_x) + q.rect_w > q.width || static_cast<uint64_t>(q.rect_y) + q.rect_h > q.height) {
        return -EINVAL;
    }
    // A record that already carries the magic is refused, so the caller must pass a zeroed or
    // unregistered record. This read happens before the lock is taken.
    if (record->magic == kRecordMagic) return -EBUSY;
    std::lock_guard<std::mutex> l(gLock);
    auto next = gRegistrations.lower_bound(q.addr);
    // The next block must start at or after addr+size, and the previous one must end at or before
    // addr; blocks that only touch are accepted.
    if (next != gRegistrations.end() && next->first < q.addr + q.size) return -EBUSY;
    if (next != gRegistrations.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second.size > q.addr) return -EBUSY;
    }
    const Registration reg{q.size, gNextHandle++, gNextMva};
    gNextMva += (q.size + 0xFFFu) & ~0xFFFu;
    gRegistrations[q.addr] = reg;
    *record = SorrelLoopMemRecord{};
    record->magic = kRecordMagic;
    record->handle = reg.handle;
    record->mva = reg.mva;
    record->addr = q.addr;
    record->size = q.size;
    record->width = q.width;
    record->height = q.height;
    return 0;
}

// The record must match a live block by address, handle and size. Clearing the magic on success
// lets the same record be registered again.
extern "C" int Sorrel_UnRegisterLoopMemory(int client, SorrelLoopMemRecord* record) {
    if (client != 1 || !record || record->magic != kRecordMagic) return -EINVAL;
    std::lock_guard<std::mutex> l(gLock);
    auto it = gRegistrations.find(record->addr);
    if (it == gRegistrations.end() || it->second.handle != record->handle || it->second.size != record->size) {
        return -EINVAL;
    }
    gRegistrations.erase(it);
    record->magic = 0;
    return 0;
}

namespace sorrel {
size_t registeredCount() {
    std::lock_guard<std::mutex> l(gLock);
    return gRegistrations.size();
}
}  // namespace sorrel
