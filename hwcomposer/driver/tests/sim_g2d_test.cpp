// The simulated 2D engine device: every refused command with its errno, a command that draws,
// and the request log that stays bounded however many requests come.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <ui/GraphicBufferAllocator.h>
#include <zelfb/Device.h>
#include <zelfb/SimDriver.h>
#include <zelg2d/zelg2d.h>

using android::GraphicBufferAllocator;
using namespace zelfb;

namespace {

// A mapped 4 x 4 BGRA destination and a mapped 2 x 2 opaque-red RGBA source.
class SimG2dTest : public testing::Test {
protected:
    void SetUp() override {
        // reset() with no config puts the 2D engine's stats and the request log back at zero
        // before every test. The refusal test's commands == 0 depends on that.
        SimDriver::instance().reset();
        fd = openDevice(ZELG2D_DEV, O_RDWR);
        ASSERT_GT(fd, 0);
        // The destination starts as a non-zero pattern, so both clearing and untouched pixels can
        // be told apart.
        dst.assign(16, 0x12345678u);
        src.assign(4, 0xFF0000FFu);  // bytes FF 00 00 FF: R, G, B, A
        // map assigns a device address for the memory; commands refer to the buffer only by that
        // address. The byte sizes are 4 × 4 × 4 = 64 and 2 × 2 × 4 = 16. TearDown unmaps with the
        // same arguments.
        ASSERT_EQ(0, GraphicBufferAllocator::get().map(dst.data(), 4, 4, 64, 5, &dstDevice));
        ASSERT_EQ(0, GraphicBufferAllocator::get().map(src.data(), 2, 2, 16, 1, &srcDevice));
    }
    void TearDown() override {
        GraphicBufferAllocator::get().unmap(dst.data(), 64, 5, dstDevice);
        GraphicBufferAllocator::get().unmap(src.data(), 16, 1, srcDevice);
        closeDevice(fd);
    }

    // One opaque layer drawing the source at (1, 1) over a cleared destination.
    g2d_command_t command() const {
        g2d_command_t c;
        // Zeroing leaves every other layer disabled and every unset field 0.
        memset(&c, 0, sizeof(c));
        c.mode = G2D_MODE_BLEND;
        c.dst_addr = dstDevice;
        c.dst_width = c.dst_height = c.dst_pitch = 4;
        c.dst_format = G2D_FMT_BGRA8888_PREMULT;
        g2d_layer_t& l = c.layers[0];
        l.src_addr = srcDevice;
        // The 2 × 2 source lands on (1, 1) to (2, 2), inside the 4 × 4 destination.
        l.dst_x = l.dst_y = 1;
        l.width = l.height = l.pitch = 2;
        l.src_format = G2D_FMT_RGBA8888;
        // 255 is the largest accepted plane alpha; the refusal list shows 256 is refused.
        l.plane_alpha = 255;
        l.enable = 1;
        return c;
    }

