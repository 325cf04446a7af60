// The simulated display driver: framebuffer with overlay layers, vsync device, TV-out and the 2D
// engine.
#include <zelfb/SimDriver.h>

#include <png.h>
#include <time.h>

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include <ui/GraphicBufferAllocator.h>
#include <zelg2d/zelg2d.h>

#include "SimG2d.h"

namespace zelfb {

namespace {

// Fixed at open from the path and decides which request handler a descriptor reaches.
enum class Kind { Fb, Vsync, TvOut, G2d };

// The request log keeps a recent window; counts per request code cover every request since reset.
constexpr size_t kMaxLoggedRequests = 4096;

// Timestamps each request and anchors the vsync grid.
int64_t monotonicNs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The low byte of a known overlay format, e.g. ZELFB_FORMAT_YUYV 0x602 gives 2; an unknown format
// gives 0, which checkLayer refuses.
uint32_t formatBytes(uint32_t fmt) {
    switch (fmt) {
        case ZELFB_FORMAT_ARGB8888:
        case ZELFB_FORMAT_XRGB8888:
        case ZELFB_FORMAT_RGB565:
        case ZELFB_FORMAT_YUYV:
            return fmt & 0xFF;
        default:
            return 0;
    }
}

}  // namespace

// Every public SimDriver method takes lock; ioctl holds it while a request runs and drops it only
// for the vsync sleep.
struct SimDriver::State {
    mutable std::mutex lock;
    SimConfig cfg;
    // Only grows and resetTo leaves it alone, so descriptors are not handed out twice across
    // resets, and those opened before a reset then fail with EBADF.
    int nextFd = 100;
    std::map<int, std::pair<Kind, std::string>> fds;
    // Paths marked by setDevicePresent(path, false); open refuses them with ENOENT.
    std::set<std::string> absent;
    std::map<unsigned long, std::pair<int, int>> failures;  // code -> (errno, remaining)
    std::deque<SimRequest> log;
    std::map<unsigned long, size_t> counts;                 // code -> requests since reset
    std::map<uintptr_t, uintptr_t> buffers;                 // address -> size
    // Each holds overlayCount records indexed by layer_id: pending collects set requests, shown is
    // what the last trigger put on screen.
    std::vector<fb_overlay_layer> pending, shown;
    // The framebuffer layer's visibility, with the same pending and shown split.
    bool fbPending = true, fbShown = true;
    // -1 until the matching request sets a value; triggers counts ZELFB_TRIG_OVERLAY_OUT requests.
    int orientation = -1, composing = -1, triggers = 0;
    SimTvOutState tv;
    // Both are xres * yres 0xAARRGGBB pixels: framebuffer holds what setFramebuffer wrote, screen
    // the result of the last compose.
    std::vector<uint32_t> framebuffer, screen;
    // Origin of the refresh grid the vsync device waits on.
    int64_t vsyncBase = 0;
    int g2dCommands = 0, g2dLayers = 0;

    // Clears every registration, descriptor, injected failure and log entry; a negative overlay
    // count is clamped to 0, and the screen starts opaque black.
    void resetTo(const SimConfig& c) {
        cfg = c;
        if (cfg.overlayCount < 0) cfg.overlayCount = 0;
        fds.clear();
        absent.clear();
        failures.clear();
        log.clear();
        counts.clear();
        g2dCommands = g2dLayers = 0;
        buffers.clear();
        pending.assign(static_cast<size_t>(cfg.overlayCount), fb_overlay_layer{});
        shown = pending;
        fbPending = fbShown = true;
        orientation = composing = -1;
        triggers = 0;
        tv = SimTvOutState{};
        framebuffer.assign(static_cast<size_t>(cfg.xres) * cfg.yres, 0);
        screen.assign(framebuffer.size(), 0xFF000000u);
        vsyncBase = monotonicNs();
    }

