// The image-path library: geometry of every rotation code, every source format, conversion,
// cropping and scaling, refusals, and the loop-memory registration record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sorrel/sorrel.h>

namespace {

// Where the destination pixel (dx, dy) comes from, for a w x h source: turn `code & 3` quarter
// turns clockwise, then mirror left-right when bit 2 is set.
void sourceOf(uint32_t code, int w, int h, int dx, int dy, int* sx, int* sy) {
    // Works backwards from a destination pixel. Bit 2 first undoes the left-right mirror in
    // destination space, then the quarter turns are undone. For code 5 on a 3 × 2 source,
    // destination (0, 0) becomes dx 1, giving source (0, 0), pixel a.
    const int turns = code & 3;
    // After an odd number of quarter turns the destination is h wide, so the mirror must reflect
    // across h.
    const int rw = turns & 1 ? h : w;  // width after the turns
    if (code & 4) dx = rw - 1 - dx;
    switch (turns) {
        case 0: *sx = dx; *sy = dy; break;
        // For example, code 1 on a 3 × 2 source maps destination (0, 0) to source (0, 1), pixel d,
        // the first entry of expected[1].
        case 1: *sx = dy; *sy = h - 1 - dx; break;
        case 2: *sx = w - 1 - dx; *sy = h - 1 - dy; break;
        case 3: *sx = w - 1 - dy; *sy = dx; break;
    }
}

// Destination memory registered as loop memory, with a sentinel fill.
class SorrelTest : public testing::Test {
protected:
    // Any destination word still holding this value was never written.
    static constexpr uint32_t kSentinel = 0xA5A5A5A5u;
    void SetUp() override {
        dst.assign(256, kSentinel);
        // The registered size is 1024 bytes, the 256 words of dst. The 16 × 16 figures match the
        // 16-pixel destination pitch used by request().
        SorrelLoopMemRequest q{1, reinterpret_cast<uintptr_t>(dst.data()), 1024, 4, 16, 16, 0, 0, 16, 16, 0};
        ASSERT_EQ(Sorrel_RegisterLoopMemory(1, &q, &record), 0);
    }
    // Unregistering must succeed, so a test cannot leave its record in use.
    void TearDown() override { EXPECT_EQ(Sorrel_UnRegisterLoopMemory(1, &record), 0); }

    SorrelBitBltRequest request(const void* src, uint32_t srcFmt, uint32_t w, uint32_t h, uint32_t pitch,
                                uint32_t dstFmt, uint32_t code) const {
        SorrelBitBltRequest r{};
        r.src_w = w;
        r.src_h = h;
        r.src_pitch = pitch;
        // The buffer height equals the image height, so the source has no rows to spare. Tests
        // that crop raise it.
        r.src_buf_h = h;
        r.src_addr = reinterpret_cast<uintptr_t>(src);
        r.src_fmt = srcFmt;
        // Odd codes include a quarter turn, so the destination width and height swap, e.g. 3 × 2
        // becomes 2 × 3.
        r.dst_w = code & 1 ? h : w;
        r.dst_h = code & 1 ? w : h;
        r.dst_addr = reinterpret_cast<uintptr_t>(dst.data());
        r.dst_fmt = dstFmt;
        // The destination pitch is 16 pixels, so destination row y starts at dst[y × 16].
        r.dst_pitch = 16;
        r.rotate = code;
        return r;
    }

