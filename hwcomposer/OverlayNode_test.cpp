// ZelOverlay::Node alone, with a fake manager: crop mapping and stereo splits, the image copy
// through the real image path checked pixel by pixel, the overlay records of a flip, and TV-out.
#include "OverlayNode.h"

#include <fcntl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <quill/quill_log.h>
#include <system/graphics.h>
#include <ui/GraphicBuffer.h>
#include <zelfb/Device.h>
#include <zelfb/SimDriver.h>

using namespace android;
using namespace ZelOverlay;

namespace {

// Fake ManagerView whose getters return the public fields below. Tests set the fields before
// building a Node, except the TV-out test, which opens the device after constructing its Node.
// That test passes only if the Node reads these values through its reference at call time.
// verbose() is always true.
class FakeManager : public ManagerView {
public:
    int fbFd() const override { return fb; }
    int tvOutFd() const override { return tvOut; }
    bool s3dOn() const override { return s3d; }
    int s3dOrientation() const override { return orientation; }
    bool verbose() const override { return true; }
    bool lineOverlay() const override { return line; }
    Rect screenRect() const override { return screen; }

    // -1 means no device. SetUp replaces fb with an opened simulated framebuffer, while tvOut
    // keeps -1 unless a test opens TV-out; TearDown closes it only when it is positive.
    int fb = -1;
    int tvOut = -1;
    bool s3d = false;
    int orientation = 0;
    bool line = false;
    Rect screen;
};

// Simulated screen size. kXres is also the row pitch, in pixels, of the node's buffers:
// expectCopied steps rows by kXres and the flip test expects src_pitch to equal it.
constexpr uint32_t kXres = 16;
constexpr uint32_t kYres = 8;

class NodeTest : public ::testing::Test {
protected:
    // Resets properties, captured log lines and the simulated driver before opening the
    // framebuffer, so the device reports 16 x 8 and log counts start at zero. A failed ASSERT_GT
    // here stops the test before its body runs.
    void SetUp() override {
        property_reset();
        quill::clear();
        zelfb::SimConfig config;
        config.xres = kXres;
        config.yres = kYres;
        zelfb::SimDriver::instance().reset(config);
        mManager.fb = zelfb::openDevice(ZELFB_DEV_FB, O_RDONLY);
        ASSERT_GT(mManager.fb, 0);
        // The screen rect matches the simulated resolution; the failed-copy case relies on a frame
        // starting at x 20 lying outside it.
        mManager.screen = Rect(0, 0, kXres, kYres);
        pthread_mutex_init(&mLayerMutex, nullptr);
    }
    void TearDown() override {
        // Closes TV-out only if a test opened it, then the framebuffer opened in SetUp.
        if (mManager.tvOut > 0) zelfb::closeDevice(mManager.tvOut);
        zelfb::closeDevice(mManager.fb);
        pthread_mutex_destroy(&mLayerMutex);
    }

    // Software read and write usage lets fillSource write pixels through data() before the node
    // copies them.
    static sp<GraphicBuffer> buffer(uint32_t w, uint32_t h, PixelFormat format) {
        return new GraphicBuffer(w, h, format, GRALLOC_USAGE_SW_READ_OFTEN | GRALLOC_USAGE_SW_WRITE_OFTEN);
    }
    // Builds a mono media layer: every field not set here is zeroed, so s3dSource and s3dLayout
    // are 0 unless a test sets them. All layers share the fixture's mutex and identity 9.
    hwc_layer_t layer(const sp<GraphicBuffer>& gb, Rect crop, Rect frame, uint32_t transform = 0) {
        hwc_layer_t l{};
        l.handle = gb->handle;
        l.graphicBuffer = gb.get();
        l.sourceCrop = crop;
        l.displayFrame = frame;
        l.transform = transform;
        l.layerType = HWC_LAYER_TYPE_MEDIA;
        l.identity = 9;
        l.mutex = &mLayerMutex;
        return l;
    }
    // Copies the layer through a fresh cycle and shows the result; returns the buffer shown.
    const DisplayBuffer& copyAndShow(Node& node, hwc_layer_t& l) {
        // The order matters: the layer mutex is handed over first, updateInfo dequeues a slot and
        // sets the dirty flag, updateImage copies into that slot and queues it, and flipBegin
        // acquires it as the shown buffer. The returned reference is the node's own shown buffer,
        // so a later flip changes what it holds.
        node.setLayerMutex(l.mutex);
        EXPECT_EQ(0, node.updateInfo(&l));
        EXPECT_TRUE(node.isDirty());
        EXPECT_EQ(0, node.updateImage());
        // Two records, since a stereo flip fills both.
        fb_overlay_layer records[2] = {};
        EXPECT_GE(node.flipBegin(records, false), 1);
        return node.shown();
    }

