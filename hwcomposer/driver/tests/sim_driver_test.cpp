// The simulated display driver behind the device seam: answers, refusals, composition, vsync, PNG.
#include <gtest/gtest.h>

#include <png.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <zelfb/Device.h>
#include <zelfb/SimDriver.h>

using namespace zelfb;

namespace {

int64_t nowNs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// An 8 x 6 screen with two overlays and two registered 4 x 4 BGRA buffers.
class SimDriverTest : public testing::Test {
protected:
    // Each test starts from the same simulator state, because SimDriver::instance() is one shared
    // object whose config, logs, registrations and screen outlast a test unless reset() is called
    // here and in TearDown.
    void SetUp() override {
        SimConfig c;
        c.xres = 8;
        c.yres = 6;
        c.overlayCount = 2;
        // The rate is in hundredths of a hertz, so 6000 is 60.00 Hz. ZELFB_GETFPS hands this raw
        // value back, which is why the first test expects 6000.
        c.fpsHundredths = 6000;
        SimDriver::instance().reset(c);
        fb = openDevice(ZELFB_DEV_FB, O_RDONLY);
        // A descriptor of 0 would also fail this check, so the simulator must hand out positive
        // numbers.
        ASSERT_GT(fb, 0);
        // Buffers are registered by address. Both vectors get their final storage before
        // registration and are never resized afterwards. A resize could move data() away from the
        // registered range.
        for (auto* buf : {&bufA, &bufB}) {
            buf->assign(16, 0);
            // The length is in bytes: 16 words × 4 = 64.
            zelfb_overlay_buffer reg{reinterpret_cast<uintptr_t>(buf->data()), buf->size() * 4};
            ASSERT_EQ(ioctlDevice(fb, ZELFB_REGISTER_OVERLAYBUFFER, &reg), 0);
        }
        // bufA is filled after registration, which only records the address. Each word is opaque
        // and its low byte tells the index, e.g. i = 5 gives 0xFF000050.
        for (int i = 0; i < 16; ++i) bufA[i] = 0xFF000000u | (0x10u * i);
    }
    // Closing comes before the no-argument reset(), so this fixture's descriptor is released while
    // the driver still knows it.
    void TearDown() override {
        closeDevice(fb);
        SimDriver::instance().reset();
    }

    // Layer showing bufA's 2 x 2 block at (1, 1) at target (x, y).
    fb_overlay_layer layerA(uint32_t id, uint32_t x, uint32_t y) const {
        fb_overlay_layer l{};
        l.layer_id = id;
        l.layer_enable = 1;
        l.src_base_addr = reinterpret_cast<uintptr_t>(bufA.data());
        // The LEFT physical address is the one the stereo test pairs with ZELFB_PHY_ADDR_RIGHT for
        // the other eye.
        l.src_phy_addr = ZELFB_PHY_ADDR_LEFT;
        l.src_fmt = ZELFB_FORMAT_ARGB8888;
        // The pitch is the 4-pixel width of bufA's rows, so row r of the source starts at word 4 ×
        // r.
        l.src_pitch = 4;
        // The block at (1, 1) sized 2 × 2 takes bufA words 5, 6, 9 and 10.
        l.src_offset_x = 1;
        l.src_offset_y = 1;
        l.src_width = 2;
        l.src_height = 2;
        l.tgt_offset_x = x;
        l.tgt_offset_y = y;
        // Target size equals source size, so no scaling happens.
        l.tgt_width = 2;
        l.tgt_height = 2;
        return l;
    }

