// The overlay manager's pipeline against the simulated display driver: node assignment, group
// rotation, the GL switch, the clear marker and the removal of nodes whose layers went away.
#include "OverlayManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cutils/properties.h>
#include <quill/quill_log.h>
#include <zelfb/SimDriver.h>

#include "ComposerTestSupport.h"

using android::Rect;
using android::sp;
using hwctest::LayerFactory;
using hwctest::LayerList;
using ZelOverlay::Manager;
using zelfb::SimDriver;

namespace {

constexpr uint32_t kRed = 0xFF0000FF;    // bytes R, G, B, A
constexpr uint32_t kGreen = 0xFF00FF00;

class CountingListener : public android::DisplayBufferQueue::ConsumerListener {
public:
    void onBuffersStarved() override { calls++; }
    std::atomic<int> calls{0};
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        property_reset();
        property_set("debug.sf.hwclog", "4");  // the manager's verbose lines are checked below
        quill::clear();
    }

    std::unique_ptr<Manager> makeManager(int overlays) {
        zelfb::SimConfig config;
        config.xres = 160;
        config.yres = 120;
        config.overlayCount = overlays;
        SimDriver::instance().reset(config);
        return std::make_unique<Manager>();
    }

    // What the device does for one frame before the trigger: setup, every media layer offered to
    // the manager, then the GL status. Returns how many layers stayed on OpenGL.
    int prepareFrame(Manager& m, LayerList& list) {
        m.setup(list.get());
        int gl = 0;
        for (uint32_t i = 0; i < list.get()->numHwLayers; i++) {
            hwc_layer_t& l = list.layer(i);
            l.compositionType = HWC_FRAMEBUFFER;
            l.hints = 0;
            memset(l.composerName, 0, sizeof(l.composerName));
            if (l.layerType == HWC_LAYER_TYPE_MEDIA || l.layerType == HWC_LAYER_TYPE_CAMERA) m.prepare(&l);
            if (l.compositionType == HWC_FRAMEBUFFER) gl++;
        }
        m.setGLStatus(gl > 0);
        return gl;
    }

    // FBLAYER_ENABLE values and SET_VIDEO_LAYERS posts since the last clearRequests().
    static std::vector<int> fbLayerEnables() {
        std::vector<int> values;
        for (auto& r : SimDriver::instance().requests())
            if (r.code == ZELFB_FBLAYER_ENABLE) values.push_back(r.intValue);
        return values;
    }
    static std::vector<zelfb::SimRequest> videoLayerPosts() {
        std::vector<zelfb::SimRequest> posts;
        for (auto& r : SimDriver::instance().requests())
            if (r.code == ZELFB_SET_VIDEO_LAYERS) posts.push_back(r);
        return posts;
    }

    LayerFactory factory;
};

TEST_F(ManagerTest, StereoLayerTakesBothOverlaysAndTheNextMediaLayerStaysOnGL) {
    auto m = makeManager(2);
    LayerList list(3);
    list.get()->s3dState = 1;
    list.get()->s3dOrientation = 0;
    factory.media(list.layer(0), 11, factory.solidRgba(32, 32, kRed), Rect(0, 0, 80, 60));
    factory.media(list.layer(1), 12, factory.solidRgba(32, 32, kGreen), Rect(80, 60, 160, 120),
                  HWC_LAYER_TYPE_CAMERA);

    EXPECT_EQ(2, prepareFrame(*m, list));  // layer 2 (kind 0) and the second media layer

    EXPECT_EQ(HWC_OVERLAY, list.layer(0).compositionType);
    EXPECT_EQ(HWC_HINT_CLEAR_FB, list.layer(0).hints);
    EXPECT_STREQ("OVL1", list.layer(0).composerName);
    EXPECT_EQ(HWC_FRAMEBUFFER, list.layer(1).compositionType);
    EXPECT_EQ(1u, quill::count("): Skip"));
    EXPECT_EQ(1, m->getSortedNodesCount());

    // The stereo frame posts the node's two halves in records 0 and 1.
    m->trigger(false);
    SimDriver::instance().clearRequests();
    ASSERT_EQ(1, m->flip());
    auto posts = videoLayerPosts();
    ASSERT_EQ(1u, posts.size());
    ASSERT_EQ(2u, posts[0].layers.size());
    EXPECT_EQ(1u, posts[0].layers[0].layer_enable);
    EXPECT_EQ(1u, posts[0].layers[1].layer_enable);
    EXPECT_EQ(ZELFB_PHY_ADDR_RIGHT, posts[0].layers[1].src_phy_addr);
}