    FakeManager mManager;
    pthread_mutex_t mLayerMutex;
};

// ---- geometry ----

TEST(NodeGeometry, MapCropRectCutsTheCropInProportionToTheVisiblePart) {
    // Worked case three: the visible part is 80 of the frame's 100 columns and 50 of its 100 rows,
    // so the 100 x 100 crop becomes 0..80 by 0..50. Case four: left 10 + 1*10/3 gives 13 and right
    // 10 + 2*10/3 gives 16, both truncated. A frame of zero width returns the crop unchanged.
    struct Case {
        Rect frame, visible, crop, expected;
    };
    const Case cases[] = {
        {{-100, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 200, 100}, {100, 0, 200, 100}},
        {{10, 10, 110, 60}, {10, 10, 110, 60}, {0, 0, 200, 100}, {0, 0, 200, 100}},
        {{400, 150, 500, 250}, {400, 150, 480, 200}, {0, 0, 100, 100}, {0, 0, 80, 50}},
        {{0, 0, 3, 3}, {1, 1, 2, 2}, {10, 20, 20, 30}, {13, 23, 16, 26}},  // truncated, not rounded
        {{5, 5, 5, 9}, {5, 5, 5, 9}, {0, 0, 8, 8}, {0, 0, 8, 8}},          // empty frame keeps the crop
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, mapCropRect(c.frame, c.visible, c.crop))
            << c.frame.left << "," << c.frame.top << "," << c.frame.right << "," << c.frame.bottom;
    }
}

// With ref 10 x 6, side by side halves each x coordinate of rect: 2..10 becomes 1..5 on the left,
// and 5 more (half of ref) gives 6..10 on the right. Top and bottom does the same to y with half
// of ref's height, 3: 2..6 becomes 1..3 and 4..6. When both layouts are set, side by side is used.
TEST(NodeGeometry, MapCropRectLRSplitsIntoHalves) {
    struct Case {
        bool sbs, tab, swap;
        Rect left, right;
    };
    const Rect ref(0, 0, 10, 6);
    const Rect rect(2, 2, 10, 6);
    const Case cases[] = {
        {true, false, false, {1, 2, 5, 6}, {6, 2, 10, 6}},
        {true, false, true, {6, 2, 10, 6}, {1, 2, 5, 6}},
        {false, true, false, {2, 1, 10, 3}, {2, 4, 10, 6}},
        {false, true, true, {2, 4, 10, 6}, {2, 1, 10, 3}},
        {false, false, false, rect, rect},
        {false, false, true, rect, rect},  // nothing to swap without a layout
        {true, true, false, {1, 2, 5, 6}, {6, 2, 10, 6}},  // side by side wins
    };
    for (const Case& c : cases) {
        Rect l, r;
        mapCropRectLR(ref, rect, &l, &r, c.sbs, c.tab, c.swap);
        EXPECT_EQ(c.left, l) << c.sbs << c.tab << c.swap;
        EXPECT_EQ(c.right, r) << c.sbs << c.tab << c.swap;
    }
}

// Each coordinate rounds up toward positive infinity: 3, 7 and 5 become 4, 8 and 6 with align 2.
// With align 4, -3 and -2 become 0, and 1 and 2 become 4.
TEST(NodeGeometry, AlignRectSizeRoundsEveryCoordinateUp) {
    Rect r(3, 0, 7, 5);
    alignRectSize(r, 2);
    EXPECT_EQ(Rect(4, 0, 8, 6), r);
    Rect n(-3, -2, 1, 2);
    alignRectSize(n, 4);
    EXPECT_EQ(Rect(0, 0, 4, 4), n);
}

// srcCrop and dstCrop are the expected source crop and screen-clipped destination after
// updateInfo.
struct CropCase {
    uint32_t transform;
    Rect frame, crop, srcCrop, dstCrop;
};

class NodeCropTest : public NodeTest, public ::testing::WithParamInterface<CropCase> {};

// The screen is widened so the frames' clipping comes only from the screen edges. isDirty is read
// twice because reading clears it. bufferRect is always the whole 200 x 100 source. The pending
// slot stays DEQUEUED because updateImage is never called.
TEST_P(NodeCropTest, UpdateInfoMapsTheVisiblePartBackToTheSource) {
    const CropCase c = GetParam();
    mManager.screen = Rect(0, 0, 480, 200);  // geometry only; no copy is made
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(200, 100, HAL_PIXEL_FORMAT_RGBA_8888);
    hwc_layer_t l = layer(gb, c.crop, c.frame, c.transform);
    ASSERT_EQ(0, node.updateInfo(&l));
    EXPECT_TRUE(node.isDirty());
    EXPECT_FALSE(node.isDirty());
    EXPECT_EQ(c.srcCrop, node.pending().srcCrop);
    EXPECT_EQ(c.dstCrop, node.pending().dstCrop);
    EXPECT_EQ(Rect(0, 0, 200, 100), node.pending().bufferRect);
    EXPECT_EQ(c.transform, node.pending().transform);
    EXPECT_EQ(DisplayBufferQueue::DEQUEUED, node.queue().slotState(node.pending().index));
}