    std::vector<uint32_t> dst;
    SorrelLoopMemRecord record{};
};

TEST_F(SorrelTest, EachRotationCodePlacesPixelsAsDocumented) {
    // a b c / d e f, as BGRA words.
    const uint32_t a = 0xFF0000A0, b = 0xFF0000B0, c = 0xFF0000C0, d = 0xFF0000D0, e = 0xFF0000E0, f = 0xFF0000F0;
    const uint32_t src[6] = {a, b, c, d, e, f};
    const std::vector<std::vector<uint32_t>> expected = {
        {a, b, c, d, e, f},  // 0: as is
        {d, a, e, b, f, c},  // 1: 90° clockwise, 2 x 3
        {f, e, d, c, b, a},  // 2: 180°
        {c, f, b, e, a, d},  // 3: 270°
        {c, b, a, f, e, d},  // 4: mirrored
        {a, d, b, e, c, f},  // 5: 90° then mirrored (a vertical flip, then the turn)
        {d, e, f, a, b, c},  // 6: vertical flip
        {f, c, e, b, d, a},  // 7: 270° then mirrored (a horizontal flip, then the turn)
    };
    for (uint32_t code = 0; code < 8; ++code) {
        // The sentinel is refilled for each code, so writes from the previous code cannot pass for
        // this one.
        std::fill(dst.begin(), dst.end(), kSentinel);
        SorrelBitBltRequest r = request(src, SORREL_FMT_BGRA8888, 3, 2, 3, SORREL_FMT_BGRA8888, code);
        ASSERT_EQ(Sorrel_BitBlt(&r), 0) << code;
        const int w = static_cast<int>(r.dst_w);
        for (int i = 0; i < 6; ++i) {
            // Destination pixel i sits at row i / w and column i % w of the 16-wide buffer.
            EXPECT_EQ(dst[(i / w) * 16 + i % w], expected[code][i]) << "code " << code << " pixel " << i;
        }
        // dst[w] is the first word past row 0's width, which must stay unwritten.
        EXPECT_EQ(dst[w], kSentinel) << "the row beyond the destination width is left alone";
    }
}

struct FormatCase {
    const char* name;
    uint32_t srcFmt;
    uint32_t dstFmt;
};

class SorrelFormatTest : public SorrelTest, public testing::WithParamInterface<std::tuple<FormatCase, uint32_t>> {};

// Packed RGB sources: every pixel distinct, compared exactly after conversion.
// YUV sources: distinct luma per pixel and one chroma pair per 2 x 2 block; the YUYV output keeps
// both exactly.
TEST_P(SorrelFormatTest, CopiesPixelByPixelWithRotation) {
    const FormatCase& fc = std::get<0>(GetParam());
    const uint32_t code = std::get<1>(GetParam());
    // A square 4 × 4 source keeps the destination 4 × 4 for every code. Rotations and mirrors of
    // it also map each aligned 2 × 2 chroma block onto another.
    const int w = 4, h = 4;
    std::vector<uint8_t> src;
    uint32_t pitch = w;
    if (fc.srcFmt == SORREL_FMT_I420 || fc.srcFmt == SORREL_FMT_YV12) {
        pitch = fc.srcFmt == SORREL_FMT_YV12 ? 16 : 4;  // YV12: stride 16, chroma stride ALIGN(8, 16) = 16
        // I420 chroma rows are packed 2 bytes wide. YV12 uses the 16-byte stride noted above.
        const size_t cstride = fc.srcFmt == SORREL_FMT_YV12 ? 16 : 2;
        // The buffer holds the luma plane followed by two chroma planes of 2 rows each.
        src.assign(pitch * h + 2 * cstride * 2, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) src[y * pitch + x] = static_cast<uint8_t>(20 + 10 * (y * w + x));
        uint8_t* p1 = src.data() + pitch * h;
        uint8_t* p2 = p1 + cstride * 2;
        // I420 stores U before V; YV12 stores V before U.
        uint8_t* u = fc.srcFmt == SORREL_FMT_I420 ? p1 : p2;
        uint8_t* v = fc.srcFmt == SORREL_FMT_I420 ? p2 : p1;
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 2; ++bx) {
                // U takes 60, 100, 140, 180 and V takes 200, 170, 140, 110 over the four blocks.
                u[by * cstride + bx] = static_cast<uint8_t>(60 + 40 * (by * 2 + bx));
                v[by * cstride + bx] = static_cast<uint8_t>(200 - 30 * (by * 2 + bx));
            }
    } else {
        const int bpp = fc.srcFmt == SORREL_FMT_RGB565 ? 2 : 4;
        src.assign(static_cast<size_t>(pitch) * h * bpp, 0);
        // 7 is odd, so i × 7 + 3 differs for every byte index below 256, and every byte is
        // distinct.
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 3);
        // Every fourth byte is set to 0xFF, so each 4-byte pixel is opaque.
        if (bpp == 4)
            for (size_t i = 3; i < src.size(); i += 4) src[i] = 0xFF;
    }
    SorrelBitBltRequest r = request(src.data(), fc.srcFmt, w, h, pitch, fc.dstFmt, code);
    ASSERT_EQ(Sorrel_BitBlt(&r), 0);
    const uint8_t* out = reinterpret_cast<const uint8_t*>(dst.data());
    for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx) {
            int sx, sy;
            sourceOf(code, w, h, dx, dy, &sx, &sy);
            const std::string at = "dst (" + std::to_string(dx) + "," + std::to_string(dy) + ")";
            switch (fc.srcFmt) {
                case SORREL_FMT_BGRA8888:
                    // A destination row is 16 pixels × 4 bytes = 64 bytes.
                    EXPECT_EQ(0, memcmp(out + dy * 64 + dx * 4, &src[(sy * pitch + sx) * 4], 4)) << at;
                    break;
                case SORREL_FMT_RGBA8888: {
                    const uint8_t* s = &src[(sy * pitch + sx) * 4];
                    const uint8_t* d = out + dy * 64 + dx * 4;
                    // RGBA to BGRA swaps bytes 0 and 2 and keeps G and A in place.
                    EXPECT_EQ(d[0], s[2]) << at;
                    EXPECT_EQ(d[1], s[1]) << at;
                    EXPECT_EQ(d[2], s[0]) << at;
                    EXPECT_EQ(d[3], s[3]) << at;
                    break;
                }
                case SORREL_FMT_RGB565:
                    // RGB565 destination rows are 16 × 2 = 32 bytes, and pixels are copied
                    // unchanged.
                    EXPECT_EQ(0, memcmp(out + dy * 32 + dx * 2, &src[(sy * pitch + sx) * 2], 2)) << at;
                    break;
                default: {  // YUV to YUYV
                    const size_t cstride = fc.srcFmt == SORREL_FMT_YV12 ? 16 : 2;
                    const uint8_t* p1 = src.data() + pitch * h;
                    const uint8_t* u = fc.srcFmt == SORREL_FMT_I420 ? p1 : p1 + cstride * 2;
                    const uint8_t* v = fc.srcFmt == SORREL_FMT_I420 ? p1 + cstride * 2 : p1;
                    // YUYV packs a pixel pair into 4 bytes, Y0 U Y1 V. dx & ~1 finds the pair's
                    // start, and dx & 1 picks byte 0 or 2 for luma.
                    const uint8_t* d = out + dy * 32 + (dx & ~1) * 2;
                    EXPECT_EQ(d[(dx & 1) * 2], src[sy * pitch + sx]) << at << " luma";
                    // Rotations map 2 × 2 blocks onto 2 × 2 blocks, so both pixels of a pair come
                    // from one source block. That block's U and V must appear exactly.
                    EXPECT_EQ(d[1], u[(sy / 2) * cstride + sx / 2]) << at << " U";
                    EXPECT_EQ(d[3], v[(sy / 2) * cstride + sx / 2]) << at << " V";
                }
            }
        }
    }
}

