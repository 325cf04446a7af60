// Rectangles, regions, transforms, graphic buffers and the allocator's device mapping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <ui/GraphicBuffer.h>
#include <ui/GraphicBufferAllocator.h>
#include <ui/Rect.h>
#include <ui/Region.h>
#include <ui/Transform.h>

using namespace android;

namespace {

TEST(RectTest, IntersectReportsWhetherAnythingIsLeft) {
    Rect out;
    // Clipping (-100, 0, 100, 100) to a 480 x 800 screen leaves (0, 0, 100, 100), and the call
    // returns true because something is left.
    EXPECT_TRUE(Rect(-100, 0, 100, 100).intersect(Rect(0, 0, 480, 800), &out));
    EXPECT_EQ(out, Rect(0, 0, 100, 100));
    // Rects that share only the edge x = 10 do not overlap, so the result is false and the output
    // rect is empty.
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersect(Rect(10, 0, 20, 10), &out));  // touching edges
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(Rect(3, 4, 13, 24).width(), 10);
    EXPECT_EQ(Rect(3, 4, 13, 24).height(), 20);
}

struct TransformCase {
    uint32_t orientation;
    Rect in;
    Rect expected;  // bounds with the frame size 0 x 0
};

class TransformTest : public testing::TestWithParam<TransformCase> {};

// The rect path and the region path must give the same bounds for each orientation.
TEST_P(TransformTest, BoundsOfTransformedRect) {
    const TransformCase& c = GetParam();
    Transform t(c.orientation);
    EXPECT_EQ(t.transform(c.in), c.expected);
    Region r = t.transform(Region(c.in));
    EXPECT_EQ(r.getBounds(), c.expected);
}

// Rect (10, 20, 40, 80): flips mirror around the axes through the origin; the quarter turn maps
// (x, y) to (-y, x) after the flips.
INSTANTIATE_TEST_SUITE_P(EightOrientations, TransformTest, testing::Values(
    TransformCase{Transform::ROT_0, Rect(10, 20, 40, 80), Rect(10, 20, 40, 80)},
    TransformCase{Transform::FLIP_H, Rect(10, 20, 40, 80), Rect(-40, 20, -10, 80)},
    TransformCase{Transform::FLIP_V, Rect(10, 20, 40, 80), Rect(10, -80, 40, -20)},
    TransformCase{Transform::ROT_180, Rect(10, 20, 40, 80), Rect(-40, -80, -10, -20)},
    TransformCase{Transform::ROT_90, Rect(10, 20, 40, 80), Rect(-80, 10, -20, 40)},
    TransformCase{Transform::ROT_90 | Transform::FLIP_H, Rect(10, 20, 40, 80), Rect(-80, -40, -20, -10)},
    TransformCase{Transform::ROT_90 | Transform::FLIP_V, Rect(10, 20, 40, 80), Rect(20, 10, 80, 40)},
    TransformCase{Transform::ROT_270, Rect(10, 20, 40, 80), Rect(20, -40, 80, -10)}),
    [](const testing::TestParamInfo<TransformCase>& i) { return "orientation" + std::to_string(i.param.orientation); });

TEST(TransformTest, FrameSizeKeepsRectsInsideAndCompositionMatchesOrientation) {
    // A 100 x 50 source turned a quarter: the frame after the turn is 50 x 100.
    Transform rot(Transform::ROT_90, 50, 100);
    // The whole 100 x 50 source fills the 50 x 100 frame.
    EXPECT_EQ(rot.transform(Rect(0, 0, 100, 50)), Rect(0, 0, 50, 100));
    // (x, y) becomes (-y, x), then the frame width 50 shifts x back into range: x from -10..0
    // becomes 40..50, y stays 0..10.
    EXPECT_EQ(rot.transform(Rect(0, 0, 10, 10)), Rect(40, 0, 50, 10));  // top left goes to the top right
    // Composing two flips gives a half turn, and a quarter turn composed with a half turn gives
    // three quarters.
    EXPECT_EQ((Transform(Transform::FLIP_H) * Transform(Transform::FLIP_V)).getOrientation(),
              static_cast<uint32_t>(Transform::ROT_180));
    EXPECT_EQ((Transform(Transform::ROT_90) * Transform(Transform::ROT_180)).getOrientation(),
              static_cast<uint32_t>(Transform::ROT_270));
    // The test expects an orientation value of 0x10 to leave the transform invalid.
    Transform bad(0x10);
    EXPECT_FALSE(bad.isValid());
}