TEST_F(ManagerTest, IdentityBeyondTheOverlayCountGetsNoNode) {
    auto m = makeManager(2);
    LayerList list(3);
    for (uint32_t i = 0; i < 3; i++)
        factory.media(list.layer(i), 100 + i, factory.solidRgba(16, 16, kRed), Rect(i * 40, 0, i * 40 + 40, 40));

    EXPECT_EQ(1, prepareFrame(*m, list));

    EXPECT_EQ(HWC_OVERLAY, list.layer(0).compositionType);
    EXPECT_EQ(HWC_OVERLAY, list.layer(1).compositionType);
    EXPECT_EQ(HWC_FRAMEBUFFER, list.layer(2).compositionType);
    EXPECT_EQ(1u, quill::count("cannot get avaliable node"));
    Manager::State s = m->state();
    EXPECT_EQ((std::vector<uint32_t>{100, 101}), s.nodes);
    EXPECT_EQ(100u, s.tvOutIdentity);  // the first node made also feeds TV-out
}

TEST_F(ManagerTest, SkippedAndEmptyLayersStayOnGL) {
    auto m = makeManager(4);
    LayerList list(2);
    factory.media(list.layer(0), 1, factory.solidRgba(16, 16, kRed), Rect(0, 0, 16, 16));
    list.layer(0).flags = HWC_SKIP_LAYER;
    factory.media(list.layer(1), 2, factory.solidRgba(16, 16, kRed), Rect(0, 0, 16, 16));
    list.layer(1).graphicBuffer = nullptr;

    EXPECT_EQ(2, prepareFrame(*m, list));
    EXPECT_TRUE(m->state().nodes.empty());
    EXPECT_EQ(1u, quill::count("bypass since buffer is null"));
}

TEST_F(ManagerTest, FourthFrameWaitsForAFlipToFreeAGroup) {
    auto m = makeManager(2);
    sp<CountingListener> listener = new CountingListener();
    m->setConsumerListener(listener);

    LayerList list(1);
    auto buffer = factory.solidRgba(16, 16, kRed);
    for (int frame = 0; frame < 3; frame++) {
        // A moving layer: every frame is new and copied.
        factory.media(list.layer(0), 7, buffer, Rect(frame * 10, 0, frame * 10 + 40, 40));
        prepareFrame(*m, list);
        m->trigger(false);
    }
    Manager::State s = m->state();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), s.queued);

    std::atomic<bool> prepared{false};
    factory.media(list.layer(0), 7, buffer, Rect(50, 0, 90, 40));
    std::thread compositor([&] {
        prepareFrame(*m, list);
        prepared = true;
    });
    // The prepare starves: it wakes the consumer through the listener and waits in 16 ms steps.
    ASSERT_TRUE(hwctest::waitUntil([&] { return quill::count("wake up to find available group (TIME OUT)") >= 2; }));
    EXPECT_FALSE(prepared.load());
    EXPECT_GE(listener->calls.load(), 2);

    EXPECT_EQ(1, m->flip());  // group 0 goes on screen; still nothing free
    EXPECT_EQ(1, m->flip());  // group 0 is released, group 1 goes on screen
    compositor.join();
    EXPECT_TRUE(prepared.load());
    EXPECT_EQ(HWC_OVERLAY, list.layer(0).compositionType);
    s = m->state();
    EXPECT_EQ(0, s.drawingGroup);
    EXPECT_EQ(1, s.flippedGroup);
    EXPECT_EQ((std::vector<int>{2}), s.queued);
}

TEST_F(ManagerTest, UnchangedFrameQueuesAnEmptyGroupThatCarriesOnlyTheGLSwitch) {
    auto m = makeManager(2);
    LayerList list(2);  // the media layer and an OpenGL layer that comes and goes
    factory.media(list.layer(0), 5, factory.solidRgba(16, 16, kRed), Rect(0, 0, 40, 40));
    list.get()->numHwLayers = 1;
    prepareFrame(*m, list);  // no GL layer: switch 0 (the framebuffer layer was on)
    m->trigger(false);
    SimDriver::instance().clearRequests();
    ASSERT_EQ(1, m->flip());
    EXPECT_EQ((std::vector<int>{0}), fbLayerEnables());

    // Same buffer and frame: nothing to copy, every node linked -> the group is emptied but queued.
    list.get()->numHwLayers = 2;
    prepareFrame(*m, list);  // a GL layer is back: switch 1
    m->trigger(false);
    Manager::State s = m->state();
    ASSERT_EQ(1u, s.queued.size());
    EXPECT_TRUE(s.groups[s.queued[0]].empty());
    SimDriver::instance().clearRequests();
    EXPECT_EQ(1, m->flip());
    EXPECT_EQ((std::vector<int>{1}), fbLayerEnables());
    EXPECT_TRUE(videoLayerPosts().empty());

    // Again unchanged, GL status unchanged: switch 2, the flip posts nothing.
    prepareFrame(*m, list);
    m->trigger(false);
    SimDriver::instance().clearRequests();
    EXPECT_EQ(0, m->flip());
    EXPECT_TRUE(SimDriver::instance().requests().empty());
}