// The frame 0,-100..100,100 is 100 wide and 200 tall, and the screen keeps its rows 0..100, its
// lower half. Under ROT_90 that half comes from source columns 100..200, and under ROT_270 from
// 0..100. FLIP_H and ROT_180 mirror the left-edge case the same way.
INSTANTIATE_TEST_SUITE_P(
    Frames, NodeCropTest,
    ::testing::Values(
        // Off the left edge, upright: the right part of the source is visible.
        CropCase{0, {-100, 0, 100, 100}, {0, 0, 200, 100}, {100, 0, 200, 100}, {0, 0, 100, 100}},
        // Off the bottom right corner.
        CropCase{0, {400, 150, 500, 250}, {0, 0, 100, 100}, {0, 0, 80, 50}, {400, 150, 480, 200}},
        // Mirrored: the visible right half of the frame shows the left half of the source.
        CropCase{HAL_TRANSFORM_FLIP_H, {-100, 0, 100, 100}, {0, 0, 200, 100}, {0, 0, 100, 100}, {0, 0, 100, 100}},
        CropCase{HAL_TRANSFORM_ROT_180, {-100, 0, 100, 100}, {0, 0, 200, 100}, {0, 0, 100, 100}, {0, 0, 100, 100}},
        // A quarter turn clockwise: the lower half of the frame is the right half of the source.
        CropCase{HAL_TRANSFORM_ROT_90, {0, -100, 100, 100}, {0, 0, 200, 100}, {100, 0, 200, 100}, {0, 0, 100, 100}},
        CropCase{HAL_TRANSFORM_ROT_270, {0, -100, 100, 100}, {0, 0, 200, 100}, {0, 0, 100, 100}, {0, 0, 100, 100}},
        // Fully visible and turned: the crop stays whole.
        CropCase{HAL_TRANSFORM_ROT_90, {10, 10, 110, 190}, {4, 2, 180, 98}, {4, 2, 180, 98}, {10, 10, 110, 190}}));

// An identical second updateInfo dequeues nothing: pending index stays -1 and none of the first
// three slots is DEQUEUED. Moving the frame by one column is enough to make the node dirty and
// take a slot again.
TEST_F(NodeTest, AnUnchangedLayerIsNotCopiedAgain) {
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(6, 4, HAL_PIXEL_FORMAT_BGRA_8888);
    hwc_layer_t l = layer(gb, Rect(0, 0, 6, 4), Rect(2, 2, 8, 6));
    copyAndShow(node, l);

    quill::clear();
    ASSERT_EQ(0, node.updateInfo(&l));
    EXPECT_FALSE(node.isDirty());
    EXPECT_EQ(-1, node.pending().index);
    for (int i = 0; i < 3; i++) EXPECT_NE(DisplayBufferQueue::DEQUEUED, node.queue().slotState(i));

    l.displayFrame = Rect(3, 2, 9, 6);  // moved: copied again
    ASSERT_EQ(0, node.updateInfo(&l));
    EXPECT_TRUE(node.isDirty());
    EXPECT_NE(-1, node.pending().index);
}

// Two updateInfo calls without updateImage in between: the first slot is given back before the
// second dequeue, so exactly one slot is DEQUEUED and the warning is logged once.
TEST_F(NodeTest, AStalePendingBufferIsGivenBackBeforeTheNextDequeue) {
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(6, 4, HAL_PIXEL_FORMAT_BGRA_8888);
    hwc_layer_t l = layer(gb, Rect(0, 0, 6, 4), Rect(2, 2, 8, 6));
    ASSERT_EQ(0, node.updateInfo(&l));
    ASSERT_EQ(0, node.updateInfo(&l));
    EXPECT_EQ(1u, quill::count("previous buffer is not consumed, queue back...", QUILL_LEVEL_WARN));
    int dequeued = 0;
    for (int i = 0; i < 3; i++) dequeued += node.queue().slotState(i) == DisplayBufferQueue::DEQUEUED;
    EXPECT_EQ(1, dequeued);
}

// A layer with no graphic buffer fails with -EINVAL before any slot is taken, and the node stays
// clean.
TEST_F(NodeTest, ALayerWithoutContentIsRefused) {
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(6, 4, HAL_PIXEL_FORMAT_BGRA_8888);
    hwc_layer_t l = layer(gb, Rect(0, 0, 6, 4), Rect(2, 2, 8, 6));
    l.graphicBuffer = nullptr;
    EXPECT_EQ(-EINVAL, node.updateInfo(&l));
    EXPECT_FALSE(node.isDirty());
    EXPECT_EQ(-1, node.pending().index);
}

// source and layout are byte flags. In the cases below, 0x20 is named side by side, 0x40 top and
// bottom, and 0xA0 side by side swapped.
struct StereoCase {
    const char* name;
    uint8_t source, layout;
    int orientation;
    Rect srcCrop, srcL, srcR, dstL, dstR;
};