    int64_t periodNs() const {
        // A zero rate falls back to 60 Hz: 6000 hundredths give 1e11 / 6000, about 16,666,666 ns.
        const uint32_t hz100 = cfg.fpsHundredths ? cfg.fpsHundredths : 6000;
        return static_cast<int64_t>(1e11 / hz100);
    }

    // The registered block that holds [start, end), if any.
    bool inRegisteredBuffer(uint64_t start, uint64_t end) const {
        // Blocks never overlap (registration refuses that), so the block starting at or before
        // start is the only candidate; end is exclusive.
        auto it = buffers.upper_bound(static_cast<uintptr_t>(start));
        if (it == buffers.begin()) return false;
        --it;
        return start >= it->first && end <= static_cast<uint64_t>(it->first) + it->second;
    }

    // 0 or the errno that refuses the record.
    int checkLayer(const fb_overlay_layer& l) const {
        // Checked even for disabled records, since any accepted record replaces pending[layer_id];
        // a disabled record needs nothing else.
        if (l.layer_id >= static_cast<uint32_t>(cfg.overlayCount)) return EINVAL;
        if (!l.layer_enable) return 0;
        const uint32_t bpp = formatBytes(l.src_fmt);
        if (bpp == 0 || l.layer_rotation != 0 || l.layer_type > 4) return EINVAL;
        if (l.src_width == 0 || l.src_height == 0 || l.tgt_width == 0 || l.tgt_height == 0) return EINVAL;
        // Example: pitch 100, offset x 90 and width 20 reach column 110 and are refused.
        if (static_cast<uint64_t>(l.src_offset_x) + l.src_width > l.src_pitch) return EINVAL;
        if (static_cast<uint64_t>(l.tgt_offset_x) + l.tgt_width > cfg.xres ||
            static_cast<uint64_t>(l.tgt_offset_y) + l.tgt_height > cfg.yres) {
            return EINVAL;
        }
        if (l.src_base_addr == 0) return EFAULT;
        // First byte and one past the last byte of the crop. Base 0x1000, pitch 100, offsets (10,
        // 2), size 20 x 3, 4 bytes per pixel: first is 0x1000 + 210 * 4, end 0x1000 + 430 * 4; the
        // whole span must lie in one registered block.
        const uint64_t first = static_cast<uint64_t>(l.src_base_addr) +
                               (static_cast<uint64_t>(l.src_offset_y) * l.src_pitch + l.src_offset_x) * bpp;
        const uint64_t last = static_cast<uint64_t>(l.src_base_addr) +
                              ((static_cast<uint64_t>(l.src_offset_y) + l.src_height - 1) * l.src_pitch +
                               l.src_offset_x + l.src_width) * bpp;
        if (!inRegisteredBuffer(first, last)) return EFAULT;
        return 0;
    }

    // Matches by source base address alone, on both the pending and the shown records, so the next
    // trigger cannot bring a freed buffer back.
    void disableLayersOf(uintptr_t addr, uintptr_t size) {
        for (auto* layers : {&pending, &shown}) {
            for (fb_overlay_layer& l : *layers) {
                if (l.layer_enable && l.src_base_addr >= addr && l.src_base_addr < addr + size) l.layer_enable = 0;
            }
        }
    }