// Five format cases times codes 0 to 7 give 40 instances.
INSTANTIATE_TEST_SUITE_P(SourcesAndRotations, SorrelFormatTest,
    testing::Combine(testing::Values(FormatCase{"RGBA", SORREL_FMT_RGBA8888, SORREL_FMT_BGRA8888},
                                     FormatCase{"BGRA", SORREL_FMT_BGRA8888, SORREL_FMT_BGRA8888},
                                     FormatCase{"RGB565", SORREL_FMT_RGB565, SORREL_FMT_RGB565},
                                     FormatCase{"I420", SORREL_FMT_I420, SORREL_FMT_YUYV},
                                     FormatCase{"YV12", SORREL_FMT_YV12, SORREL_FMT_YUYV}),
                     testing::Range(0u, 8u)),
    [](const testing::TestParamInfo<std::tuple<FormatCase, uint32_t>>& i) {
        // The name reads like YV12_rot5.
        return std::string(std::get<0>(i.param).name) + "_rot" + std::to_string(std::get<1>(i.param));
    });

TEST_F(SorrelTest, ConvertsBetweenRgbAndYuv) {
    // A flat I420 red (Y 81, U 90, V 240) to BGRA, and BGRA red to RGB565.
    std::vector<uint8_t> i420(4 * 2 + 2 * 2, 0);
    std::fill(i420.begin(), i420.begin() + 8, 81);
    i420[8] = i420[9] = 90;
    i420[10] = i420[11] = 240;
    SorrelBitBltRequest r = request(i420.data(), SORREL_FMT_I420, 4, 2, 4, SORREL_FMT_BGRA8888, 0);
    ASSERT_EQ(Sorrel_BitBlt(&r), 0);
    // These are the first and last pixels of rows 0 and 1; row 1 starts at dst[16].
    for (int i : {0, 3, 16, 19}) {
        const uint32_t p = dst[i];
        EXPECT_GE((p >> 16) & 0xFF, 250u) << i;
        EXPECT_LE((p >> 8) & 0xFF, 5u) << i;
        EXPECT_LE(p & 0xFF, 5u) << i;
    }
    const uint32_t red = 0xFFFF0000u;
    r = request(&red, SORREL_FMT_BGRA8888, 1, 1, 1, SORREL_FMT_RGB565, 0);
    ASSERT_EQ(Sorrel_BitBlt(&r), 0);
    // Full red in RGB565 sets only the top 5 bits, giving 0xF800.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(dst.data())[0], 0xF800);
}