class NodeStereoTest : public NodeTest, public ::testing::WithParamInterface<StereoCase> {};

// The 8 x 4 frame at (4, 2) fits inside the 16 x 8 screen, so the expected halves come only from
// the stereo split. The destination halves are in buffer coordinates, starting at the origin.
TEST_P(NodeStereoTest, SplitsSourceAndDestinationIntoHalves) {
    const StereoCase c = GetParam();
    mManager.s3d = true;
    mManager.orientation = c.orientation;
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(8, 4, HAL_PIXEL_FORMAT_BGRA_8888);
    hwc_layer_t l = layer(gb, Rect(0, 0, 8, 4), Rect(4, 2, 12, 6));
    l.s3dSource = c.source;
    l.s3dLayout = c.layout;
    ASSERT_EQ(0, node.updateInfo(&l));
    const DisplayBuffer& p = node.pending();
    EXPECT_EQ(1, p.status.s3dState);
    EXPECT_EQ(c.orientation, p.status.s3dOrientation);
    EXPECT_EQ(c.srcCrop, p.srcCrop);
    EXPECT_EQ(c.srcL, p.srcCropL);
    EXPECT_EQ(c.srcR, p.srcCropR);
    EXPECT_EQ(c.dstL, p.dstCropL);
    EXPECT_EQ(c.dstR, p.dstCropR);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NodeStereoTest,
    ::testing::Values(
        StereoCase{"SideBySide", 0x20, 0x20, 0, {0, 0, 8, 4}, {0, 0, 4, 4}, {4, 0, 8, 4}, {0, 0, 4, 4}, {4, 0, 8, 4}},
        StereoCase{"SideBySideSwapped", 0x20, 0xA0, 2, {0, 0, 8, 4}, {4, 0, 8, 4}, {0, 0, 4, 4}, {0, 0, 4, 4},
                   {4, 0, 8, 4}},
        StereoCase{"TopAndBottom", 0x40, 0x40, 1, {0, 0, 8, 4}, {0, 0, 8, 2}, {0, 2, 8, 4}, {0, 0, 8, 2},
                   {0, 2, 8, 4}},
        // A mono source tagged with a layout shows its first half only.
        StereoCase{"MonoSourceWithLayout", 0, 0x20, 3, {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 8, 2},
                   {0, 2, 8, 4}},
        StereoCase{"UnknownOrientation", 0x20, 0x20, 7, {0, 0, 8, 4}, {0, 0, 4, 4}, {4, 0, 8, 4}, {0, 0, 4, 4},
                   {4, 0, 8, 4}}),
    [](const ::testing::TestParamInfo<StereoCase>& info) { return std::string(info.param.name); });

// The warning appears once even though this layer is mono (s3dSource 0), since s3d is on for the
// manager.
TEST_F(NodeTest, UnknownStereoOrientationIsReported) {
    mManager.s3d = true;
    mManager.orientation = 7;
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(8, 4, HAL_PIXEL_FORMAT_BGRA_8888);
    hwc_layer_t l = layer(gb, Rect(0, 0, 8, 4), Rect(4, 2, 12, 6));
    ASSERT_EQ(0, node.updateInfo(&l));
    EXPECT_EQ(1u, quill::count("unknown orientation:7, use as default", QUILL_LEVEL_WARN));
}

// ---- the image copy, pixel by pixel ----

// A synthetic source: every pixel (and every 2x2 chroma block) has values of its own.
struct Rgba {
    uint8_t r, g, b, a;
};
// r depends only on x and g only on y. For the buffers used here (at most 8 x 6), a pixel taken
// from the wrong column or row differs in at least one channel. The casts wrap values above 255.
Rgba rgbaAt(int x, int y) {
    return {static_cast<uint8_t>(30 * x + 5), static_cast<uint8_t>(50 * y + 7), static_cast<uint8_t>(x * y * 13 + 11),
            static_cast<uint8_t>(255 - x * y)};
}
// Packs three fields masked to 5, 6 and 5 bits into the red, green and blue positions of a 565
// pixel.
uint16_t rgb565At(int x, int y) {
    return static_cast<uint16_t>((((x * 3 + y) & 31) << 11) | (((y * 7 + x) & 63) << 5) | ((x * y + 1) & 31));
}
uint8_t lumaAt(int x, int y) { return static_cast<uint8_t>(16 + x * 10 + y * 40); }
// Chroma values are indexed by 2 x 2 block, not by pixel.
uint8_t uAt(int bx, int by) { return static_cast<uint8_t>(50 + bx * 20 + by * 60); }
uint8_t vAt(int bx, int by) { return static_cast<uint8_t>(200 - bx * 20 - by * 60); }