    // Converts the crop to a temporary ARGB image, scales it to the target size and writes it onto
    // screen; it relies on checkLayer having accepted the record.
    void composeLayer(const fb_overlay_layer& l) {
        const uint32_t bpp = formatBytes(l.src_fmt);
        const int w = static_cast<int>(l.src_width), h = static_cast<int>(l.src_height);
        const int pitchBytes = static_cast<int>(l.src_pitch * bpp);
        // Points at the first row of the crop; each format adds its own x offset in bytes.
        const uint8_t* base = reinterpret_cast<const uint8_t*>(l.src_base_addr) +
                              static_cast<size_t>(l.src_offset_y) * pitchBytes;
        std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
        uint8_t* out = reinterpret_cast<uint8_t*>(argb.data());
        switch (l.src_fmt) {
            case ZELFB_FORMAT_ARGB8888:
            case ZELFB_FORMAT_XRGB8888:
                libyuv::ARGBCopy(base + l.src_offset_x * 4, pitchBytes, out, w * 4, w, h);
                if (l.src_fmt == ZELFB_FORMAT_XRGB8888) {
                    // The fourth byte carries no alpha, so each pixel is made opaque.
                    for (uint32_t& p : argb) p |= 0xFF000000u;
                }
                break;
            case ZELFB_FORMAT_RGB565:
                libyuv::RGB565ToARGB(base + l.src_offset_x * 2, pitchBytes, out, w * 4, w, h);
                break;
            case ZELFB_FORMAT_YUYV: {
                // Pixels come in pairs: convert from the pair that holds the first one.
                const int skip = static_cast<int>(l.src_offset_x & 1);
                // Example: offset x 3 and width 4 give skip 1, so five pixels are converted from x
                // 2 and the first column is dropped.
                const int cw = w + skip;
                std::vector<uint32_t> wide(static_cast<size_t>(cw) * h);
                libyuv::YUY2ToARGB(base + (l.src_offset_x - skip) * 2, pitchBytes,
                                   reinterpret_cast<uint8_t*>(wide.data()), cw * 4, cw, h);
                for (int y = 0; y < h; ++y) {
                    memcpy(&argb[static_cast<size_t>(y) * w], &wide[static_cast<size_t>(y) * cw + skip], w * 4);
                }
                break;
            }
        }
        std::vector<uint32_t> scaled;
        const uint32_t* src = argb.data();
        const int tw = static_cast<int>(l.tgt_width), th = static_cast<int>(l.tgt_height);
        if (tw != w || th != h) {
            scaled.resize(static_cast<size_t>(tw) * th);
            // kFilterNone samples the nearest pixel.
            libyuv::ARGBScale(out, w * 4, w, h, reinterpret_cast<uint8_t*>(scaled.data()), tw * 4, tw, th,
                              libyuv::kFilterNone);
            src = scaled.data();
        }
        // A plain layer overwrites the screen rectangle, alpha included, so a later record in
        // layer order hides an earlier one.
        if (l.layer_type == 0) {
            for (int y = 0; y < th; ++y) {
                memcpy(&screen[static_cast<size_t>(l.tgt_offset_y + y) * cfg.xres + l.tgt_offset_x],
                       &src[static_cast<size_t>(y) * tw], static_cast<size_t>(tw) * 4);
            }
            return;
        }
        // A stereoscopic half: the panel interleaves the two eyes, columns for the side-by-side
        // types (1, 3), rows for the top-and-bottom types (2, 4). The right eye's record carries
        // ZELFB_PHY_ADDR_RIGHT and takes the odd columns or rows.
        const int eye = l.src_phy_addr == ZELFB_PHY_ADDR_RIGHT ? 1 : 0;
        const bool columns = l.layer_type == 1 || l.layer_type == 3;
        for (int y = 0; y < th; ++y) {
            // Rows mode: eye 0 takes rows 0, 2, 4 of the target, eye 1 rows 1, 3, 5; columns mode
            // steps x by 2 from the eye's index.
            if (!columns && (y & 1) != eye) continue;
            uint32_t* row = &screen[static_cast<size_t>(l.tgt_offset_y + y) * cfg.xres + l.tgt_offset_x];
            for (int x = columns ? eye : 0; x < tw; x += columns ? 2 : 1) row[x] = src[static_cast<size_t>(y) * tw + x];
        }
    }