TEST_F(SorrelTest, CropsThenScalesWithNearestSamples) {
    // 4 x 4 source, crop (1, 1, 2 x 2), scaled to 4 x 4: each source pixel becomes a 2 x 2 block.
    uint32_t src[16];
    for (uint32_t i = 0; i < 16; ++i) src[i] = 0xFF000000u | i;
    // The 2 × 2 crop keeps the 4-pixel pitch of the full source. The destination size is then
    // raised to 4 × 4, a 2× scale.
    SorrelBitBltRequest r = request(src, SORREL_FMT_BGRA8888, 2, 2, 4, SORREL_FMT_BGRA8888, 0);
    r.src_x = 1;
    r.src_y = 1;
    // The crop uses rows 1 and 2, so the buffer height must be the full 4 rows.
    r.src_buf_h = 4;
    r.dst_w = 4;
    r.dst_h = 4;
    ASSERT_EQ(Sorrel_BitBlt(&r), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst[y * 16 + x], src[(1 + y / 2) * 4 + 1 + x / 2]) << x << "," << y;
}

struct BadRequest {
    const char* name;
    void (*edit)(SorrelBitBltRequest&, std::vector<uint32_t>& dst);
    int expected;
};

class SorrelRefusalTest : public SorrelTest, public testing::WithParamInterface<BadRequest> {};

// Each case must fail with the given negative errno and leave every destination word at the
// sentinel.
TEST_P(SorrelRefusalTest, RefusesAndWritesNothing) {
    static const uint32_t src[16] = {};
    SorrelBitBltRequest r = request(src, SORREL_FMT_BGRA8888, 4, 4, 4, SORREL_FMT_BGRA8888, 0);
    GetParam().edit(r, dst);
    EXPECT_EQ(Sorrel_BitBlt(&r), GetParam().expected);
    for (uint32_t word : dst) ASSERT_EQ(word, kSentinel);
}