// Writes rows at the buffer's stride, not its width. For BGRA, blue is stored in the first byte.
void fillSource(GraphicBuffer& gb) {
    const int w = static_cast<int>(gb.getWidth()), h = static_cast<int>(gb.getHeight());
    const int stride = static_cast<int>(gb.getStride());
    uint8_t* base = gb.data();
    switch (gb.getPixelFormat()) {
        case HAL_PIXEL_FORMAT_RGBA_8888:
        case HAL_PIXEL_FORMAT_BGRA_8888:
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    const Rgba p = rgbaAt(x, y);
                    uint8_t* q = base + (y * stride + x) * 4;
                    const bool rgba = gb.getPixelFormat() == HAL_PIXEL_FORMAT_RGBA_8888;
                    q[0] = rgba ? p.r : p.b;
                    q[1] = p.g;
                    q[2] = rgba ? p.b : p.r;
                    q[3] = p.a;
                }
            }
            break;
        case HAL_PIXEL_FORMAT_RGB_565:
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    const uint16_t v = rgb565At(x, y);
                    memcpy(base + (y * stride + x) * 2, &v, 2);
                }
            }
            break;
        // I420 keeps U in the first chroma plane and V in the second; YV12 is the reverse. Each
        // chroma plane holds (w+1)/2 x (h+1)/2 samples. A failed ASSERT_TRUE returns only from
        // this helper.
        default: {  // I420 and YV12
            BufferLayout layout;
            ASSERT_TRUE(computeBufferLayout(gb.getWidth(), gb.getHeight(), gb.getPixelFormat(), &layout));
            const bool i420 = gb.getPixelFormat() == HAL_PIXEL_FORMAT_I420;
            uint8_t* u = base + (i420 ? layout.plane1Offset : layout.plane2Offset);
            uint8_t* v = base + (i420 ? layout.plane2Offset : layout.plane1Offset);
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) base[y * static_cast<int>(layout.stride) + x] = lumaAt(x, y);
            }
            for (int by = 0; by < (h + 1) / 2; by++) {
                for (int bx = 0; bx < (w + 1) / 2; bx++) {
                    u[by * layout.chromaStride + bx] = uAt(bx, by);
                    v[by * layout.chromaStride + bx] = vAt(bx, by);
                }
            }
            break;
        }
    }
}

// The source pixel that the platform transform (flips first, then a quarter turn clockwise) puts
// at destination (dx, dy), for a source of sw x sh.
void sourceOf(uint32_t transform, int dx, int dy, int sw, int sh, int* sx, int* sy) {
    int fx = dx, fy = dy;
    if (transform & HAL_TRANSFORM_ROT_90) {
        fx = dy;
        fy = sh - 1 - dx;
    }
    *sx = (transform & HAL_TRANSFORM_FLIP_H) ? sw - 1 - fx : fx;
    *sy = (transform & HAL_TRANSFORM_FLIP_V) ? sh - 1 - fy : fy;
}

// Checks the dw x dh image at the destination's origin (pitch kXres) against the source crop
// starting at (ox, oy) of size sw x sh, turned by `transform`.
void expectCopied(const uint8_t* dst, PixelFormat format, uint32_t transform, int ox, int oy, int sw, int sh, int dw,
                  int dh) {
    int mismatches = 0;
    for (int dy = 0; dy < dh; dy++) {
        for (int dx = 0; dx < dw; dx++) {
            int sx, sy;
            sourceOf(transform, dx, dy, sw, sh, &sx, &sy);
            sx += ox;
            sy += oy;
            bool ok = true;
            switch (format) {
                case HAL_PIXEL_FORMAT_RGBA_8888:
                case HAL_PIXEL_FORMAT_BGRA_8888: {
                    const uint8_t* q = dst + (dy * kXres + dx) * 4;
                    const Rgba p = rgbaAt(sx, sy);
                    ok = q[0] == p.b && q[1] == p.g && q[2] == p.r && q[3] == p.a;
                    break;
                }
                case HAL_PIXEL_FORMAT_RGB_565: {
                    uint16_t v;
                    memcpy(&v, dst + (dy * kXres + dx) * 2, 2);
                    ok = v == rgb565At(sx, sy);
                    break;
                }
                default: {  // YUYV: Y0 U Y1 V, chroma shared by a horizontal pair
                    // A YUYV pair occupies 4 bytes starting at the even column. Its U and V must
                    // come from the chroma block of the source pixel that the even destination
                    // column maps to.
                    const uint8_t* q = dst + (dy * kXres + (dx & ~1)) * 2;
                    int px, py;
                    sourceOf(transform, dx & ~1, dy, sw, sh, &px, &py);
                    px += ox;
                    py += oy;
                    ok = q[(dx & 1) * 2] == lumaAt(sx, sy) && q[1] == uAt(px / 2, py / 2) && q[3] == vAt(px / 2, py / 2);
                    break;
                }
            }
            if (!ok && ++mismatches <= 5) ADD_FAILURE() << "pixel (" << dx << "," << dy << ") from (" << sx << "," << sy << ")";
        }
    }
    EXPECT_EQ(0, mismatches);
}

struct CopyCase {
    PixelFormat format;
    uint32_t transform;
};

