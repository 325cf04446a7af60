// The 2D engine compositor against the simulated engine: pictures worked out by hand for blending,
// alpha, every rotation code and a matrix, the fallbacks to OpenGL, the status bits, flip results,
// single-layer and debug modes.
#include "Hw2dEngine.h"

#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>
#include <vector>

#include <EGL/egl_record.h>
#include <cutils/properties.h>
#include <quill/quill_log.h>
#include <ui/GraphicBuffer.h>
#include <zelfb/SimDriver.h>

using android::GraphicBuffer;
using android::Rect;
using android::sp;
using zelfb::SimDriver;
using zelg2d::hw2dengine;

namespace {

constexpr uint32_t kW = 8, kH = 6;
// Screen words 0xAARRGGBB.
// The framebuffer layer (transparent here) is blended over the engine's overlay, which leaves the
// screen opaque: an untouched pixel of the engine's cleared buffer shows black.
constexpr uint32_t kNone = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// A source picture: one 0xAARRGGBB word per pixel, stored in the buffer's own byte order.
sp<GraphicBuffer> picture(uint32_t w, uint32_t h, int format, const std::vector<uint32_t>& argb,
                          uint32_t usage = GraphicBuffer::USAGE_SW_READ_OFTEN | GraphicBuffer::USAGE_HW_2D) {
    sp<GraphicBuffer> b = new GraphicBuffer(w, h, format, usage);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            const uint32_t c = argb[y * w + x];
            uint8_t* p = b->data() + (y * b->getStride() + x) * 4;
            const uint8_t r = c >> 16, g = c >> 8, bl = c, a = c >> 24;
            if (format == HAL_PIXEL_FORMAT_BGRA_8888) {
                p[0] = bl, p[1] = g, p[2] = r, p[3] = a;
            } else {
                p[0] = r, p[1] = g, p[2] = bl, p[3] = a;
            }
        }
    }
    return b;
}

sp<GraphicBuffer> solid(uint32_t w, uint32_t h, uint32_t argb, int format = HAL_PIXEL_FORMAT_RGBA_8888) {
    return picture(w, h, format, std::vector<uint32_t>(w * h, argb));
}

const Rect kVisible(0, 0, kW, kH);

hwc_layer_t layerOf(const sp<GraphicBuffer>& b, int x, int y, int32_t blending = HWC_BLENDING_NONE) {
    hwc_layer_t l{};
    l.graphicBuffer = b.get();
    l.handle = b->handle;
    l.blending = blending;
    l.sourceCrop = Rect(0, 0, b->getWidth(), b->getHeight());
    l.displayFrame = Rect(x, y, x + b->getWidth(), y + b->getHeight());
    l.visibleRegionScreen = {1, &kVisible};
    l.planeAlpha = 0xFF;
    return l;
}

class Hw2dEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        property_reset();
        hw2dengine::destroyInstance();
        zelfb::SimConfig config;
        config.xres = kW;
        config.yres = kH;
        SimDriver::instance().reset(config);
        quill::clear();
        android::eglrecord::reset();
    }
    void TearDown() override {
        hw2dengine::destroyInstance();
        property_reset();
    }

    hw2dengine& engine() { return hw2dengine::getInstance(); }

    // One multi-layer frame through the engine and onto the screen; flip()'s result.
    int frame(std::initializer_list<hwc_layer_t*> layers) {
        hw2dengine& e = engine();
        e.set_hw2d_status(1);
        EXPECT_EQ(0, e.dequeue());
        for (hwc_layer_t* l : layers) e.prepare(l);
        EXPECT_EQ(0, e.trigger());
        return e.flip();
    }

    static uint32_t at(int x, int y) { return SimDriver::instance().screen()[y * kW + x]; }
    // The screen rows [y0, y0 + rows) from column x0, `cols` wide.
    static std::vector<uint32_t> block(int x0, int y0, int cols, int rows) {
        std::vector<uint32_t> out;
        for (int y = y0; y < y0 + rows; y++)
            for (int x = x0; x < x0 + cols; x++) out.push_back(at(x, y));
        return out;
    }
};