    int fd = -1;
    std::vector<uint32_t> dst, src;
    uintptr_t dstDevice = 0, srcDevice = 0;
};

TEST_F(SimG2dTest, CommandBlendsItsLayerIntoACleanedDestination) {
    g2d_command_t c = command();
    ASSERT_EQ(0, ioctlDevice(fd, ZELG2D_PROCESS, &c));
    // BGRA bytes 00 00 FF FF read as a little-endian word give 0xFFFF0000.
    const uint32_t R = 0xFFFF0000u;  // BGRA bytes read as a word
    // With clear at 0, every pixel outside the layer came out 0, replacing 0x12345678.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, R, R, 0, 0, R, R, 0, 0, 0, 0, 0}), dst);
    // A following command draws over it: the cleared area stays, the new layer is added.
    c.clear = 1;
    c.layers[0].dst_x = 0;
    c.layers[0].dst_y = 0;
    c.layers[0].rotation = G2D_ROT_MIRROR_X;  // runs left from x = 1
    // The net position is (1, 0). Mirrored in x, the layer covers columns 0 and 1 of rows 0 and 1.
    // Row 1, column 2 keeps red from the first command, since clear is 1.
    c.layers[0].dst_x = 1;
    ASSERT_EQ(0, ioctlDevice(fd, ZELG2D_PROCESS, &c));
    EXPECT_EQ((std::vector<uint32_t>{R, R, 0, 0, R, R, R, 0, 0, R, R, 0, 0, 0, 0, 0}), dst);
    EXPECT_EQ(2, SimDriver::instance().g2dStats().commands);
    EXPECT_EQ(1, SimDriver::instance().requests().back().intValue);
}

struct Refusal {
    const char* name;
    // The function changes one field of the valid command() to make it invalid.
    std::function<void(g2d_command_t&)> spoil;
    int error;
};

// gtest prints a parameter with this in failure messages, showing its name instead of raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class SimG2dRefusalTest : public SimG2dTest, public testing::WithParamInterface<Refusal> {};

// Besides errno and the log, a refusal must leave the destination untouched and must not count as
// a processed command.
TEST_P(SimG2dRefusalTest, RefusesWithErrnoAndLeavesTheDestination) {
    g2d_command_t c = command();
    GetParam().spoil(c);
    const std::vector<uint32_t> before = dst;
    errno = 0;
    EXPECT_EQ(-1, ioctlDevice(fd, ZELG2D_PROCESS, &c));
    EXPECT_EQ(GetParam().error, errno);
    EXPECT_EQ(before, dst);
    EXPECT_EQ(GetParam().error, SimDriver::instance().requests().back().result);
    EXPECT_EQ(0, SimDriver::instance().g2dStats().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SimG2dRefusalTest,
    testing::Values(
        Refusal{"mode", [](g2d_command_t& c) { c.mode = 1; }, EINVAL},
        Refusal{"flags", [](g2d_command_t& c) { c.flags = 0x8; }, EINVAL},
        Refusal{"linear_without_matrix_flag", [](g2d_command_t& c) { c.rotation = G2D_ROT_LINEAR; }, EINVAL},
        Refusal{"command_rotation", [](g2d_command_t& c) { c.rotation = 0x20000; }, EINVAL},
        Refusal{"no_layer", [](g2d_command_t& c) { c.layers[0].enable = 0; }, EINVAL},
        Refusal{"enable_value", [](g2d_command_t& c) { c.layers[1].enable = 2; }, EINVAL},
        Refusal{"source_format", [](g2d_command_t& c) { c.layers[0].src_format = 0x99; }, EINVAL},
        Refusal{"destination_format", [](g2d_command_t& c) { c.dst_format = G2D_FMT_RGB565; }, EINVAL},
        Refusal{"zero_width", [](g2d_command_t& c) { c.layers[0].width = 0; }, EINVAL},
        Refusal{"pitch_below_width", [](g2d_command_t& c) { c.layers[0].pitch = 1; }, EINVAL},
        Refusal{"huge_side", [](g2d_command_t& c) { c.layers[0].height = 1u << 30; }, EINVAL},
        Refusal{"plane_alpha", [](g2d_command_t& c) { c.layers[0].plane_alpha = 256; }, EINVAL},
        Refusal{"layer_rotation", [](g2d_command_t& c) { c.layers[0].rotation = 0x80000; }, EINVAL},
        Refusal{"outside_destination", [](g2d_command_t& c) { c.layers[0].dst_x = 3; }, EINVAL},
        Refusal{"mirrored_outside", [](g2d_command_t& c) {
                    // Like the x mirror in the drawing test running left from dst_x, a y mirror at
                    // row 0 runs above the top edge.
                    c.layers[0].rotation = G2D_ROT_MIRROR_Y;
                    c.layers[0].dst_y = 0;
                }, EINVAL},
        Refusal{"destination_wider_than_pitch", [](g2d_command_t& c) { c.dst_offset_x = 1; }, EINVAL},
        Refusal{"unaligned_row", [](g2d_command_t& c) {
                    // At 2 bytes per RGB565 pixel, a pitch of 3 gives 6-byte rows.
                    c.layers[0].src_format = G2D_FMT_RGB565;
                    c.layers[0].pitch = 3;
                }, EINVAL},
        Refusal{"source_past_mapping", [](g2d_command_t& c) { c.layers[0].src_addr += 4; }, EFAULT},
        Refusal{"source_unmapped", [](g2d_command_t& c) { c.layers[0].src_addr = 0x10; }, EFAULT},
        Refusal{"destination_past_mapping", [](g2d_command_t& c) { c.dst_height = 5; }, EFAULT},
        Refusal{"destination_unmapped", [](g2d_command_t& c) { c.dst_addr = 0x1000; }, EFAULT}),
    [](const testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST_F(SimG2dTest, UnknownRequestAndNullArgumentAreRefused) {
    errno = 0;
    // A framebuffer request sent to the 2D device is refused with ENOTTY.
    EXPECT_EQ(-1, ioctlDevice(fd, ZELFB_TRIG_OVERLAY_OUT, 0));
    EXPECT_EQ(ENOTTY, errno);
    EXPECT_EQ(-1, ioctlDevice(fd, ZELG2D_PROCESS, 0));
    EXPECT_EQ(EFAULT, errno);
}

TEST_F(SimG2dTest, RequestLogStaysBoundedWhileCountsCoverEveryRequest) {
    // The cap is a static value, so the loop can exceed it by exactly 100.
    const size_t limit = SimDriver::loggedRequestLimit();
    g2d_command_t c = command();
    for (size_t i = 0; i < limit + 100; i++) ASSERT_EQ(0, ioctlDevice(fd, ZELG2D_PROCESS, &c));
    // The log keeps only up to the cap, while the per-code counter covers all limit + 100
    // requests.
    EXPECT_EQ(limit, SimDriver::instance().requests().size());
    EXPECT_EQ(limit + 100, SimDriver::instance().countRequests(ZELG2D_PROCESS));
    // Clearing resets both the log and the counters.
    SimDriver::instance().clearRequests();
    EXPECT_EQ(0u, SimDriver::instance().countRequests(ZELG2D_PROCESS));
    EXPECT_TRUE(SimDriver::instance().requests().empty());
}

}  // namespace