class NodeCopyTest : public NodeTest, public ::testing::WithParamInterface<CopyCase> {};

// A 6 x 4 crop of an 8 x 6 source is shown at (2, 2), yet its image must start at the buffer
// origin. dstCrop records where it goes on screen. The source must be unlocked again after the
// copy.
TEST_P(NodeCopyTest, CopiesTheCropTurnedAndConvertedIntoTheBufferOrigin) {
    const CopyCase c = GetParam();
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(8, 6, c.format);
    fillSource(*gb);
    // A 6 x 4 crop at (2, 2), shown unscaled: 6 x 4 upright, 4 x 6 after a quarter turn.
    const bool turned = (c.transform & HAL_TRANSFORM_ROT_90) != 0;
    const Rect frame = turned ? Rect(2, 2, 6, 8) : Rect(2, 2, 8, 6);
    hwc_layer_t l = layer(gb, Rect(2, 2, 8, 6), frame, c.transform);
    const DisplayBuffer& shown = copyAndShow(node, l);
    ASSERT_NE(nullptr, shown.address);
    EXPECT_EQ(frame, shown.dstCrop);
    expectCopied(static_cast<const uint8_t*>(shown.address), c.format, c.transform, 2, 2, 6, 4, frame.width(),
                 frame.height());
    EXPECT_FALSE(gb->isLocked());
}

// Names read like "I420_transform4".
std::string copyCaseName(const ::testing::TestParamInfo<CopyCase>& info) {
    const char* format = "";
    switch (info.param.format) {
        case HAL_PIXEL_FORMAT_RGBA_8888: format = "RGBA"; break;
        case HAL_PIXEL_FORMAT_BGRA_8888: format = "BGRA"; break;
        case HAL_PIXEL_FORMAT_RGB_565: format = "RGB565"; break;
        case HAL_PIXEL_FORMAT_I420: format = "I420"; break;
        case HAL_PIXEL_FORMAT_YV12: format = "YV12"; break;
    }
    return std::string(format) + "_transform" + std::to_string(info.param.transform);
}

