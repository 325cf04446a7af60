// End to end: hwc-sim loads the real module, runs a few hundred frames through it, and the screen
// the simulated display composed must match the scene's picture of the last frame.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "RgbScene.h"
#include "Scenario.h"

namespace {

struct SimRun {
    int status;
    std::string output;  // standard output and standard error
};

// `properties` preloads the module's system properties. A run that hangs is ended after two
// minutes and shows as exit status 124.
SimRun runSim(const std::string& args, const std::string& properties = "") {
    std::string command = "timeout -k 5 120 " + std::string(HWC_SIM_PATH) + " " + args + " 2>&1";
    if (!properties.empty()) command = "ANDROID_PROPERTIES='" + properties + "' " + command;
    SimRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string tempPng(const char* name) {
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/hwc_sim_test_" + std::to_string(getpid()) + "_" + name + ".png";
}

// Reads the run's screen (and removes the file); checks that it matches `expected` within
// `tolerance` per channel and that it clearly differs from `earlier`, so the match is not trivial.
void expectScreen(const std::string& png, uint32_t width, uint32_t height, const std::vector<uint32_t>& expected,
                  const std::vector<uint32_t>& earlier, int tolerance) {
    std::vector<uint32_t> actual;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(hwcsim::readPng(png, &actual, &w, &h));
    unlink(png.c_str());
    ASSERT_EQ(width, w);
    ASSERT_EQ(height, h);
    EXPECT_EQ(0, hwcsim::countMismatches(expected, actual, w, h, tolerance));
    EXPECT_GT(hwcsim::countMismatches(earlier, actual, w, h, tolerance), 1000);
}

struct SceneCase {
    const char* name;
    const char* args;
    hwcsim::ScenarioOptions options;
    const char* properties = "";
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class SimulatorTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SimulatorTest, ComposedScreenMatchesTheLastFrame) {
    const SceneCase& c = GetParam();
    const int frames = 240;
    std::string png = tempPng(c.name);
    SimRun run = runSim("--frames " + std::to_string(frames) + " --png " + png + " " + c.args, c.properties);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("frames: 240\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("frames with a media or camera layer on OpenGL: 0\n")) << run.output;
    // Every thread of the module is gone once the device is closed.
    EXPECT_NE(std::string::npos, run.output.find("module threads after close: 0\n")) << run.output;
    // Unloading the library gives the driver back every descriptor and buffer.
    EXPECT_NE(std::string::npos,
              run.output.find("driver descriptors open after unload: 0, overlay buffers registered: 0\n"))
        << run.output;

    // An earlier frame (video elsewhere) must not match.
    hwcsim::Scenario scene(c.options);
    expectScreen(png, scene.options().width, scene.options().height, scene.expectedScreen(frames - 1),
                 scene.expectedScreen(frames - 11), 24);
}

hwcsim::ScenarioOptions options(int format, bool rotate) {
    hwcsim::ScenarioOptions o;
    o.videoFormat = format;
    o.rotateCamera = rotate;
    return o;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SimulatorTest,
                         ::testing::Values(SceneCase{"i420", "--format i420", options(0x100, false)},
                                           SceneCase{"yv12_rotated", "--format yv12 --rotate",
                                                     options(0x32315659, true)},
                                           SceneCase{"software_vsync", "--sw-vsync", options(0x100, false)},
                                           // Two buffers per overlay: a node's queue often has no free slot
                                           // while the display thread still waits to flip.
                                           SceneCase{"two_buffers", "", options(0x100, false),
                                                     "ro.sf.triplebuf.disable=1"}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// The 2D engine path: RGB layers blended by the simulated engine, one left to OpenGL, single-layer
// frames scaled through a matrix; the screen must match the scene's own computation of the frame.
TEST(Simulator2dEngine, ComposedScreenMatchesTheLastFrame) {
    const int frames = 120;  // the last one carries the scaled layer that OpenGL draws
    std::string png = tempPng("engine2d");
    SimRun run = runSim("--engine 2d --frames " + std::to_string(frames) + " --png " + png);
    ASSERT_EQ(0, run.status) << run.output;
    // Six layers a frame (two commands) and one left to OpenGL in every other run of 20 frames;
    // three frames of one layer.
    EXPECT_NE(std::string::npos, run.output.find("2D engine fallbacks to OpenGL: 57 layers in 57 frames\n"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("2D engine commands: 237,")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("2D engine single-layer frames: 3,")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("driver descriptors open after unload: 0, overlay buffers registered: 0\n"))
        << run.output;

    // With the panel elsewhere and no OpenGL layer the picture differs.
    hwcsim::RgbScene scene(320, 240);
    expectScreen(png, scene.width(), scene.height(), scene.expectedScreen(frames - 1), scene.expectedScreen(frames - 21),
                 3);
}

TEST(SimulatorUnload, UnloadingWithTheDeviceOpenStopsEveryThreadAndFreesEverything) {
    SimRun run = runSim("--frames 30 --keep-open");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("after close")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("module threads after unload: 0\n")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("driver descriptors open after unload: 0, overlay buffers registered: 0\n"))
        << run.output;
}

TEST(SimulatorCommandLine, BadArgumentsAndAMissingModuleFailClearly) {
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--frames abc", 2, "hwc-sim: --frames wants a number from 1 to 1000000, not \"abc\""},
        {"--frames 0", 2, "hwc-sim: --frames wants a number from 1 to 1000000"},
        {"--format rgb", 2, "hwc-sim: --format is i420 or yv12, not \"rgb\""},
        {"--engine 3d", 2, "hwc-sim: --engine is overlay or 2d, not \"3d\""},
        {"--png", 2, "hwc-sim: --png needs a value"},
        {"--bogus", 2, "hwc-sim: unknown argument \"--bogus\""},
        {"--module /nonexistent/hwcomposer.kr4410.so", 1, "hwc-sim: cannot load /nonexistent/hwcomposer.kr4410.so"},
    };
    for (const Case& c : cases) {
        SimRun run = runSim(c.args);
        EXPECT_EQ(c.status, run.status) << c.args;
        EXPECT_NE(std::string::npos, run.output.find(c.message)) << c.args << ": " << run.output;
    }
}

}  // namespace
