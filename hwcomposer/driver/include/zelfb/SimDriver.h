// The simulated display driver behind the device seam: "/dev/graphics/fb0", "/dev/zelfb_vsync",
// "/dev/TV-out" and the 2D engine "/dev/zelg2d" in this process.
//
// It checks every request as the kernel driver would and refuses bad ones with errno: EBADF for a
// descriptor that is not open, ENOTTY for a request the device does not know, EFAULT for a null
// argument pointer or a buffer that was never registered, EINVAL for a bad value, EBUSY for a
// buffer registered twice. ZELFB_SET_VIDEO_LAYERS / ZELFB_SET_OVERLAY_LAYER / ZELFB_FBLAYER_ENABLE
// change the pending state; ZELFB_TRIG_OVERLAY_OUT makes it the shown state and composes the
// screen: the enabled overlay layers in layer order over black, then the framebuffer layer (when
// shown) blended over them with its alpha. A stereoscopic record (layer type 1 to 4) shows one eye
// on alternate columns (types 1, 3) or rows (types 2, 4) of its target: the left eye on even ones,
// the right eye (source physical address ZELFB_PHY_ADDR_RIGHT) on odd ones. The vsync wait returns at the next tick of the
// refresh-rate grid. The 2D engine checks each ZELG2D_PROCESS command (formats, sizes, rotation
// codes, device addresses inside memory the graphic buffer allocator mapped, at least one enabled
// layer) and blends its layers into the destination with pixman. Every request is counted and the
// most recent ones are kept in a bounded log. All calls are thread-safe.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <zelfb/zelfb.h>

namespace zelfb {

struct SimConfig {
    uint32_t xres = 480;
    uint32_t yres = 800;
    int overlayCount = 4;
    uint32_t fpsHundredths = 6000;  // ZELFB_GETFPS answer; the vsync grid uses it too (0 = 60 Hz)
};

struct SimRequest {
    std::string device;             // the path the descriptor was opened with
    unsigned long code = 0;
    uintptr_t arg = 0;              // the raw argument
    int result = 0;                 // 0, or the errno of the refusal
    int64_t timeNs = 0;             // monotonic clock at the request
    int intValue = 0;               // value argument, the int behind an int pointer, or the
                                    // enabled layers of a 2D engine command
    std::vector<fb_overlay_layer> layers;  // the records of SET_VIDEO_LAYERS / SET_OVERLAY_LAYER
    int64_t vsyncNs = 0;            // vsync wait: the tick (monotonic) at which it returns
};

// What the 2D engine executed since reset.
struct SimG2dStats {
    int commands = 0;
    int layers = 0;
};

struct SimTvOutState {
    bool videoMode = false;
    uintptr_t srcAddr = 0;
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int posts = 0;
};

class SimDriver {
public:
    static SimDriver& instance();

    // Resets everything: configuration, registered buffers, layers, log, failures, descriptors
    // (any descriptor still open becomes invalid).
    void reset(const SimConfig& config = SimConfig());
    SimConfig config() const;

    // The seam's calls.
    int open(const char* path, int flags);
    int ioctl(int fd, unsigned long request, uintptr_t arg);
    int close(int fd);

    // Makes opening `path` fail with ENOENT (or work again).
    void setDevicePresent(const char* path, bool present);
    // The next `count` requests with this code fail with `error` (errno), before any check.
    void failRequest(unsigned long code, int error, int count = 1);

    // The most recent requests (at most loggedRequestLimit()), oldest first.
    std::vector<SimRequest> requests() const;
    // Requests with this code since reset or clearRequests(), however many the log still holds.
    size_t countRequests(unsigned long code) const;
    void clearRequests();
    static size_t loggedRequestLimit();
    SimG2dStats g2dStats() const;

    // Shown state (after the last ZELFB_TRIG_OVERLAY_OUT).
    std::vector<fb_overlay_layer> shownLayers() const;
    bool fbLayerShown() const;
    int orientation() const;           // -1 until set
    int composing3d() const;           // -1 until set
    int triggerCount() const;
    SimTvOutState tvOut() const;
    size_t registeredBufferCount() const;
    int openDescriptorCount() const;

    // The OpenGL framebuffer layer's pixels (xres * yres words 0xAARRGGBB); what the compositor
    // drew with OpenGL.
    void setFramebuffer(const std::vector<uint32_t>& argb);
    void fillFramebuffer(uint32_t argb);
    // The composed screen (xres * yres words 0xAARRGGBB), black before the first trigger.
    std::vector<uint32_t> screen() const;
    // Writes the composed screen as an RGB PNG; false (errno set) when the file cannot be written.
    bool writeScreenPng(const std::string& path) const;

private:
    SimDriver();
    struct State;
    State* const mState;
};

// Writes width x height 0xAARRGGBB words as an 8-bit RGB PNG; false when it fails.
bool writePngRgb(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height);

}  // namespace zelfb