TEST_F(Hw2dEngineTest, OpaqueLayerIsBlittedAtItsFrameOverACleanBuffer) {
    sp<GraphicBuffer> red = solid(2, 2, kRed);
    hwc_layer_t l = layerOf(red, 1, 1);
    EXPECT_EQ(hw2dengine::FLIP_POSTED, frame({&l}));
    EXPECT_EQ(HWC_OVERLAY, l.compositionType);
    EXPECT_EQ(static_cast<uint32_t>(HWC_HINT_CLEAR_FB), l.hints);
    EXPECT_STREQ("OVL2", l.composerName);
    EXPECT_EQ((std::vector<uint32_t>{kNone, kNone, kNone, kNone, kRed, kRed, kNone, kRed, kRed}), block(0, 0, 3, 3));
    const fb_overlay_layer shown = SimDriver::instance().shownLayers().back();
    EXPECT_EQ(1u, shown.layer_enable);
    EXPECT_EQ(1u, SimDriver::instance().g2dStats().commands);
}

// Red over opaque blue; expected channels worked out as src + dst * (255 - src alpha) / 255.
TEST_F(Hw2dEngineTest, AlphaModesBlendAsWorkedOutByHand) {
    struct Case {
        const char* name;
        uint32_t argb;      // the top layer's pixel as stored (straight or premultiplied)
        int32_t blending;
        uint8_t planeAlpha;
        int format;
        uint32_t expected;
    };
    const Case cases[] = {
        // straight 0x80 alpha: red 255 * 128 / 255 = 128, blue 255 * 127 / 255 = 127
        {"straight", 0x80FF0000, HWC_BLENDING_COVERAGE, 0xFF, HAL_PIXEL_FORMAT_RGBA_8888, 0xFF80007F},
        {"straight bgra", 0x80FF0000, HWC_BLENDING_COVERAGE, 0xFF, HAL_PIXEL_FORMAT_BGRA_8888, 0xFF80007F},
        // premultiplied: red already 0x40
        {"premultiplied", 0x80400000, HWC_BLENDING_PREMULT, 0xFF, HAL_PIXEL_FORMAT_RGBA_8888, 0xFF40007F},
        // no blending: the stored alpha is ignored
        {"opaque", 0x80FF0000, HWC_BLENDING_NONE, 0xFF, HAL_PIXEL_FORMAT_RGBA_8888, 0xFFFF0000},
        // plane alpha 0x80 on an opaque layer is the straight case again
        {"plane alpha", 0xFFFF0000, HWC_BLENDING_NONE, 0x80, HAL_PIXEL_FORMAT_RGBA_8888, 0xFF80007F},
        // both: alpha 0x80 * 0x80 / 255 = 64; red 64, blue 255 - 64 = 191
        {"straight and plane", 0x80FF0000, HWC_BLENDING_COVERAGE, 0x80, HAL_PIXEL_FORMAT_RGBA_8888, 0xFF4000BF},
        // RGBX: the fourth byte is never alpha
        {"rgbx", 0x00FF0000, HWC_BLENDING_COVERAGE, 0xFF, HAL_PIXEL_FORMAT_RGBX_8888, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        SetUp();
        sp<GraphicBuffer> blue = solid(kW, kH, kBlue);
        sp<GraphicBuffer> top = solid(2, 2, c.argb, c.format);
        hwc_layer_t bottom = layerOf(blue, 0, 0);
        hwc_layer_t l = layerOf(top, 3, 2, c.blending);
        l.planeAlpha = c.planeAlpha;
        EXPECT_EQ(hw2dengine::FLIP_POSTED, frame({&bottom, &l})) << c.name;
        EXPECT_EQ(c.expected, at(3, 2)) << c.name << std::hex << " got " << at(3, 2);
        EXPECT_EQ(kBlue, at(2, 2)) << c.name;
        TearDown();
    }
}

// A 3x2 picture A B C / D E F under each platform transform at display frame (2, 1): the rotation
// code with the destination corner must put every pixel where the transform says.
TEST_F(Hw2dEngineTest, EveryTransformPutsEachPixelWhereItBelongs) {
    const uint32_t A = 0xFF100000, B = 0xFF200000, C = 0xFF300000, D = 0xFF400000, E = 0xFF500000,
                   F = 0xFF600000;
    struct Case {
        uint32_t transform;
        int cols, rows;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {0, 3, 2, {A, B, C, D, E, F}},
        {HWC_TRANSFORM_FLIP_H, 3, 2, {C, B, A, F, E, D}},
        {HWC_TRANSFORM_FLIP_V, 3, 2, {D, E, F, A, B, C}},
        {HWC_TRANSFORM_ROT_180, 3, 2, {F, E, D, C, B, A}},
        {HWC_TRANSFORM_ROT_90, 2, 3, {D, A, E, B, F, C}},
        {HWC_TRANSFORM_ROT_90 | HWC_TRANSFORM_FLIP_H, 2, 3, {F, C, E, B, D, A}},
        {HWC_TRANSFORM_ROT_90 | HWC_TRANSFORM_FLIP_V, 2, 3, {A, D, B, E, C, F}},
        {HWC_TRANSFORM_ROT_270, 2, 3, {C, F, B, E, A, D}},
    };
    for (const Case& c : cases) {
        SetUp();
        sp<GraphicBuffer> p = picture(3, 2, HAL_PIXEL_FORMAT_RGBA_8888, {A, B, C, D, E, F});
        hwc_layer_t l = layerOf(p, 2, 1);
        l.transform = c.transform;
        l.displayFrame = Rect(2, 1, 2 + c.cols, 1 + c.rows);
        EXPECT_EQ(hw2dengine::FLIP_POSTED, frame({&l})) << "transform " << c.transform;
        EXPECT_EQ(c.expected, block(2, 1, c.cols, c.rows)) << "transform " << c.transform;
        // Nothing spills outside the frame.
        EXPECT_EQ(kNone, at(1, 1));
        EXPECT_EQ(kNone, at(2 + c.cols, 1 + c.rows - 1));
        TearDown();
    }
}

TEST_F(Hw2dEngineTest, MatrixLayerMapsAKnownPixelThroughTheInverse) {
    const uint32_t A = 0xFF100000, B = 0xFF200000, C = 0xFF300000, D = 0xFF400000, E = 0xFF500000,
                   F = 0xFF600000;
    sp<GraphicBuffer> p = picture(3, 2, HAL_PIXEL_FORMAT_RGBA_8888, {A, B, C, D, E, F});
    hwc_layer_t l = layerOf(p, 0, 0);
    // Source (x, y) -> screen (5 - y, 1 + x): a quarter turn moved into place, frame (3, 1)-(5, 4).
    l.transform = HWC_TRANSFORM_ROT_90 | HWC_TRANSFORM_MATRIX;
    const float m[8] = {0, -1, 5, 1, 0, 1, 0, 0};
    memcpy(l.transformMatrix, m, sizeof(m));
    l.displayFrame = Rect(3, 1, 5, 4);
    EXPECT_EQ(hw2dengine::FLIP_POSTED, frame({&l}));
    // The centre of source A (0.5, 0.5) lands at (4.5, 1.5); B one row down; D one column left.
    EXPECT_EQ(A, at(4, 1));
    EXPECT_EQ(B, at(4, 2));
    EXPECT_EQ(D, at(3, 1));
    EXPECT_EQ(F, at(3, 3));
    EXPECT_EQ(kNone, at(5, 1));
    // The inverse, first row first: x' = y - 1, y' = 5 - x.
    double inverse[9];
    hw2dengine::cal_inverse_matrix(m, inverse);
    EXPECT_DOUBLE_EQ(0, inverse[0]);
    EXPECT_DOUBLE_EQ(1, inverse[1]);
    EXPECT_DOUBLE_EQ(-1, inverse[2]);
    EXPECT_DOUBLE_EQ(-1, inverse[3]);
    EXPECT_DOUBLE_EQ(0, inverse[4]);
    EXPECT_DOUBLE_EQ(5, inverse[5]);
}

TEST_F(Hw2dEngineTest, InverseOfASingularMatrixDividesByOne) {
    const float m[8] = {1, 2, 0, 2, 4, 0, 0, 0};  // determinant 0
    double out[9];
    hw2dengine::cal_inverse_matrix(m, out);
    // The adjugate itself: [4 -2 0; -2 1 0; 0 0 0].
    const double adj[9] = {4, -2, 0, -2, 1, 0, 0, 0, 0};
    for (int i = 0; i < 9; i++) EXPECT_DOUBLE_EQ(adj[i], out[i]) << i;
}

TEST_F(Hw2dEngineTest, FiveLayersTakeTwoCommandsAndTheLastDrawsOnTop) {
    std::vector<sp<GraphicBuffer>> buffers;
    std::vector<hwc_layer_t> layers;
    const uint32_t colours[5] = {0xFF010000, 0xFF020000, 0xFF030000, 0xFF040000, 0xFF050000};
    for (int i = 0; i < 5; i++) {
        buffers.push_back(solid(2, 2, colours[i]));
        layers.push_back(layerOf(buffers.back(), i, 0));  // each one column further, overlapping
    }
    EXPECT_EQ(hw2dengine::FLIP_POSTED, frame({&layers[0], &layers[1], &layers[2], &layers[3], &layers[4]}));
    EXPECT_EQ(2, SimDriver::instance().g2dStats().commands);
    EXPECT_EQ(5, SimDriver::instance().g2dStats().layers);
    // The second command draws over the first one's picture instead of clearing it.
    EXPECT_EQ((std::vector<uint32_t>{colours[0], colours[1], colours[2], colours[3], colours[4], colours[4]}),
              block(0, 0, 6, 1));
}

TEST_F(Hw2dEngineTest, RefusedLayersAndEveryLaterOneStayOnOpenGL) {
    sp<GraphicBuffer> red = solid(2, 2, kRed);
    sp<GraphicBuffer> yuv = new GraphicBuffer(2, 2, HAL_PIXEL_FORMAT_I420, GraphicBuffer::USAGE_SW_READ_OFTEN);
    sp<GraphicBuffer> plain = picture(2, 2, HAL_PIXEL_FORMAT_RGBA_8888, std::vector<uint32_t>(4, kRed),
                                      GraphicBuffer::USAGE_SW_READ_OFTEN);
    struct Case {
        const char* name;
        hwc_layer_t layer;
        const char* message;
        int glState;
    };
    hwc_layer_t scaledLayer = layerOf(red, 0, 0);
    scaledLayer.displayFrame = Rect(0, 0, 4, 4);
    hwc_layer_t skipped = layerOf(red, 0, 0);
    skipped.flags = HWC_SKIP_LAYER;
    hwc_layer_t noBuffer = layerOf(red, 0, 0);
    noBuffer.graphicBuffer = nullptr;
    hwc_layer_t badFormat = layerOf(yuv, 0, 0);
    hwc_layer_t notMapped = layerOf(plain, 0, 0);
    const Case cases[] = {
        {"scaled", scaledLayer, "): roll back to OpenGL (1, 0) Alpha(ff)", 1},
        {"skip", skipped, "): roll back to OpenGL (0, 1) Alpha(ff)", 1},
        {"no buffer", noBuffer, "[DBGL] Layer: bypass since buffer is null", 0},
        {"format", badFormat, "): Unsupport color format(256)", 1},
        {"not mapped", notMapped, "Layer cannot be processed by OVL2, fall back to opengl...", 1},
    };
    for (const Case& c : cases) {
        SetUp();
        hwc_layer_t first = c.layer;
        hwc_layer_t second = layerOf(red, 4, 2);
        engine().set_hw2d_status(1);
        engine().dequeue();
        engine().prepare(&first);
        engine().prepare(&second);
        EXPECT_EQ(HWC_FRAMEBUFFER, first.compositionType) << c.name;
        EXPECT_EQ(1u, quill::count(c.message)) << c.name;
        EXPECT_EQ(c.glState, engine().glState()) << c.name;
        if (c.glState == 1) {
            EXPECT_EQ(HWC_FRAMEBUFFER, second.compositionType) << c.name;
            EXPECT_EQ(1u, quill::count("roll back to OpenGL since previous layer is handled by OpenGL")) << c.name;
        } else {
            EXPECT_EQ(HWC_OVERLAY, second.compositionType) << c.name;
        }
        TearDown();
    }
}

TEST_F(Hw2dEngineTest, UnmappedBufferFallsBackWithItsMarksUndone) {
    sp<GraphicBuffer> plain = picture(2, 2, HAL_PIXEL_FORMAT_RGBA_8888, std::vector<uint32_t>(4, kRed),
                                      GraphicBuffer::USAGE_SW_READ_OFTEN);
    hwc_layer_t l = layerOf(plain, 0, 0);
    engine().set_hw2d_status(1);
    engine().dequeue();
    engine().prepare(&l);
    EXPECT_EQ(1u, quill::count("Do not register buffer "));
    EXPECT_EQ(HWC_FRAMEBUFFER, l.compositionType);
    EXPECT_EQ(0u, l.hints);
    EXPECT_EQ(static_cast<uint32_t>(HWC_SKIP_LAYER), l.flags);
    EXPECT_STREQ("", l.composerName);
    EXPECT_EQ(0, engine().layersInCommand());
}

TEST_F(Hw2dEngineTest, LayerWithoutVisibleRegionIsNotDrawn) {
    sp<GraphicBuffer> red = solid(2, 2, kRed);
    hwc_layer_t l = layerOf(red, 0, 0);
    l.visibleRegionScreen = {0, nullptr};
    EXPECT_EQ(hw2dengine::FLIP_FB_FORCED, frame({&l}));
    EXPECT_EQ(1u, quill::count("): no visible region"));
    EXPECT_EQ(0, SimDriver::instance().g2dStats().commands);
}

TEST_F(Hw2dEngineTest, StatusBitsFollowTheirRules) {
    struct Case {
        std::vector<int> before;  // values set first, from status 0
        bool pending;             // a layer is pending in the frame
        int value;
        int expected;
    };
    const Case cases[] = {
        {{}, false, 1, 3},               // odd, nothing processed: composing too
        {{1}, true, 1, 1},               // odd with a layer processed: as given
        {{1}, false, 0, 4},              // even, not yet disabled: disabled bit
        {{1, 0}, false, 0, 0},           // even, already disabled: as given
        {{1, 0}, false, 0x20, 0x20},     // transition mark while disabled
        {{1}, false, 0x20, 0x24},
        {{1, 0, 0x20}, false, 0x10, 0x20},  // 0x10 is not stored over 0x20
        {{1, 0}, false, 0x10, 0x10},
    };
    sp<GraphicBuffer> red = solid(2, 2, kRed);
    for (const Case& c : cases) {
        SetUp();
        hw2dengine& e = engine();
        for (int v : c.before) e.set_hw2d_status(v);
        if (c.pending) {
            e.dequeue();
            hwc_layer_t l = layerOf(red, 0, 0);
            e.prepare(&l);
            ASSERT_EQ(1, e.layersInCommand());
        }
        EXPECT_EQ(c.expected, e.set_hw2d_status(c.value)) << c.value;
        EXPECT_EQ(c.expected, e.status());
        TearDown();
    }
}

TEST_F(Hw2dEngineTest, FlipReportsEachPostingOutcomeAndGLTransitions) {
    sp<GraphicBuffer> red = solid(2, 2, kRed);
    sp<GraphicBuffer> big = solid(4, 4, kRed);
    hw2dengine& e = engine();
    hwc_layer_t l = layerOf(red, 0, 0);
    EXPECT_EQ(hw2dengine::FLIP_POSTED, frame({&l}));
    EXPECT_EQ(1u, quill::count("[DBGL] HW2D FLIP: 1 layers processed"));

    // A scaled layer puts OpenGL on: the next flip waits for it and reports the change.
    hwc_layer_t scaledLayer = layerOf(big, 0, 0);
    scaledLayer.displayFrame = Rect(0, 0, 2, 2);
    hwc_layer_t drawn = layerOf(red, 4, 0);
    EXPECT_EQ(hw2dengine::FLIP_POSTED | hw2dengine::FLIP_GL_ON, frame({&drawn, &scaledLayer}));
    EXPECT_EQ(1u, quill::count("[DBGL] WAIT GL: 1 layers processed"));
    EXPECT_EQ(1u, quill::count("[DBGL] gl transition: 0 -> 1"));
    // set() swaps and OpenGL is off again for the next frame.
    hwc_layer_list_t list{};
    list.extFlags = HWC_EXT_FLAG_GL_SWAP;
    EXPECT_EQ(0, e.set(reinterpret_cast<void*>(1), reinterpret_cast<void*>(2), &list, 0));
    EXPECT_EQ(0, e.glState());
    EXPECT_EQ(1, android::eglrecord::swapCount());

    // Nothing drawn: the framebuffer layer is kept.
    EXPECT_EQ(hw2dengine::FLIP_FB_FORCED | hw2dengine::FLIP_GL_OFF, frame({}));
    EXPECT_EQ(1u, quill::count("[DBGL] Force FB Layer exist since hw2d does not draw anything. (0)"));

    // Overlay without the composing bit: posted, with nothing to report.
    e.set_hw2d_status(1);
    e.dequeue();
    e.prepare(&l);
    EXPECT_EQ(1, e.set_hw2d_status(1));
    EXPECT_EQ(0, e.trigger());
    EXPECT_EQ(0, e.flip());
    EXPECT_EQ(1u, quill::count("[DBGL] No dirty layer"));

    // Overlay bit gone: the layer is taken down.
    e.set_hw2d_status(0);
    e.dequeue();
    EXPECT_EQ(0, e.trigger());
    EXPECT_EQ(hw2dengine::FLIP_DISABLED, e.flip());
    EXPECT_EQ(1u, quill::count("[DBGL] disable HW2D overlay but 0 layers processed"));
    EXPECT_EQ(0u, SimDriver::instance().shownLayers().back().layer_enable);
    // Nothing new queued: the buffer on screen stays.
    EXPECT_EQ(0, e.flip());
}

TEST_F(Hw2dEngineTest, SingleLayerIsBlittedOrScaledThroughAMatrix) {
    const uint32_t A = 0xFF100000, B = 0xFF200000, C = 0xFF300000, D = 0xFF400000;
    sp<GraphicBuffer> p = picture(2, 2, HAL_PIXEL_FORMAT_RGBA_8888, {A, B, C, D});
    hw2dengine& e = engine();

    hwc_layer_t blit = layerOf(p, 1, 1);
    e.dequeue();
    e.prepare_single_layer(&blit);
    EXPECT_EQ(3, e.status());
    EXPECT_EQ(1, e.layersInCommand());
    EXPECT_EQ(0u, e.command().rotation);
    EXPECT_EQ(1u, quill::count("): blit Alpha(ff)"));
    e.trigger();
    EXPECT_EQ(hw2dengine::FLIP_POSTED, e.flip());
    EXPECT_EQ((std::vector<uint32_t>{A, B, C, D}), block(1, 1, 2, 2));

    // Scaled twice over without a matrix of its own: each pixel becomes a 2x2 block.
    hwc_layer_t scaledLayer = layerOf(p, 2, 1);
    scaledLayer.displayFrame = Rect(2, 1, 6, 5);
    e.dequeue();
    e.prepare_single_layer(&scaledLayer);
    EXPECT_EQ(static_cast<uint32_t>(G2D_ROT_LINEAR), e.command().rotation);
    EXPECT_EQ(static_cast<uint32_t>(G2D_FLAG_MATRIX), e.command().flags);
    EXPECT_EQ(1u, quill::count("): do linear transform"));
    e.trigger();
    EXPECT_EQ(hw2dengine::FLIP_POSTED, e.flip());
    EXPECT_EQ((std::vector<uint32_t>{A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D}), block(2, 1, 4, 4));
    EXPECT_EQ(kNone, at(1, 1));

    // No buffer: OpenGL draws the frame.
    hwc_layer_t none = layerOf(p, 0, 0);
    none.graphicBuffer = nullptr;
    e.prepare_single_layer(&none);
    EXPECT_EQ(1, e.glState());
    EXPECT_EQ(1u, quill::count("[DBGL] Single layer: bypass since buffer is null"));
}

TEST_F(Hw2dEngineTest, AxisAlignedMatrixWithoutPositiveScaleIsRefused) {
    sp<GraphicBuffer> p = solid(2, 2, kRed);
    hwc_layer_t l = layerOf(p, 0, 0);
    l.transform = HWC_TRANSFORM_MATRIX;
    l.matrixFlags = HWC_MATRIX_AXIS_ALIGNED;
    const float mirror[8] = {-1, 0, 2, 0, 1, 0, 0, 0};
    memcpy(l.transformMatrix, mirror, sizeof(mirror));
    engine().dequeue();
    engine().prepare_single_layer(&l);
    EXPECT_EQ(HWC_FRAMEBUFFER, l.compositionType);
    EXPECT_EQ(1, engine().glState());
    EXPECT_EQ(0, engine().layersInCommand());
}

TEST_F(Hw2dEngineTest, DebugModeDrawsHalfWidthOverAMarkedBackground) {
    sp<GraphicBuffer> green = solid(4, 2, kGreen);
    hw2dengine& e = engine();
    // Bit 2 halves only single-layer frames; either bit marks the background (0xBCFF0000 and, for
    // a single layer, 0xFF0000FF, both shown opaque under the framebuffer layer).
    property_set("debug.sf.debug_oex", "4");
    e.dump(nullptr, 0);
    EXPECT_EQ(4, e.debugFlags());
    hwc_layer_t l = layerOf(green, 0, 0);
    EXPECT_EQ(hw2dengine::FLIP_POSTED, frame({&l}));
    EXPECT_EQ((std::vector<uint32_t>{kGreen, kGreen, kGreen, kGreen, kRed}), block(0, 0, 5, 1));

    e.dequeue();
    hwc_layer_t single = layerOf(green, 0, 0);
    e.prepare_single_layer(&single);
    e.trigger();
    e.flip();
    EXPECT_EQ((std::vector<uint32_t>{kGreen, kGreen, kBlue, kBlue}), block(0, 0, 4, 1));

    // Bit 1 halves every layer.
    property_set("debug.sf.debug_oex", "2");
    e.dump(nullptr, 0);
    hwc_layer_t again = layerOf(green, 0, 0);
    frame({&again});
    EXPECT_EQ((std::vector<uint32_t>{kGreen, kGreen, kRed, kRed}), block(0, 0, 4, 1));
}

TEST_F(Hw2dEngineTest, WithoutTheDeviceEveryOperationIsOff) {
    SimDriver::instance().setDevicePresent(ZELG2D_DEV, false);
    hw2dengine& e = engine();
    EXPECT_FALSE(e.enabled());
    sp<GraphicBuffer> red = solid(2, 2, kRed);
    hwc_layer_t l = layerOf(red, 0, 0);
    EXPECT_EQ(-1, e.dequeue());
    e.prepare(&l);
    EXPECT_EQ(HWC_FRAMEBUFFER, l.compositionType);
    EXPECT_EQ(-1, e.trigger());
    EXPECT_EQ(0, e.flip());
    hw2dengine::destroyInstance();
    // Only the framebuffer was opened, and it is closed again.
    EXPECT_EQ(0, SimDriver::instance().openDescriptorCount());
}

TEST_F(Hw2dEngineTest, TeardownShowsTheFramebufferAndGivesEverythingBack) {
    sp<GraphicBuffer> red = solid(2, 2, kRed);
    hwc_layer_t l = layerOf(red, 0, 0);
    frame({&l});
    const size_t triggers = SimDriver::instance().countRequests(ZELFB_TRIG_OVERLAY_OUT);
    hw2dengine::destroyInstance();
    EXPECT_EQ(1u, SimDriver::instance().countRequests(ZELFB_2D_TEARDOWN));
    EXPECT_EQ(triggers + 1, SimDriver::instance().countRequests(ZELFB_TRIG_OVERLAY_OUT));
    EXPECT_TRUE(SimDriver::instance().fbLayerShown());
    EXPECT_EQ(0, SimDriver::instance().openDescriptorCount());
    EXPECT_EQ(0u, SimDriver::instance().registeredBufferCount());
    EXPECT_EQ(1u, quill::count("hw2dengine ctor"));
}

}  // namespace