    // Starts from opaque black, writes the enabled shown overlays in layer_id order, then draws
    // the framebuffer over them with its own alpha when that layer is shown.
    void compose() {
        std::fill(screen.begin(), screen.end(), 0xFF000000u);
        for (const fb_overlay_layer& l : shown) {
            if (l.layer_enable) composeLayer(l);
        }
        if (fbShown) {
            const int stride = static_cast<int>(cfg.xres) * 4;
            uint8_t* s = reinterpret_cast<uint8_t*>(screen.data());
            libyuv::ARGBBlend(reinterpret_cast<const uint8_t*>(framebuffer.data()), stride, s, stride, s, stride,
                              static_cast<int>(cfg.xres), static_cast<int>(cfg.yres));
        }
    }

    int fbRequest(unsigned long code, uintptr_t arg, SimRequest& rec);
    int tvRequest(unsigned long code, uintptr_t arg, SimRequest& rec);
    int g2dRequest(unsigned long code, uintptr_t arg, SimRequest& rec);
};

SimDriver& SimDriver::instance() {
    // Built on first use; one driver serves every backend call in the process.
    static SimDriver driver;
    return driver;
}

SimDriver::SimDriver() : mState(new State) { mState->resetTo(SimConfig()); }

void SimDriver::reset(const SimConfig& config) {
    std::lock_guard<std::mutex> l(mState->lock);
    mState->resetTo(config);
}

SimConfig SimDriver::config() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->cfg;
}

// Paths must match exactly and flags are ignored; the same device can be opened many times, each
// open giving a new descriptor.
int SimDriver::open(const char* path, int) {
    if (!path) {
        errno = EFAULT;
        return -1;
    }
    Kind kind;
    if (strcmp(path, ZELFB_DEV_FB) == 0) {
        kind = Kind::Fb;
    } else if (strcmp(path, ZELFB_DEV_VSYNC) == 0) {
        kind = Kind::Vsync;
    } else if (strcmp(path, ZELFB_DEV_TVOUT) == 0) {
        kind = Kind::TvOut;
    } else if (strcmp(path, ZELG2D_DEV) == 0) {
        kind = Kind::G2d;
    } else {
        errno = ENOENT;
        return -1;
    }
    std::lock_guard<std::mutex> l(mState->lock);
    if (mState->absent.count(path)) {
        errno = ENOENT;
        return -1;
    }
    const int fd = mState->nextFd++;
    mState->fds[fd] = {kind, path};
    return fd;
}