TEST(RegionTest, BoundsAndIntersection) {
    Region r(Rect(0, 0, 10, 10));
    // The union's bounds cover both rects: (0, 0, 10, 10) and (20, 5, 30, 40) give (0, 0, 30, 40).
    r.orSelf(Rect(20, 5, 30, 40));
    r.orSelf(Rect(5, 5, 5, 50));  // empty: ignored
    EXPECT_EQ(r.getBounds(), Rect(0, 0, 30, 40));
    // The clip keeps (8, 0, 10, 8) of the first rect and (20, 5, 22, 8) of the second, whose
    // bounds are (8, 0, 22, 8).
    r.andSelf(Rect(8, 0, 22, 8));
    EXPECT_EQ(r.getBounds(), Rect(8, 0, 22, 8));
    // A clip that touches no part of the region leaves it empty.
    r.andSelf(Rect(100, 100, 200, 200));
    EXPECT_TRUE(r.isEmpty());
}

// stride is in pixels, size is the whole allocation in bytes, and plane1 and plane2 are the byte
// offsets of the second and third planes.
struct LayoutCase {
    PixelFormat format;
    uint32_t w, h;
    uint32_t stride;
    size_t size;
    size_t plane1, plane2;
};

class BufferLayoutTest : public testing::TestWithParam<LayoutCase> {};

// The allocated buffer and computeBufferLayout are checked against the same row, so both must
// agree on stride, size and plane offsets.
TEST_P(BufferLayoutTest, StrideSizeAndPlanes) {
    const LayoutCase& c = GetParam();
    sp<GraphicBuffer> b = new GraphicBuffer(c.w, c.h, c.format, GRALLOC_USAGE_SW_WRITE_OFTEN);
    ASSERT_EQ(b->initCheck(), NO_ERROR);
    EXPECT_EQ(b->getStride(), c.stride);
    EXPECT_EQ(b->getSize(), c.size);
    BufferLayout l;
    ASSERT_TRUE(computeBufferLayout(c.w, c.h, c.format, &l));
    EXPECT_EQ(l.plane1Offset, c.plane1);
    EXPECT_EQ(l.plane2Offset, c.plane2);
}

// RGBA at width 10 pads to a 16-pixel stride, so 16 x 3 x 4 = 192 bytes. I420 at 5 x 3 has a
// 15-byte luma plane and two chroma planes of 3 x 2 = 6, at 15 and 21. YV12 at 20 x 4 has a
// 32-pixel stride, so luma takes 128 bytes and each chroma plane 16 x 2 = 32, at 128 and 160.
INSTANTIATE_TEST_SUITE_P(Formats, BufferLayoutTest, testing::Values(
    LayoutCase{HAL_PIXEL_FORMAT_RGBA_8888, 10, 3, 16, 16 * 3 * 4, 0, 0},
    LayoutCase{HAL_PIXEL_FORMAT_RGB_565, 16, 2, 16, 16 * 2 * 2, 0, 0},
    LayoutCase{HAL_PIXEL_FORMAT_I420, 6, 4, 6, 24 + 2 * 6, 24, 30},
    LayoutCase{HAL_PIXEL_FORMAT_I420, 5, 3, 5, 15 + 2 * 6, 15, 21},          // odd sides round up
    LayoutCase{HAL_PIXEL_FORMAT_YV12, 20, 4, 32, 128 + 2 * 32, 128, 160}),  // chroma stride 16
    [](const testing::TestParamInfo<LayoutCase>& i) {
        // Both the format and the size go into the name, because two rows share a format.
        return "format" + std::to_string(i.param.format) + "_" + std::to_string(i.param.w) + "x" +
               std::to_string(i.param.h);
    });