INSTANTIATE_TEST_SUITE_P(Requests, SorrelRefusalTest, testing::Values(
    BadRequest{"NullSource", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.src_addr = 0; }, -EFAULT},
    BadRequest{"UnregisteredDestination", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) {
        // The array is static so its address stays valid, and it never appears in a registration.
        static uint32_t stray[64];
        r.dst_addr = reinterpret_cast<uintptr_t>(stray);
    }, -EFAULT},
    BadRequest{"DestinationOverflowsItsBlock", [](SorrelBitBltRequest& r, std::vector<uint32_t>& d) {
        r.dst_addr = reinterpret_cast<uintptr_t>(d.data() + 13 * 16);  // 3 rows left, 4 needed
    }, -ENOSPC},
    BadRequest{"SourceBeyondPitch", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.src_x = 1; }, -EINVAL},
    BadRequest{"SourceBeyondBufferHeight", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.src_y = 2; }, -EINVAL},
    BadRequest{"DestinationWiderThanPitch", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.dst_pitch = 3; }, -EINVAL},
    BadRequest{"UnknownSourceFormat", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.src_fmt = 12; }, -EINVAL},
    BadRequest{"UnknownDestinationFormat", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.dst_fmt = 8; }, -EINVAL},
    BadRequest{"RotationEight", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.rotate = 8; }, -EINVAL},
    BadRequest{"ZeroWidth", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) { r.dst_w = 0; }, -EINVAL},
    BadRequest{"HugeImage", [](SorrelBitBltRequest& r, std::vector<uint32_t>&) {
        // 100000 × 100000 is 10^10 pixels, more than a 32-bit count can hold.
        r.src_w = r.src_pitch = r.src_h = r.src_buf_h = 100000;
    }, -EINVAL}),
    [](const testing::TestParamInfo<BadRequest>& i) { return std::string(i.param.name); });

TEST(SorrelRegistrationTest, FillsChecksAndReleasesTheRecord) {
    // The registration count is global, so it is compared with its starting value rather than with
    // zero.
    const size_t before = sorrel::registeredCount();
    std::vector<uint8_t> mem(4 * 4 * 4);
    // 64 bytes is exactly 4 × 4 pixels × 4 bytes. The size of 63 below is one byte short.
    SorrelLoopMemRequest q{1, reinterpret_cast<uintptr_t>(mem.data()), 64, 4, 4, 4, 0, 0, 4, 4, 0};
    SorrelLoopMemRecord rec{}, other{};
    // The first argument must be 1; 2 is refused.
    EXPECT_EQ(Sorrel_RegisterLoopMemory(2, &q, &rec), -EINVAL);
    EXPECT_EQ(Sorrel_RegisterLoopMemory(1, nullptr, &rec), -EFAULT);
    SorrelLoopMemRequest small = q;
    small.size = 63;  // less than 4 x 4 x 4
    EXPECT_EQ(Sorrel_RegisterLoopMemory(1, &small, &rec), -EINVAL);
    SorrelLoopMemRequest badRect = q;
    // A rectangle 5 wide does not fit the 4-wide area.
    badRect.rect_w = 5;
    EXPECT_EQ(Sorrel_RegisterLoopMemory(1, &badRect, &rec), -EINVAL);

    ASSERT_EQ(Sorrel_RegisterLoopMemory(1, &q, &rec), 0);
    // A successful registration fills the record with a non-zero mva and echoes the address and
    // size.
    EXPECT_NE(rec.mva, 0u);
    EXPECT_EQ(rec.addr, q.addr);
    EXPECT_EQ(rec.size, 64u);
    EXPECT_EQ(sorrel::registeredCount(), before + 1);
    EXPECT_EQ(Sorrel_RegisterLoopMemory(1, &q, &rec), -EBUSY);    // the record is in use
    EXPECT_EQ(Sorrel_RegisterLoopMemory(1, &q, &other), -EBUSY);  // the memory is in use

    SorrelLoopMemRecord forged = rec;
    // A record whose handle has been changed is refused and frees nothing.
    forged.handle += 1;
    EXPECT_EQ(Sorrel_UnRegisterLoopMemory(1, &forged), -EINVAL);
    EXPECT_EQ(Sorrel_UnRegisterLoopMemory(1, &rec), 0);
    // A second unregister and an all-zero record are both refused, so the count returns to its
    // starting value exactly once.
    EXPECT_EQ(Sorrel_UnRegisterLoopMemory(1, &rec), -EINVAL);
    SorrelLoopMemRecord zero{};
    EXPECT_EQ(Sorrel_UnRegisterLoopMemory(1, &zero), -EINVAL);
    EXPECT_EQ(sorrel::registeredCount(), before);
}

}  // namespace