// A descriptor already closed, or dropped by reset, gives EBADF.
int SimDriver::close(int fd) {
    std::lock_guard<std::mutex> l(mState->lock);
    if (mState->fds.erase(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

// Every request on a known descriptor is logged and counted, refused ones included; requests on an
// unknown descriptor are neither.
int SimDriver::ioctl(int fd, unsigned long code, uintptr_t arg) {
    SimRequest rec;
    rec.code = code;
    rec.arg = arg;
    rec.timeNs = monotonicNs();
    int error = 0;
    Kind kind;
    {
        std::unique_lock<std::mutex> l(mState->lock);
        auto it = mState->fds.find(fd);
        if (it == mState->fds.end()) {
            errno = EBADF;
            return -1;
        }
        kind = it->second.first;
        rec.device = it->second.second;
        auto fail = mState->failures.find(code);
        // An injected failure takes priority and the request does not run; the entry is removed
        // when its count runs out, so count 2 fails the next two.
        if (fail != mState->failures.end()) {
            error = fail->second.first;
            if (--fail->second.second <= 0) mState->failures.erase(fail);
        } else if (kind == Kind::Fb) {
            error = mState->fbRequest(code, arg, rec);
        } else if (kind == Kind::TvOut) {
            error = mState->tvRequest(code, arg, rec);
        } else if (kind == Kind::G2d) {
            error = mState->g2dRequest(code, arg, rec);
        } else if (code != ZELFB_VSYNC_WAIT) {
            error = ENOTTY;
        }
        int64_t tick = 0;
        // Sleeps only on success, so an injected failure or a refused code returns at once.
        if (kind == Kind::Vsync && error == 0) {
            const int64_t period = mState->periodNs();
            const int64_t base = mState->vsyncBase;
            // The next tick strictly after the request: base 0, period 16,666,666 and a request at
            // 20,000,000 give (1 + 1) * period = 33,333,332; a request exactly on a tick waits a
            // whole period.
            tick = base + ((rec.timeNs - base) / period + 1) * period;
            rec.vsyncNs = tick;
        }
        rec.result = error;
        ++mState->counts[code];
        if (mState->log.size() >= kMaxLoggedRequests) mState->log.pop_front();
        mState->log.push_back(std::move(rec));
        if (tick) {
            // Sleep outside the lock until the next tick of the refresh grid.
            l.unlock();
            struct timespec ts {static_cast<time_t>(tick / 1000000000LL), static_cast<long>(tick % 1000000000LL)};
            // clock_nanosleep returns its error number rather than setting errno; an absolute
            // deadline lets a restarted sleep end at the same tick.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
            }
        }
    }
    // errno is set after the lock is released, from the handler's or the injected error.
    if (error) {
        errno = error;
        return -1;
    }
    return 0;
}

int SimDriver::State::fbRequest(unsigned long code, uintptr_t arg, SimRequest& rec) {
    void* const p = reinterpret_cast<void*>(arg);
    switch (code) {
        // Reports a virtual height of twice yres and 32-bit pixels with alpha at bit 24, red at
        // 16, green at 8, blue at 0.
        case FBIOGET_VSCREENINFO: {
            if (!p) return EFAULT;
            fb_var_screeninfo info{};
            info.xres = cfg.xres;
            info.yres = cfg.yres;
            info.xres_virtual = cfg.xres;
            info.yres_virtual = cfg.yres * 2;
            info.bits_per_pixel = 32;
            info.red = {16, 8, 0};
            info.green = {8, 8, 0};
            info.blue = {0, 8, 0};
            info.transp = {24, 8, 0};
            memcpy(p, &info, sizeof info);
            return 0;
        }
        case ZELFB_GET_OVERLAY_LAYER_COUNT:
            if (!p) return EFAULT;
            *static_cast<int*>(p) = cfg.overlayCount;
            rec.intValue = cfg.overlayCount;
            return 0;
        case ZELFB_GETFPS:
            if (!p) return EFAULT;
            *static_cast<unsigned int*>(p) = cfg.fpsHundredths;
            rec.intValue = static_cast<int>(cfg.fpsHundredths);
            return 0;
        case ZELFB_SET_VIDEO_LAYERS: {
            if (!p) return EFAULT;
            const fb_overlay_layer* layers = static_cast<const fb_overlay_layer*>(p);
            // Reads exactly overlayCount records and checks them all before storing any, so one
            // bad record leaves pending unchanged.
            rec.layers.assign(layers, layers + cfg.overlayCount);
            for (const fb_overlay_layer& l : rec.layers) {
                if (const int e = checkLayer(l)) return e;
            }
            pending = rec.layers;
            return 0;
        }
        case ZELFB_SET_OVERLAY_LAYER: {
            if (!p) return EFAULT;
            const fb_overlay_layer& l = *static_cast<const fb_overlay_layer*>(p);
            rec.layers.assign(1, l);
            if (const int e = checkLayer(l)) return e;
            // checkLayer has already bounded layer_id below overlayCount.
            pending[l.layer_id] = l;
            return 0;
        }
        case ZELFB_FBLAYER_ENABLE: {
            if (!p) return EFAULT;
            const int v = *static_cast<const int*>(p);
            rec.intValue = v;
            // Only 0 and 1 are accepted; the change shows at the next trigger.
            if (v != 0 && v != 1) return EINVAL;
            fbPending = v == 1;
            return 0;
        }
        case ZELFB_REGISTER_OVERLAYBUFFER: {
            if (!p) return EFAULT;
            const zelfb_overlay_buffer b = *static_cast<const zelfb_overlay_buffer*>(p);
            // Refuses a zero address, a zero size and a range that wraps past the top of the
            // address space.
            if (b.addr == 0 || b.size == 0 || b.addr + b.size < b.addr) return EINVAL;
            // Overlap comes from a later block starting inside the new range or an earlier block
            // running past its start: with [0x1000, 0x2000) registered, 0x1800 is refused while
            // 0x2000 is accepted.
            auto next = buffers.lower_bound(b.addr);
            if (next != buffers.end() && next->first < b.addr + b.size) return EBUSY;
            if (next != buffers.begin()) {
                auto prev = std::prev(next);
                if (prev->first + prev->second > b.addr) return EBUSY;
            }
            buffers[b.addr] = b.size;
            return 0;
        }
        case ZELFB_UNREGISTER_OVERLAYBUFFER: {
            if (!p) return EFAULT;
            const uintptr_t addr = *static_cast<const uintptr_t*>(p);
            // Must be the exact start address of a registered block.
            auto it = buffers.find(addr);
            if (it == buffers.end()) return EINVAL;
            // The display must never read a buffer its owner is about to free.
            disableLayersOf(it->first, it->second);
            buffers.erase(it);
            return 0;
        }
        case ZELFB_SET_ORIENTATION:
            rec.intValue = static_cast<int>(arg);
            // The argument is the value itself, not a pointer.
            if (arg > 3) return EINVAL;
            orientation = static_cast<int>(arg);
            return 0;
        case ZELFB_SET_COMPOSING3D:
            rec.intValue = static_cast<int>(arg);
            if (arg > 4) return EINVAL;
            composing = static_cast<int>(arg);
            return 0;
        case ZELFB_TRIG_OVERLAY_OUT:
            // The only place the screen changes: set requests alone leave it as it was.
            shown = pending;
            fbShown = fbPending;
            ++triggers;
            compose();
            return 0;
        // Accepted with no effect.
        case ZELFB_2D_TEARDOWN:
            return 0;
        default:
            return ENOTTY;
    }
}

int SimDriver::State::g2dRequest(unsigned long code, uintptr_t arg, SimRequest& rec) {
    if (code != ZELG2D_PROCESS) return ENOTTY;
    if (!arg) return EFAULT;
    int layers = 0;
    // The layer count is logged even when the command is refused; statistics grow only on success.
    const int error = executeG2dCommand(*reinterpret_cast<const g2d_command_t*>(arg), &layers);
    rec.intValue = layers;
    if (error == 0) {
        ++g2dCommands;
        g2dLayers += layers;
    }
    return error;
}

int SimDriver::State::tvRequest(unsigned long code, uintptr_t arg, SimRequest& rec) {
    switch (code) {
        case TVOUT_POST_VIDEO_BUFFER: {
            if (!arg) return EFAULT;
            const tvout_post_request r = *reinterpret_cast<const tvout_post_request*>(arg);
            rec.intValue = static_cast<int>(r.format);
            // Format 0, 1 or 4 only; a zero source address is reported as EFAULT after the other
            // checks pass.
            if (r.magic != TVOUT_POST_MAGIC || (r.format != 0 && r.format != 1 && r.format != 4) ||
                r.width == 0 || r.height == 0) {
                return EINVAL;
            }
            if (r.src_addr == 0) return EFAULT;
            // Records the post without reading any pixels from the source.
            tv.videoMode = true;
            tv.srcAddr = r.src_addr;
            tv.format = r.format;
            tv.width = r.width;
            tv.height = r.height;
            ++tv.posts;
            return 0;
        }
        case TVOUT_LEAVE_VIDEO_BUFFER:
            rec.intValue = static_cast<int>(arg);
            if (arg != 0) return EINVAL;
            tv.videoMode = false;
            return 0;
        default:
            return ENOTTY;
    }
}

// Affects later opens only; descriptors already open stay usable.
void SimDriver::setDevicePresent(const char* path, bool present) {
    std::lock_guard<std::mutex> l(mState->lock);
    if (present) {
        mState->absent.erase(path);
    } else {
        mState->absent.insert(path);
    }
}

// A count of zero or below removes the injection; otherwise it replaces any earlier one for the
// same code.
void SimDriver::failRequest(unsigned long code, int error, int count) {
    std::lock_guard<std::mutex> l(mState->lock);
    if (count <= 0) {
        mState->failures.erase(code);
    } else {
        mState->failures[code] = {error, count};
    }
}

// The recent window, oldest first; countRequests covers more than this when the window has dropped
// entries.
std::vector<SimRequest> SimDriver::requests() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return std::vector<SimRequest>(mState->log.begin(), mState->log.end());
}

size_t SimDriver::countRequests(unsigned long code) const {
    std::lock_guard<std::mutex> l(mState->lock);
    auto it = mState->counts.find(code);
    return it == mState->counts.end() ? 0 : it->second;
}

// Clears the log and counts only; device state is kept.
void SimDriver::clearRequests() {
    std::lock_guard<std::mutex> l(mState->lock);
    mState->log.clear();
    mState->counts.clear();
}

size_t SimDriver::loggedRequestLimit() { return kMaxLoggedRequests; }

SimG2dStats SimDriver::g2dStats() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return SimG2dStats{mState->g2dCommands, mState->g2dLayers};
}