TEST(GraphicBufferTest, LockRules) {
    sp<GraphicBuffer> b = new GraphicBuffer(8, 4, HAL_PIXEL_FORMAT_BGRA_8888,
                                            GRALLOC_USAGE_SW_READ_RARELY | GRALLOC_USAGE_HW_TEXTURE);
    void* p = nullptr;
    // A lock asking for no CPU access is refused, as is a rect that reaches x = 9 in an 8-wide
    // buffer.
    EXPECT_EQ(b->lock(GRALLOC_USAGE_HW_TEXTURE, &p), BAD_VALUE);       // no CPU access asked
    EXPECT_EQ(b->lock(0x102, Rect(0, 0, 9, 4), &p), BAD_VALUE);       // outside the buffer
    ASSERT_EQ(b->lock(0x102, Rect(2, 1, 4, 3), &p), NO_ERROR);
    EXPECT_EQ(p, b->data());                                           // base address whatever the rect
    void* q = nullptr;
    // Only one lock may be held, and unlocking a buffer that is not locked fails.
    EXPECT_EQ(b->lock(0x102, &q), INVALID_OPERATION);
    EXPECT_EQ(b->unlock(), NO_ERROR);
    EXPECT_EQ(b->unlock(), INVALID_OPERATION);
    b->setLockError(NO_MEMORY);
    EXPECT_EQ(b->lock(0x102, &q), NO_MEMORY);
    b->setLockError(NO_ERROR);
    EXPECT_EQ(b->lock(0x102, &q), NO_ERROR);
    b->unlock();
    // Only successful locks are counted; the refused and injected failures add nothing, which
    // leaves 2.
    EXPECT_EQ(b->lockCount(), 2);

    sp<GraphicBuffer> other = new GraphicBuffer(8, 4, HAL_PIXEL_FORMAT_BGRA_8888, 0x102);
    EXPECT_NE(other->handle, b->handle);
    sp<GraphicBuffer> unknown = new GraphicBuffer(8, 4, 0x77, 0x102);
    EXPECT_EQ(unknown->initCheck(), BAD_VALUE);
    EXPECT_EQ(unknown->lock(0x102, &q), BAD_VALUE);
}

TEST(GraphicBufferAllocatorTest, MapGivesDistinctDeviceAddressesAndRefusesOverlapsAndMismatches) {
    GraphicBufferAllocator& a = GraphicBufferAllocator::get();
    const size_t before = a.mappedCount();
    std::vector<uint8_t> block(8192);
    uintptr_t d1 = 0, d2 = 0, d3 = 0;
    // The two 4096-byte halves of the block are mapped separately and get distinct non-zero device
    // addresses.
    ASSERT_EQ(a.map(block.data(), 16, 16, 4096, 5, &d1), NO_ERROR);
    ASSERT_EQ(a.map(block.data() + 4096, 16, 16, 4096, 5, &d2), NO_ERROR);
    EXPECT_NE(d1, 0u);
    EXPECT_NE(d1, d2);
    // A range starting at offset 100 overlaps the first mapping and is refused; a null pointer is
    // refused too.
    EXPECT_EQ(a.map(block.data() + 100, 16, 16, 64, 5, &d3), BAD_VALUE);
    EXPECT_EQ(a.map(nullptr, 16, 16, 64, 5, &d3), BAD_VALUE);
    // An address inside a mapping resolves to that mapping's device address plus the offset: 4100
    // is 4 bytes into the second half, so d2 + 4.
    EXPECT_EQ(a.deviceAddressOf(block.data() + 4100), d2 + 4);
    // Unmap must name the device address returned by map for that range, and a range can be
    // unmapped only once.
    EXPECT_EQ(a.unmap(block.data(), 4096, 5, d2), BAD_VALUE);  // wrong device address
    EXPECT_EQ(a.unmap(block.data(), 4096, 5, d1), NO_ERROR);
    EXPECT_EQ(a.unmap(block.data(), 4096, 5, d1), BAD_VALUE);  // twice
    EXPECT_EQ(a.unmap(block.data() + 4096, 4096, 5, d2), NO_ERROR);
    // The allocator is shared by the process, so the count is compared with its value at the start
    // rather than with zero.
    EXPECT_EQ(a.mappedCount(), before);
}

}  // namespace