// Transforms 0..7 cover every combination of the three transform bits, giving 40 cases over the
// five formats.
std::vector<CopyCase> everyFormatAndTurn() {
    std::vector<CopyCase> cases;
    for (PixelFormat format : {HAL_PIXEL_FORMAT_I420, HAL_PIXEL_FORMAT_YV12, HAL_PIXEL_FORMAT_RGB_565,
                               HAL_PIXEL_FORMAT_RGBA_8888, HAL_PIXEL_FORMAT_BGRA_8888}) {
        for (uint32_t transform = 0; transform < 8; transform++) cases.push_back({format, transform});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FormatsAndTurns, NodeCopyTest, ::testing::ValuesIn(everyFormatAndTurn()), copyCaseName);

// An I420 crop starting at column 3 is shifted to start at column 4 with its width of 4 kept. The
// check therefore reads the source from x 4.
TEST_F(NodeTest, AYuvCropWithAnOddLeftEdgeIsCopiedFromTheNextEvenColumn) {
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(8, 4, HAL_PIXEL_FORMAT_I420);
    fillSource(*gb);
    hwc_layer_t l = layer(gb, Rect(3, 0, 7, 4), Rect(0, 0, 4, 4));
    const DisplayBuffer& shown = copyAndShow(node, l);
    EXPECT_EQ(Rect(4, 0, 8, 4), shown.srcCrop);
    expectCopied(static_cast<const uint8_t*>(shown.address), HAL_PIXEL_FORMAT_I420, 0, 4, 0, 4, 4, 4, 4);
}

// Swapped side by side: source columns 4..8 land in destination columns 0..4, and source columns
// 0..4 land 4 pixels, 16 bytes, further along each row.
TEST_F(NodeTest, StereoCopyPutsEachHalfIntoItsPartOfTheBuffer) {
    mManager.s3d = true;
    mManager.orientation = 0;
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(8, 4, HAL_PIXEL_FORMAT_BGRA_8888);
    fillSource(*gb);
    // Side by side with the right image first: the buffer's right half is the left eye.
    hwc_layer_t l = layer(gb, Rect(0, 0, 8, 4), Rect(4, 2, 12, 6));
    l.s3dSource = 0x20;
    l.s3dLayout = 0xA0;
    const DisplayBuffer& shown = copyAndShow(node, l);
    const uint8_t* base = static_cast<const uint8_t*>(shown.address);
    SCOPED_TRACE("left destination half");
    expectCopied(base, HAL_PIXEL_FORMAT_BGRA_8888, 0, 4, 0, 4, 4, 4, 4);
    SCOPED_TRACE("right destination half");
    expectCopied(base + 4 * 4, HAL_PIXEL_FORMAT_BGRA_8888, 0, 0, 0, 4, 4, 4, 4);
}

// In each case updateInfo still succeeds and takes a slot. The failure surfaces in updateImage as
// -ENOSYS, with one error log. The slot must be FREE again, pending cleared and the source
// unlocked, so the next flip enables no record. A node that never dequeued also returns -ENOSYS.
TEST_F(NodeTest, AFailedCopyGivesTheBufferBack) {
    struct Case {
        const char* name;
        std::function<void(GraphicBuffer&, hwc_layer_t&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"lock", [](GraphicBuffer& gb, hwc_layer_t&) { gb.setLockError(-EBUSY); },
         "queue back lock fail buffer to avoid hang"},
        {"crop below the source", [](GraphicBuffer&, hwc_layer_t& l) { l.sourceCrop = Rect(0, 2, 8, 6); },
         "queue back error buffer to avoid hang"},
        {"frame off the screen", [](GraphicBuffer&, hwc_layer_t& l) { l.displayFrame = Rect(20, 0, 28, 4); },
         "queue back error buffer to avoid hang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quill::clear();
        Node node(mManager);
        sp<GraphicBuffer> gb = buffer(8, 4, HAL_PIXEL_FORMAT_BGRA_8888);
        hwc_layer_t l = layer(gb, Rect(0, 0, 8, 4), Rect(0, 0, 8, 4));
        c.spoil(*gb, l);
        ASSERT_EQ(0, node.updateInfo(&l));
        const int slot = node.pending().index;
        EXPECT_EQ(-ENOSYS, node.updateImage());
        EXPECT_EQ(1u, quill::count(c.message, QUILL_LEVEL_ERROR));
        EXPECT_EQ(DisplayBufferQueue::FREE, node.queue().slotState(slot));
        EXPECT_EQ(-1, node.pending().index);
        EXPECT_FALSE(gb->isLocked());
        fb_overlay_layer record = {};
        EXPECT_EQ(0, node.flipBegin(&record, false));
        EXPECT_EQ(0u, record.layer_enable);
    }
    // Nothing dequeued at all.
    Node node(mManager);
    EXPECT_EQ(-ENOSYS, node.updateImage());
}

// The whole 16 x 8 image is copied, then a run of 0xCC bytes is measured from the first one found,
// scanning queue().size() bytes from the shown address. With kXres 16 the run must be 320 bytes
// long and start on a 32-byte boundary.
TEST_F(NodeTest, LineOverlayDrawsABandIntoTheCopiedImage) {
    mManager.line = true;
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(16, 8, HAL_PIXEL_FORMAT_BGRA_8888);
    hwc_layer_t l = layer(gb, Rect(0, 0, 16, 8), Rect(0, 0, 16, 8));
    const DisplayBuffer& shown = copyAndShow(node, l);
    // A band of 20 x screen-width bytes of 0xCC, starting on a row boundary of a 2-byte image.
    const uint8_t* p = static_cast<const uint8_t*>(shown.address);
    const size_t size = static_cast<size_t>(node.queue().size());
    size_t start = 0;
    while (start < size && p[start] != 0xCC) start++;
    size_t end = start;
    while (end < size && p[end] == 0xCC) end++;
    EXPECT_EQ(0u, start % (kXres * 2));
    EXPECT_EQ(kXres * 20, end - start);
}

// ---- flip ----

TEST_F(NodeTest, FlipFillsOneRecordAndPostsTheLastImageAgainWhenNothingIsNew) {
    Node node(mManager);
    fb_overlay_layer records[2] = {};
    EXPECT_EQ(0, node.flipBegin(records, false));  // nothing ever copied
    EXPECT_EQ(0u, records[0].layer_enable);

    sp<GraphicBuffer> gb = buffer(6, 4, HAL_PIXEL_FORMAT_RGB_565);
    hwc_layer_t l = layer(gb, Rect(0, 0, 6, 4), Rect(9, 3, 15, 7));
    ASSERT_EQ(0, node.updateInfo(&l));
    ASSERT_EQ(0, node.updateImage());
    ASSERT_EQ(1, node.flipBegin(records, false));
    const fb_overlay_layer& r = records[0];
    // The record must point at the acquired slot's address. The source offset is 0 because the
    // image sits at the buffer origin, and the target offset is the frame's (9, 3). records[1]
    // must stay untouched for a mono layer.
    const int slot = node.shown().index;
    EXPECT_EQ(DisplayBufferQueue::ACQUIRED, node.queue().slotState(slot));
    EXPECT_EQ(1u, r.layer_enable);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node.queue().slotAddress(slot)), r.src_base_addr);
    EXPECT_EQ(ZELFB_PHY_ADDR_LEFT, r.src_phy_addr);
    EXPECT_EQ(static_cast<uint32_t>(ZELFB_FORMAT_RGB565), r.src_fmt);
    EXPECT_EQ(kXres, r.src_pitch);
    EXPECT_EQ(0u, r.src_offset_x);
    EXPECT_EQ(0u, r.src_offset_y);
    EXPECT_EQ(6u, r.src_width);
    EXPECT_EQ(4u, r.src_height);
    EXPECT_EQ(9u, r.tgt_offset_x);
    EXPECT_EQ(3u, r.tgt_offset_y);
    EXPECT_EQ(6u, r.tgt_width);
    EXPECT_EQ(4u, r.tgt_height);
    EXPECT_EQ(0u, r.layer_type);
    EXPECT_EQ(0u, records[1].layer_enable);

    // flipEnd frees the acquired slot. A second flipBegin with no new copy fills the record with
    // the same address again. Its flipEnd has nothing acquired to release and must log no release
    // attempt.
    node.flipEnd();
    EXPECT_EQ(DisplayBufferQueue::FREE, node.queue().slotState(slot));
    fb_overlay_layer again = {};
    EXPECT_EQ(1, node.flipBegin(&again, false));
    EXPECT_EQ(r.src_base_addr, again.src_base_addr);
    node.flipEnd();  // nothing acquired: nothing to release
    EXPECT_EQ(0u, quill::count("attempted to release"));
}