std::vector<fb_overlay_layer> SimDriver::shownLayers() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->shown;
}

bool SimDriver::fbLayerShown() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->fbShown;
}

int SimDriver::orientation() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->orientation;
}

int SimDriver::composing3d() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->composing;
}

int SimDriver::triggerCount() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->triggers;
}

SimTvOutState SimDriver::tvOut() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->tv;
}

size_t SimDriver::registeredBufferCount() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->buffers.size();
}

int SimDriver::openDescriptorCount() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return static_cast<int>(mState->fds.size());
}

void SimDriver::setFramebuffer(const std::vector<uint32_t>& argb) {
    std::lock_guard<std::mutex> l(mState->lock);
    // Copies as many pixels as both hold: shorter input leaves the rest as it was, longer input is
    // cut; the screen changes only at the next trigger.
    std::copy_n(argb.begin(), std::min(argb.size(), mState->framebuffer.size()), mState->framebuffer.begin());
}

void SimDriver::fillFramebuffer(uint32_t argb) {
    std::lock_guard<std::mutex> l(mState->lock);
    std::fill(mState->framebuffer.begin(), mState->framebuffer.end(), argb);
}

std::vector<uint32_t> SimDriver::screen() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->screen;
}

// Copies the screen under the lock and writes the file without holding it.
bool SimDriver::writeScreenPng(const std::string& path) const {
    std::vector<uint32_t> pixels;
    uint32_t w, h;
    {
        std::lock_guard<std::mutex> l(mState->lock);
        pixels = mState->screen;
        w = mState->cfg.xres;
        h = mState->cfg.yres;
    }
    return writePngRgb(path, pixels.data(), w, h);
}

// Writes 8-bit RGB taken from 0xAARRGGBB pixels, dropping alpha. A libpng error longjmps back to
// setjmp with ok still false; volatile keeps ok's value reliable across that jump.
bool writePngRgb(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        errno = EINVAL;
        return false;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    volatile bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t p = argb[static_cast<size_t>(y) * width + x];
                row[3 * x] = static_cast<uint8_t>(p >> 16);
                row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    // Only the structures that were created are passed for destruction.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // A failed flush on close also fails the write; EIO is supplied when nothing else set errno.
    if (fclose(f) != 0) ok = false;
    if (!ok && errno == 0) errno = EIO;
    return ok;
}

}  // namespace zelfb