    // The value stays -1 until SetUp opens the framebuffer.
    int fb = -1;
    std::vector<uint32_t> bufA, bufB;
};

// All three answers echo the SimConfig that SetUp passed to reset().
TEST_F(SimDriverTest, AnswersScreenInfoOverlayCountAndRefreshRate) {
    fb_var_screeninfo info{};
    ASSERT_EQ(ioctlDevice(fb, FBIOGET_VSCREENINFO, &info), 0);
    EXPECT_EQ(info.xres, 8u);
    EXPECT_EQ(info.yres, 6u);
    int count = -1;
    ASSERT_EQ(ioctlDevice(fb, ZELFB_GET_OVERLAY_LAYER_COUNT, &count), 0);
    EXPECT_EQ(count, 2);
    unsigned int fps = 0;
    ASSERT_EQ(ioctlDevice(fb, ZELFB_GETFPS, &fps), 0);
    EXPECT_EQ(fps, 6000u);
}

// Each entry performs exactly one request that the driver must refuse. Its name becomes the
// test-case name through the lambda at the end of the instantiation.
struct Refusal {
    const char* name;
    std::function<int(SimDriverTest&, int fb)> call;  // returns the request's result
    int expectedErrno;
};

// The lambdas receive a plain SimDriverTest&. They downcast to this class, which is valid because
// each instance really is a SimDriverRefusalTest. Through it they reach layerA and bufA, made
// public here.
class SimDriverRefusalTest : public SimDriverTest, public testing::WithParamInterface<Refusal> {
public:
    using SimDriverTest::layerA;
    std::vector<uint32_t>& a() { return bufA; }
};

// After each refusal the trigger is run. Then the shown layers, orientation and registration count
// are checked against their post-SetUp values, so anything the refused call had stored would show
// up.
TEST_P(SimDriverRefusalTest, RefusesWithErrnoLogsItAndChangesNothing) {
    const Refusal& r = GetParam();
    // The log is emptied so that log.back() can only be an entry made during r.call.
    SimDriver::instance().clearRequests();
    // errno is cleared so that a value left by earlier setup cannot satisfy the errno check by
    // accident.
    errno = 0;
    EXPECT_EQ(r.call(*this, fb), -1);
    EXPECT_EQ(errno, r.expectedErrno);
    const auto log = SimDriver::instance().requests();
    // For the EBADF case the log is not inspected. Every other refusal must leave a last entry
    // whose result is the positive errno value, not -1.
    if (r.expectedErrno != EBADF) {
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().result, r.expectedErrno);
    }
    // Nothing that was refused reaches the screen.
    ASSERT_EQ(ioctlDevice(fb, ZELFB_TRIG_OVERLAY_OUT), 0);
    // SetUp never enables a layer, so any enabled shown layer can only come from a refused request
    // that was stored anyway.
    for (const fb_overlay_layer& l : SimDriver::instance().shownLayers()) EXPECT_EQ(l.layer_enable, 0u);
    // -1 is the orientation after reset(). The InjectedFailure case tries to set 1 and must not
    // leave it behind.
    EXPECT_EQ(SimDriver::instance().orientation(), -1);
    // This count covers the two registrations from SetUp. The overlapping register and the unknown
    // unregister must leave it unchanged.
    EXPECT_EQ(SimDriver::instance().registeredBufferCount(), 2u);
}

// A valid two-layer set is built: layer 0 is layerA at the origin and layer 1 is all-zero and
// disabled. One edit is applied to layer 0, so each refusal differs from an accepted request by a
// single field.
int setLayers(SimDriverTest& t, int fb, const std::function<void(fb_overlay_layer&)>& edit) {
    auto& self = static_cast<SimDriverRefusalTest&>(t);
    // layers[1] is value-initialised, so its layer_enable is 0 and only its id needs setting.
    fb_overlay_layer layers[2] = {self.layerA(0, 0, 0), {}};
    layers[1].layer_id = 1;
    edit(layers[0]);
    return ioctlDevice(fb, ZELFB_SET_VIDEO_LAYERS, layers);
}