// Top and bottom with orientation 1 yields two records over one buffer. Each takes two of the
// destination's four rows as its source, and both target the full 8 x 4 frame at (4, 2). The
// second record carries a different physical-address value from the first.
TEST_F(NodeTest, StereoFlipFillsTwoRecordsOverTheSameTarget) {
    mManager.s3d = true;
    mManager.orientation = 1;
    Node node(mManager);
    sp<GraphicBuffer> gb = buffer(8, 4, HAL_PIXEL_FORMAT_BGRA_8888);
    hwc_layer_t l = layer(gb, Rect(0, 0, 8, 4), Rect(4, 2, 12, 6));
    l.s3dSource = 0x40;
    l.s3dLayout = 0x40;
    ASSERT_EQ(0, node.updateInfo(&l));
    ASSERT_EQ(0, node.updateImage());
    fb_overlay_layer records[2] = {};
    ASSERT_EQ(2, node.flipBegin(records, false));
    EXPECT_EQ(ZELFB_PHY_ADDR_LEFT, records[0].src_phy_addr);
    EXPECT_EQ(0xBAADBEEFu, records[1].src_phy_addr);
    EXPECT_EQ(records[0].src_base_addr, records[1].src_base_addr);
    // Top and bottom halves of the 8 x 4 destination.
    EXPECT_EQ(0u, records[0].src_offset_y);
    EXPECT_EQ(2u, records[0].src_height);
    EXPECT_EQ(2u, records[1].src_offset_y);
    EXPECT_EQ(2u, records[1].src_height);
    for (const fb_overlay_layer& r : records) {
        EXPECT_EQ(1u, r.layer_enable);
        EXPECT_EQ(static_cast<uint32_t>(ZELFB_FORMAT_ARGB8888), r.src_fmt);
        EXPECT_EQ(8u, r.src_width);
        EXPECT_EQ(4u, r.tgt_offset_x);
        EXPECT_EQ(2u, r.tgt_offset_y);
        EXPECT_EQ(8u, r.tgt_width);
        EXPECT_EQ(4u, r.tgt_height);
        EXPECT_EQ(2u, r.layer_type);  // orientation 1
    }
}

// Without a TV-out device, both calls return -ENOSYS. Once the device is open, a flip asked to use
// TV-out switches the simulator into video mode. It posts once, from the graphic buffer's own data
// rather than the node's copy, with the source's 6 x 4 size and the format code the simulator
// reports. The source must be unlocked afterwards. leaveVideoMode then returns 0 and ends video
// mode.
TEST_F(NodeTest, TvOutReceivesTheShownSourceImage) {
    Node node(mManager);
    EXPECT_EQ(-ENOSYS, node.setToTVOut());
    EXPECT_EQ(-ENOSYS, node.leaveVideoMode());

    mManager.tvOut = zelfb::openDevice(ZELFB_DEV_TVOUT, O_RDONLY);
    ASSERT_GT(mManager.tvOut, 0);
    sp<GraphicBuffer> gb = buffer(6, 4, HAL_PIXEL_FORMAT_YV12);
    hwc_layer_t l = layer(gb, Rect(0, 0, 6, 4), Rect(0, 0, 6, 4));
    ASSERT_EQ(0, node.updateInfo(&l));
    ASSERT_EQ(0, node.updateImage());
    fb_overlay_layer record = {};
    ASSERT_EQ(1, node.flipBegin(&record, true));
    const zelfb::SimTvOutState tv = zelfb::SimDriver::instance().tvOut();
    EXPECT_TRUE(tv.videoMode);
    EXPECT_EQ(1, tv.posts);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gb->data()), tv.srcAddr);
    EXPECT_EQ(4u, tv.format);
    EXPECT_EQ(6u, tv.width);
    EXPECT_EQ(4u, tv.height);
    EXPECT_FALSE(gb->isLocked());

    EXPECT_EQ(0, node.leaveVideoMode());
    EXPECT_FALSE(zelfb::SimDriver::instance().tvOut().videoMode);
}

}  // namespace