TEST_F(ManagerTest, ClearMarkerDeletesTheNodeZeroesTheOverlaysAndReenablesGL) {
    auto m = makeManager(2);
    LayerList list(1);
    factory.media(list.layer(0), 9, factory.solidRgba(16, 16, kGreen), Rect(0, 0, 40, 40));
    prepareFrame(*m, list);
    m->trigger(false);
    ASSERT_EQ(1, m->flip());
    ASSERT_GT(SimDriver::instance().registeredBufferCount(), 0u);

    // The media layer is gone: the frame has only OpenGL layers and set runs the clear trigger.
    LayerList empty(1);
    prepareFrame(*m, empty);
    m->trigger(true);
    EXPECT_TRUE(m->state().forceEnableGLPending);

    SimDriver::instance().clearRequests();
    ASSERT_EQ(1, m->flip());
    Manager::State s = m->state();
    EXPECT_TRUE(s.nodes.empty());
    EXPECT_EQ(0u, s.tvOutIdentity);
    EXPECT_FALSE(s.forceEnableGLPending);
    EXPECT_EQ(0u, SimDriver::instance().registeredBufferCount());  // the node's queue gave its buffers back
    EXPECT_EQ((std::vector<int>{1}), fbLayerEnables());
    auto posts = videoLayerPosts();
    ASSERT_EQ(1u, posts.size());
    for (const fb_overlay_layer& record : posts[0].layers) {
        EXPECT_EQ(0u, record.layer_enable);
        EXPECT_EQ(0u, record.src_base_addr);
    }
    EXPECT_EQ(1u, quill::count("] delete node ("));
}

TEST_F(ManagerTest, ClearWithoutGLStatusInThatFrameLeavesTheFramebufferLayerAlone) {
    auto m = makeManager(2);
    m->trigger(true);
    EXPECT_FALSE(m->state().forceEnableGLPending);
    SimDriver::instance().clearRequests();
    EXPECT_EQ(1, m->flip());
    EXPECT_TRUE(fbLayerEnables().empty());
    EXPECT_EQ(1u, videoLayerPosts().size());
}

TEST_F(ManagerTest, ClearStageCopiesThePendingImageBackAndQueuesOnlyTheMarker) {
    auto m = makeManager(2);
    LayerList list(1);
    factory.media(list.layer(0), 9, factory.solidRgba(16, 16, kGreen), Rect(0, 0, 40, 40));
    prepareFrame(*m, list);  // the node holds a dequeued buffer for this frame
    m->trigger(true);
    EXPECT_EQ(1u, quill::count("return buffer at clear stage"));
    Manager::State s = m->state();
    EXPECT_EQ((std::vector<int>{-1}), s.queued);
    for (const auto& group : s.groups) EXPECT_TRUE(group.empty());

    // The marker's flip deletes the node and gives its buffers back.
    ASSERT_EQ(1, m->flip());
    EXPECT_TRUE(m->state().nodes.empty());
    EXPECT_EQ(0u, SimDriver::instance().registeredBufferCount());
    EXPECT_EQ(0u, quill::count("", QUILL_LEVEL_ERROR));
}

TEST_F(ManagerTest, RemovalPassJudgesEachNodeAlone) {
    auto m = makeManager(2);
    LayerList both(2);
    auto bufferA = factory.solidRgba(16, 16, kRed);
    factory.media(both.layer(0), 1, bufferA, Rect(0, 0, 40, 40));
    factory.media(both.layer(1), 2, factory.solidRgba(16, 16, kGreen), Rect(40, 0, 80, 40));
    prepareFrame(*m, both);
    m->trigger(false);  // queued: group 0 {A, B}

    LayerList none(0);
    prepareFrame(*m, none);
    m->trigger(true);  // queued: group 0, clear

    LayerList onlyA(1);
    factory.media(onlyA.layer(0), 1, bufferA, Rect(0, 40, 40, 80));  // moved: copied again
    prepareFrame(*m, onlyA);
    m->trigger(false);  // queued: group 0, clear, group 1 {A}
    ASSERT_EQ((std::vector<int>{0, -1, 1}), m->state().queued);

    ASSERT_EQ(1, m->flip());  // group 0 on screen
    quill::clear();
    ASSERT_EQ(1, m->flip());  // group 0 released; the clear marker's removal pass
    // A (first in the map) is held by the queued group; B, unlinked and in no group, goes.
    EXPECT_EQ((std::vector<uint32_t>{1}), m->state().nodes);
    EXPECT_EQ(1u, quill::count("    node (1) is reserved for queued group"));
    EXPECT_EQ(1u, quill::count("] delete node ("));

    SimDriver::instance().clearRequests();
    ASSERT_EQ(1, m->flip());  // group 1: A alone on screen
    auto posts = videoLayerPosts();
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ(1u, posts[0].layers[0].layer_enable);
    EXPECT_EQ(0u, posts[0].layers[1].layer_enable);
}