INSTANTIATE_TEST_SUITE_P(Requests, SimDriverRefusalTest, testing::Values(
    Refusal{"UnknownRequest", [](SimDriverTest&, int fb) { return ioctlDevice(fb, 0x4F99UL); }, ENOTTY},
    Refusal{"VsyncWaitOnFramebuffer", [](SimDriverTest&, int fb) { return ioctlDevice(fb, ZELFB_VSYNC_WAIT); }, ENOTTY},
    Refusal{"ScreenInfoOnVsyncDevice", [](SimDriverTest&, int) {
        int v = openDevice(ZELFB_DEV_VSYNC, O_RDONLY);
        fb_var_screeninfo info{};
        int r = ioctlDevice(v, FBIOGET_VSCREENINFO, &info);
        // closeDevice may overwrite errno. The refusal's errno is saved and restored so the test
        // sees the ioctl's own value.
        int saved = errno;
        closeDevice(v);
        errno = saved;
        return r;
    }, ENOTTY},
    Refusal{"NullScreenInfo", [](SimDriverTest&, int fb) { return ioctlDevice(fb, FBIOGET_VSCREENINFO); }, EFAULT},
    Refusal{"ClosedDescriptor", [](SimDriverTest&, int) {
        int f = openDevice(ZELFB_DEV_FB, O_RDONLY);
        closeDevice(f);
        // The descriptor number is reused after it has been closed, so the request must fail with
        // EBADF.
        return ioctlDevice(f, ZELFB_TRIG_OVERLAY_OUT);
    }, EBADF},
    Refusal{"FbLayerValueTwo", [](SimDriverTest&, int fb) { int v = 2; return ioctlDevice(fb, ZELFB_FBLAYER_ENABLE, &v); }, EINVAL},
    Refusal{"OrientationFour", [](SimDriverTest&, int fb) { return ioctlDevice(fb, ZELFB_SET_ORIENTATION, 4); }, EINVAL},
    Refusal{"ComposingModeFive", [](SimDriverTest&, int fb) { return ioctlDevice(fb, ZELFB_SET_COMPOSING3D, 5); }, EINVAL},
    Refusal{"UnregisteredSource", [](SimDriverTest& t, int fb) {
        // The array is static so its address stays valid when the driver inspects it. It is never
        // registered, so EFAULT is expected.
        static uint32_t stray[16];
        return setLayers(t, fb, [](fb_overlay_layer& l) { l.src_base_addr = reinterpret_cast<uintptr_t>(stray); });
    }, EFAULT},
    Refusal{"SourceRunsPastItsBuffer", [](SimDriverTest& t, int fb) {
        // Rows 3 and 4 are needed, but the 4-row buffer ends after row 3, so the source runs past
        // its 64 registered bytes.
        return setLayers(t, fb, [](fb_overlay_layer& l) { l.src_offset_y = 3; });
    }, EFAULT},
    Refusal{"UnknownFormat", [](SimDriverTest& t, int fb) {
        return setLayers(t, fb, [](fb_overlay_layer& l) { l.src_fmt = 0x303; });
    }, EINVAL},
    Refusal{"TargetOffScreen", [](SimDriverTest& t, int fb) {
        // Columns 7 and 8 are needed on a screen whose last column is 7.
        return setLayers(t, fb, [](fb_overlay_layer& l) { l.tgt_offset_x = 7; });
    }, EINVAL},
    Refusal{"Rotation", [](SimDriverTest& t, int fb) {
        return setLayers(t, fb, [](fb_overlay_layer& l) { l.layer_rotation = 1; });
    }, EINVAL},
    Refusal{"LayerIdBeyondCount", [](SimDriverTest& t, int fb) {
        // Layer ids run from 0 to overlayCount - 1. With the configured count of 2, id 2 is out of
        // range.
        auto& self = static_cast<SimDriverRefusalTest&>(t);
        fb_overlay_layer l = self.layerA(2, 0, 0);
        return ioctlDevice(fb, ZELFB_SET_OVERLAY_LAYER, &l);
    }, EINVAL},
    Refusal{"UnregisterUnknownBuffer", [](SimDriverTest&, int fb) {
        // Unregistering takes the buffer's start address. Nothing was registered at this address.
        uintptr_t addr = 0x1234;
        return ioctlDevice(fb, ZELFB_UNREGISTER_OVERLAYBUFFER, &addr);
    }, EINVAL},
    Refusal{"RegisterOverlapping", [](SimDriverTest& t, int fb) {
        auto& self = static_cast<SimDriverRefusalTest&>(t);
        // The new range starts 8 bytes into bufA and covers bytes 8 to 23. Those lie inside bufA's
        // registered 0 to 63, so the driver reports EBUSY.
        zelfb_overlay_buffer reg{reinterpret_cast<uintptr_t>(self.a().data() + 2), 16};
        return ioctlDevice(fb, ZELFB_REGISTER_OVERLAYBUFFER, &reg);
    }, EBUSY},
    Refusal{"TvOutBadMagic", [](SimDriverTest& t, int) {
        auto& self = static_cast<SimDriverRefusalTest&>(t);
        int tv = openDevice(ZELFB_DEV_TVOUT, O_RDONLY);
        // The first field is not TVOUT_POST_MAGIC, and the errno is kept across closeDevice in the
        // same way as the vsync case.
        tvout_post_request r{0x12345678u, reinterpret_cast<uintptr_t>(self.a().data()), 1, 4, 4};
        int result = ioctlDevice(tv, TVOUT_POST_VIDEO_BUFFER, &r);
        int saved = errno;
        closeDevice(tv);
        errno = saved;
        return result;
    }, EINVAL},
    Refusal{"InjectedFailure", [](SimDriverTest&, int fb) {
        // The injected error is what makes ZELFB_SET_ORIENTATION fail here. The body test then
        // checks that EIO was logged and that orientation stayed -1.
        SimDriver::instance().failRequest(ZELFB_SET_ORIENTATION, EIO);
        return ioctlDevice(fb, ZELFB_SET_ORIENTATION, 1);
    }, EIO}),
    [](const testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST_F(SimDriverTest, TriggerShowsPendingLayersUnderTheFramebufferLayer) {
    // Layer 0: bufA's block (1,1)-(3,3) at (0,0). Layer 1: bufB's first pixel, without alpha,
    // scaled to 2 x 2 at (5, 3).
    bufB[0] = 0xFF00FF00u;
    fb_overlay_layer layers[2] = {layerA(0, 0, 0), {}};
    layers[1].layer_id = 1;
    layers[1].layer_enable = 1;
    layers[1].src_base_addr = reinterpret_cast<uintptr_t>(bufB.data());
    layers[1].src_fmt = ZELFB_FORMAT_XRGB8888;
    layers[1].src_pitch = 4;
    layers[1].src_width = 1;
    layers[1].src_height = 1;
    layers[1].tgt_offset_x = 5;
    layers[1].tgt_offset_y = 3;
    layers[1].tgt_width = 2;
    layers[1].tgt_height = 2;
    ASSERT_EQ(ioctlDevice(fb, ZELFB_SET_VIDEO_LAYERS, layers), 0);

    // Setting layers only stores them as pending. The screen keeps its untouched opaque-black
    // pixel until a trigger.
    EXPECT_EQ(SimDriver::instance().screen()[0], 0xFF000000u);  // pending only
    // What OpenGL drew: transparent except an opaque white pixel over layer 0 at (1, 1).
    std::vector<uint32_t> gl(48, 0);
    // The buffer holds 48 = 8 × 6 pixels; (1, 1) is index 1 × 8 + 1 = 9.
    gl[1 * 8 + 1] = 0xFFFFFFFFu;
    SimDriver::instance().setFramebuffer(gl);
    // The trigger composes the pending layers first and then the framebuffer contents above them.
    ASSERT_EQ(ioctlDevice(fb, ZELFB_TRIG_OVERLAY_OUT), 0);

    const auto s = SimDriver::instance().screen();
    // Screen (0, 0) shows bufA (1, 1), word 5, which is 0xFF000050.
    EXPECT_EQ(s[0 * 8 + 0], bufA[1 * 4 + 1]);
    EXPECT_EQ(s[0 * 8 + 1], bufA[1 * 4 + 2]);
    EXPECT_EQ(s[1 * 8 + 0], bufA[2 * 4 + 1]);
    // The framebuffer sits above the overlays, so its opaque white pixel hides layer 0's bufA word
    // 10 at (1, 1).
    EXPECT_EQ(s[1 * 8 + 1], 0xFFFFFFFFu);
    for (int y = 3; y < 5; ++y) {
        for (int x = 5; x < 7; ++x) EXPECT_EQ(s[y * 8 + x], 0xFF00FF00u) << x << "," << y;
    }
    // (2, 2) lies outside both layers and the framebuffer is transparent there, so the pixel stays
    // opaque black.
    EXPECT_EQ(s[2 * 8 + 2], 0xFF000000u);
    EXPECT_EQ(SimDriver::instance().triggerCount(), 1);

    // Hiding the framebuffer layer uncovers the overlay; unregistering a shown buffer takes it down.
    int off = 0;
    // Hiding the framebuffer layer exposes bufA word 10 under the white pixel.
    ASSERT_EQ(ioctlDevice(fb, ZELFB_FBLAYER_ENABLE, &off), 0);
    uintptr_t addr = reinterpret_cast<uintptr_t>(bufB.data());
    // bufB is still shown when it is unregistered. The next trigger must drop layer 1 instead of
    // reading the released range.
    ASSERT_EQ(ioctlDevice(fb, ZELFB_UNREGISTER_OVERLAYBUFFER, &addr), 0);
    ASSERT_EQ(ioctlDevice(fb, ZELFB_TRIG_OVERLAY_OUT), 0);
    const auto s2 = SimDriver::instance().screen();
    EXPECT_FALSE(SimDriver::instance().fbLayerShown());
    EXPECT_EQ(s2[1 * 8 + 1], bufA[2 * 4 + 2]);
    EXPECT_EQ(s2[3 * 8 + 5], 0xFF000000u);
    EXPECT_EQ(SimDriver::instance().shownLayers()[1].layer_enable, 0u);
}

TEST_F(SimDriverTest, ConvertsRgb565AndYuyvSources) {
    // bufB holds RGB565 red, green (2 pixels) in its first word, and YUYV red in its second.
    bufB[0] = 0x07E0F800u;
    bufB[1] = 0xF0515A51u;  // Y0 81, U 90, Y1 81, V 240
    fb_overlay_layer layers[2] = {{}, {}};
    for (int i = 0; i < 2; ++i) {
        fb_overlay_layer& l = layers[i];
        l.layer_id = i;
        l.layer_enable = 1;
        // Layer 1 starts at bufB's second word, so each layer reads its own word.
        l.src_base_addr = reinterpret_cast<uintptr_t>(bufB.data() + i);
        l.src_fmt = i == 0 ? ZELFB_FORMAT_RGB565 : ZELFB_FORMAT_YUYV;
        l.src_pitch = 2;
        l.src_width = 2;
        l.src_height = 1;
        // Row 0 shows the RGB565 layer and row 1 the YUYV layer.
        l.tgt_offset_y = i;
        l.tgt_width = 2;
        l.tgt_height = 1;
    }
    ASSERT_EQ(ioctlDevice(fb, ZELFB_SET_VIDEO_LAYERS, layers), 0);
    ASSERT_EQ(ioctlDevice(fb, ZELFB_TRIG_OVERLAY_OUT), 0);
    const auto s = SimDriver::instance().screen();
    // RGB565 red expands to full 8-bit red with opaque alpha.
    EXPECT_EQ(s[0], 0xFFFF0000u);
    EXPECT_EQ(s[1], 0xFF00FF00u);
    for (int x = 0; x < 2; ++x) {
        const uint32_t p = s[8 + x];
        // YUV to RGB conversion rounds, so ranges are checked instead of exact values.
        EXPECT_GE((p >> 16) & 0xFF, 250u);
        EXPECT_LE((p >> 8) & 0xFF, 5u);
        EXPECT_LE(p & 0xFF, 5u);
    }
}

TEST_F(SimDriverTest, StereoHalvesInterleaveOnThePanel) {
    // bufB: left half red, right half green (2 x 2 each in a 4 x 2 image).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) bufB[y * 4 + x] = x < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    // Per the expectation below, type 1 picks the eye by column parity and type 2 by row parity.
    for (uint32_t type : {1u, 2u}) {
        fb_overlay_layer layers[2] = {{}, {}};
        for (int eye = 0; eye < 2; ++eye) {
            fb_overlay_layer& l = layers[eye];
            l.layer_id = eye;
            l.layer_enable = 1;
            l.src_base_addr = reinterpret_cast<uintptr_t>(bufB.data());
            l.src_phy_addr = eye ? ZELFB_PHY_ADDR_RIGHT : ZELFB_PHY_ADDR_LEFT;
            l.src_fmt = ZELFB_FORMAT_ARGB8888;
            l.src_pitch = 4;
            // The right eye reads the green half, columns 2 and 3 of bufB.
            l.src_offset_x = eye ? 2 : 0;
            l.src_width = 2;
            l.src_height = 2;
            // Both eyes target the same 4 × 2 area at the origin. Each eye's 2-wide half fills
            // alternate columns or rows of it.
            l.tgt_width = 4;
            l.tgt_height = 2;
            l.layer_type = type;
        }
        ASSERT_EQ(ioctlDevice(fb, ZELFB_SET_VIDEO_LAYERS, layers), 0);
        ASSERT_EQ(ioctlDevice(fb, ZELFB_TRIG_OVERLAY_OUT), 0);
        const auto s = SimDriver::instance().screen();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                // For example, type 1 at (3, 0) gives 3 & 1 = 1, the right eye, so green is
                // expected.
                const int eye = type == 1 ? x & 1 : y & 1;
                EXPECT_EQ(s[y * 8 + x], eye ? 0xFF00FF00u : 0xFFFF0000u) << "type " << type << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(SimDriverTest, EveryPointerRequestRefusesANullArgument) {
    struct Expect {
        const char* device;
        unsigned long code;
        int result;  // errno, or 0 for requests whose argument is a value
    };
    // Requests that take a pointer must refuse a null argument with EFAULT. Those that take a
    // plain value accept 0 and succeed.
    const Expect table[] = {
        {ZELFB_DEV_FB, FBIOGET_VSCREENINFO, EFAULT},
        {ZELFB_DEV_FB, ZELFB_GET_OVERLAY_LAYER_COUNT, EFAULT},
        {ZELFB_DEV_FB, ZELFB_SET_VIDEO_LAYERS, EFAULT},
        {ZELFB_DEV_FB, ZELFB_SET_OVERLAY_LAYER, EFAULT},
        {ZELFB_DEV_FB, ZELFB_FBLAYER_ENABLE, EFAULT},
        {ZELFB_DEV_FB, ZELFB_REGISTER_OVERLAYBUFFER, EFAULT},
        {ZELFB_DEV_FB, ZELFB_UNREGISTER_OVERLAYBUFFER, EFAULT},
        {ZELFB_DEV_FB, ZELFB_GETFPS, EFAULT},
        {ZELFB_DEV_FB, ZELFB_SET_ORIENTATION, 0},
        {ZELFB_DEV_FB, ZELFB_SET_COMPOSING3D, 0},
        {ZELFB_DEV_FB, ZELFB_TRIG_OVERLAY_OUT, 0},
        {ZELFB_DEV_FB, ZELFB_2D_TEARDOWN, 0},
        {ZELFB_DEV_TVOUT, TVOUT_POST_VIDEO_BUFFER, EFAULT},
        {ZELFB_DEV_TVOUT, TVOUT_LEAVE_VIDEO_BUFFER, 0},
        {ZELFB_DEV_VSYNC, ZELFB_VSYNC_WAIT, 0},
    };
    for (const Expect& e : table) {
        const int fd = openDevice(e.device, O_RDONLY);
        ASSERT_GT(fd, 0);
        errno = 0;
        const int r = ioctlDevice(fd, e.code, 0);
        EXPECT_EQ(r, e.result ? -1 : 0) << std::hex << e.code;
        // When the expected result is 0 this compares 0 with 0, so errno is checked only for
        // refused requests.
        EXPECT_EQ(e.result ? errno : 0, e.result) << std::hex << e.code;
        closeDevice(fd);
    }
}

TEST_F(SimDriverTest, RequestLogKeepsArgumentsAndResults) {
    SimDriver::instance().clearRequests();
    int one = 1;
    // Results are not checked at the call. The log entries below carry them.
    ioctlDevice(fb, ZELFB_FBLAYER_ENABLE, &one);
    fb_overlay_layer layers[2] = {layerA(0, 2, 2), {}};
    layers[1].layer_id = 1;
    ioctlDevice(fb, ZELFB_SET_VIDEO_LAYERS, layers);
    ioctlDevice(fb, ZELFB_SET_COMPOSING3D, 3);
    const auto log = SimDriver::instance().requests();
    // SetUp's open happened before clearRequests, so exactly these three calls remain.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].device, ZELFB_DEV_FB);
    EXPECT_EQ(log[0].intValue, 1);
    // The log holds its own copy of the two-layer array passed to ZELFB_SET_VIDEO_LAYERS.
    ASSERT_EQ(log[1].layers.size(), 2u);
    EXPECT_EQ(log[1].layers[0].tgt_offset_x, 2u);
    EXPECT_EQ(log[2].intValue, 3);
    EXPECT_EQ(log[2].result, 0);
    EXPECT_LE(log[0].timeNs, log[2].timeNs);
    EXPECT_EQ(SimDriver::instance().composing3d(), 3);
    EXPECT_EQ(SimDriver::instance().countRequests(ZELFB_SET_VIDEO_LAYERS), 1u);
}

TEST_F(SimDriverTest, DevicesCanBeMissingAndDescriptorsAreCounted) {
    // The one open descriptor is the framebuffer opened in SetUp.
    EXPECT_EQ(SimDriver::instance().openDescriptorCount(), 1);
    SimDriver::instance().setDevicePresent(ZELFB_DEV_TVOUT, false);
    errno = 0;
    EXPECT_EQ(openDevice(ZELFB_DEV_TVOUT, O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    // An unknown device path is also refused. Only the descriptor count and the TV-out errno are
    // checked.
    EXPECT_EQ(openDevice("/dev/graphics/fb1", O_RDONLY), -1);
    SimDriver::instance().setDevicePresent(ZELFB_DEV_TVOUT, true);
    int tv = openDevice(ZELFB_DEV_TVOUT, O_RDONLY);
    EXPECT_GT(tv, 0);
    // Two descriptors are open: the framebuffer and the TV-out device.
    EXPECT_EQ(SimDriver::instance().openDescriptorCount(), 2);
    EXPECT_EQ(closeDevice(tv), 0);
    // A second close of the same descriptor fails with EBADF.
    EXPECT_EQ(closeDevice(tv), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(SimDriverTest, TvOutEntersAndLeavesVideoMode) {
    int tv = openDevice(ZELFB_DEV_TVOUT, O_RDONLY);
    tvout_post_request r{TVOUT_POST_MAGIC, reinterpret_cast<uintptr_t>(bufA.data()), 4, 4, 4};
    ASSERT_EQ(ioctlDevice(tv, TVOUT_POST_VIDEO_BUFFER, &r), 0);
    SimTvOutState s = SimDriver::instance().tvOut();
    EXPECT_TRUE(s.videoMode);
    EXPECT_EQ(s.format, 4u);
    EXPECT_EQ(s.posts, 1);
    // The leave request refuses the value 1 and accepts 0.
    EXPECT_EQ(ioctlDevice(tv, TVOUT_LEAVE_VIDEO_BUFFER, 1), -1);
    ASSERT_EQ(ioctlDevice(tv, TVOUT_LEAVE_VIDEO_BUFFER, 0), 0);
    EXPECT_FALSE(SimDriver::instance().tvOut().videoMode);
    // A framebuffer-only request sent on the TV-out device gets ENOTTY.
    EXPECT_EQ(ioctlDevice(tv, ZELFB_TRIG_OVERLAY_OUT), -1);
    EXPECT_EQ(errno, ENOTTY);
    closeDevice(tv);
}

TEST_F(SimDriverTest, VsyncWaitReturnsAtTheNextTickOfTheRefreshGrid) {
    SimConfig c = SimDriver::instance().config();
    // At 20000 hundredths the rate is 200 Hz, one tick per 5,000,000 ns. That number is the bound
    // used below.
    c.fpsHundredths = 20000;  // 200 Hz: 5 ms
    // The current config is copied, so only the rate differs from SetUp's screen and overlays.
    SimDriver::instance().reset(c);
    int v = openDevice(ZELFB_DEV_VSYNC, O_RDONLY);
    ASSERT_GT(v, 0);
    std::vector<int64_t> returned;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(ioctlDevice(v, ZELFB_VSYNC_WAIT), 0);
        // The time is taken after the wait returns. It must not be earlier than the tick the
        // driver logged.
        returned.push_back(nowNs());
    }
    const auto log = SimDriver::instance().requests();
    ASSERT_EQ(log.size(), 5u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_GT(log[i].vsyncNs, log[i].timeNs);                    // a tick after the call
        EXPECT_LE(log[i].vsyncNs - log[i].timeNs, 5000000);          // the next one, not a later one
        EXPECT_GE(returned[i], log[i].vsyncNs);                      // never early
        if (i > 0) {
            const int64_t apart = log[i].vsyncNs - log[i - 1].vsyncNs;
            EXPECT_GE(apart, 5000000);                                // one tick per wait
            // For example, ticks at 10,000,000 and 20,000,000 ns are 10 ms apart. That is a whole
            // number of 5 ms periods, so a skipped tick passes but an off-grid time does not.
            EXPECT_EQ(apart % 5000000, 0);                            // on one grid
        }
    }
    closeDevice(v);
}

TEST_F(SimDriverTest, WritesTheComposedScreenAsPng) {
    // Layer 0 at (6, 4) fills the bottom-right 2 × 2 corner of the 8 × 6 screen.
    fb_overlay_layer layers[2] = {layerA(0, 6, 4), {}};
    layers[1].layer_id = 1;
    ASSERT_EQ(ioctlDevice(fb, ZELFB_SET_VIDEO_LAYERS, layers), 0);
    ASSERT_EQ(ioctlDevice(fb, ZELFB_TRIG_OVERLAY_OUT), 0);
    const std::string path = testing::TempDir() + "sim_screen.png";
    ASSERT_TRUE(SimDriver::instance().writeScreenPng(path));

    png_image image{};
    // The libpng simplified API requires the version field before reading begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 6u);
    // The PNG is read back as 3 bytes per pixel with no alpha, to compare with the screen's R, G
    // and B bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A null background and a row stride of 0 mean tightly packed rows, matching the 3 × i
    // indexing below.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const auto s = SimDriver::instance().screen();
    for (size_t i = 0; i < s.size(); ++i) {
        // A screen word holds red in bits 16 to 23, green in 8 to 15 and blue in the low byte.
        EXPECT_EQ(rgb[3 * i], static_cast<uint8_t>(s[i] >> 16));
        EXPECT_EQ(rgb[3 * i + 1], static_cast<uint8_t>(s[i] >> 8));
        EXPECT_EQ(rgb[3 * i + 2], static_cast<uint8_t>(s[i]));
    }
    // Pixel (6, 4) is index 4 × 8 + 6 = 38. Its blue must be bufA word 5's low byte, 0x50,
    // confirming the layer reached the file.
    EXPECT_EQ(rgb[3 * (4 * 8 + 6) + 2], static_cast<uint8_t>(bufA[5]));
    std::remove(path.c_str());
    // An unwritable path makes writeScreenPng return false.
    EXPECT_FALSE(SimDriver::instance().writeScreenPng("/nonexistent-dir/x.png"));
}

// The seam routes every call to an installed backend.
class RecordingBackend : public DeviceBackend {
public:
    std::vector<std::string> calls;
    // Every open returns descriptor 3, which the test then passes to ioctl and close.
    int open(const char* path, int) override { calls.push_back(std::string("open ") + path); return 3; }
    int ioctl(int fd, unsigned long request, uintptr_t arg) override {
        calls.push_back("ioctl " + std::to_string(fd) + " " + std::to_string(request) + " " + std::to_string(arg));
        return 0;
    }
    int close(int fd) override { calls.push_back("close " + std::to_string(fd)); return 0; }
};

TEST(DeviceSeamTest, InstalledBackendReceivesEveryCall) {
    RecordingBackend fake;
    // No other backend was installed, so the previous one reported is nullptr.
    EXPECT_EQ(setDeviceBackend(&fake), nullptr);
    EXPECT_EQ(openDevice(ZELFB_DEV_FB, O_RDONLY), 3);
    EXPECT_EQ(ioctlDevice(3, ZELFB_SET_ORIENTATION, 2), 0);
    EXPECT_EQ(closeDevice(3), 0);
    // Removing the backend returns the one that was installed. Calls then go back to the
    // simulator.
    EXPECT_EQ(setDeviceBackend(nullptr), &fake);
    ASSERT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[0], "open /dev/graphics/fb0");
    // The value argument 2 reaches the backend unchanged as the uintptr_t argument.
    EXPECT_EQ(fake.calls[1], "ioctl 3 " + std::to_string(ZELFB_SET_ORIENTATION) + " 2");
    // The simulator is back.
    int fb = openDevice(ZELFB_DEV_FB, O_RDONLY);
    EXPECT_GT(fb, 0);
    EXPECT_EQ(closeDevice(fb), 0);
}

}  // namespace