TEST_F(ManagerTest, StereoBufferRepostedInAMonoFrameNeverWritesPastTheOverlays) {
    auto m = makeManager(2);
    LayerList stereo(1);
    stereo.get()->s3dState = 1;
    auto bufferA = factory.solidRgba(32, 32, kRed);
    factory.media(stereo.layer(0), 1, bufferA, Rect(0, 0, 80, 60));
    prepareFrame(*m, stereo);
    m->trigger(false);
    ASSERT_EQ(1, m->flip());

    // Mono frame: A unchanged (its stereo buffer is posted again, two records), B new (one record).
    LayerList mono(2);
    factory.media(mono.layer(0), 1, bufferA, Rect(0, 0, 80, 60));
    factory.media(mono.layer(1), 2, factory.solidRgba(16, 16, kGreen), Rect(80, 60, 160, 120));
    prepareFrame(*m, mono);
    ASSERT_EQ(HWC_OVERLAY, mono.layer(1).compositionType);
    m->trigger(false);
    SimDriver::instance().clearRequests();
    ASSERT_EQ(1, m->flip());
    auto posts = videoLayerPosts();
    ASSERT_EQ(1u, posts.size());
    ASSERT_EQ(2u, posts[0].layers.size());
    EXPECT_EQ(0u, posts[0].layers[0].layer_id);
    EXPECT_EQ(1u, posts[0].layers[1].layer_id);
}

TEST_F(ManagerTest, WithoutAFramebufferEveryLayerStaysOnGL) {
    SimDriver::instance().reset();
    SimDriver::instance().setDevicePresent(ZELFB_DEV_FB, false);
    Manager m;
    EXPECT_EQ(-22, m.checkSatus());
    EXPECT_EQ(1u, quill::count("cannot open FB"));

    LayerList list(1);
    factory.media(list.layer(0), 3, factory.solidRgba(16, 16, kRed), Rect(0, 0, 16, 16));
    EXPECT_EQ(1, prepareFrame(m, list));
    EXPECT_TRUE(m.state().nodes.empty());
}

TEST_F(ManagerTest, ImplausibleOverlayCountIsTreatedAsUnknown) {
    for (int count : {65, 100000}) {
        quill::clear();
        auto m = makeManager(count);
        EXPECT_EQ(-22, m->checkSatus()) << count;
        EXPECT_EQ(1u, quill::count("ZELFB_GET_OVERLAY_LAYER_COUNT failed")) << count;
        LayerList list(1);
        factory.media(list.layer(0), 3, factory.solidRgba(16, 16, kRed), Rect(0, 0, 16, 16));
        EXPECT_EQ(1, prepareFrame(*m, list)) << count;
    }
}

TEST_F(ManagerTest, FlipPostsTheCopiedImageAndTheDriverShowsIt) {
    auto m = makeManager(2);
    LayerList list(1);
    factory.media(list.layer(0), 4, factory.solidRgba(8, 8, kGreen), Rect(20, 10, 60, 50));
    prepareFrame(*m, list);
    m->trigger(false);
    ASSERT_EQ(1, m->flip());
    ASSERT_EQ(0, zelfb::SimDriver::instance().ioctl(m->fbFd(), ZELFB_TRIG_OVERLAY_OUT, 0));

    std::vector<uint32_t> screen = SimDriver::instance().screen();
    auto at = [&](int x, int y) { return screen[y * 160 + x] & 0xFFFFFF; };
    EXPECT_EQ(0x00FF00u, at(20, 10));
    EXPECT_EQ(0x00FF00u, at(59, 49));
    EXPECT_EQ(0x000000u, at(19, 10));
    EXPECT_EQ(0x000000u, at(60, 50));
}

}  // namespace
