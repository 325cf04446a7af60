// hwc-sim: drives hwcomposer.kr4410.so the way the platform's compositor does. It loads the
// module, opens the composer device, takes vsync events and for each frame builds a layer list,
// calls prepare, draws what stays on OpenGL and calls set; at the end it writes the composed screen
// as a PNG and prints what it measured.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cutils/properties.h>
#include <hardware/hardware.h>
#include <hardware/hwcomposer.h>
#include <utils/Timers.h>
#include <zelfb/SimDriver.h>

#include "Hw2dMethods.h"
#include "ModuleThreads.h"
#include "RgbScene.h"
#include "Scenario.h"

namespace {

// Printed after every argument error and on --help, so each failure message ends with the full
// command line.
const char* const kUsage =
    "usage: hwc-sim [--frames N] [--png FILE] [--format i420|yv12] [--rotate] [--stereo]\n"
    "               [--sw-vsync] [--overlays N] [--module PATH] [--keep-open] [--engine overlay|2d]\n";

// The defaults give 300 frames, 4 overlays, the overlay path and hardware vsync. An empty png
// means no screenshot is written, and an empty module is replaced by defaultModulePath() in main.
struct Options {
    int frames = 300;
    std::string png;
    std::string module;
    int overlays = 4;
    bool swVSync = false;
    bool keepOpen = false;  // unload the library with the device still open
    bool engine2d = false;  // compose RGB layers through the 2D engine instead of overlays
    hwcsim::ScenarioOptions scene;
};

// The compositor's callback record with the vsync times it received.
struct VSyncLog {
    // procs must stay the first member. onVSync receives only this procs pointer and casts it back
    // to the whole VSyncLog, which works only while procs sits at offset zero.
    hwc_procs_t procs{nullptr, &VSyncLog::onVSync};
    std::mutex lock;
    std::condition_variable cond;
    // Every vsync timestamp, in arrival order, for the whole run. The later interval and
    // flip-latency figures are computed from it.
    std::vector<int64_t> times;

    // Runs on whatever thread the module or 2D engine calls back from. It wakes every waiter
    // because both the main loop and EngineFlipper wait on the same condition.
    static void onVSync(const hwc_procs_t* procs, int, int64_t timestamp) {
        auto* self = reinterpret_cast<VSyncLog*>(const_cast<hwc_procs_t*>(procs));
        std::lock_guard<std::mutex> l(self->lock);
        self->times.push_back(timestamp);
        self->cond.notify_all();
    }
    // Waits for the vsync after event number `seen`; the count of events so far, or 0 on timeout.
    size_t waitBeyond(size_t seen, int timeoutMs) {
        std::unique_lock<std::mutex> l(lock);
        // The predicate also covers events that arrived before the call. The returned count is
        // meant to be passed back as the next `seen`. If several vsyncs came in meanwhile it
        // returns at once and they are skipped: seen 5 with 8 logged returns 8.
        if (!cond.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return times.size() > seen; })) return 0;
        return times.size();
    }
    std::vector<int64_t> snapshot() {
        std::lock_guard<std::mutex> l(lock);
        return times;
    }
    int64_t last() {
        std::lock_guard<std::mutex> l(lock);
        return times.empty() ? 0 : times.back();
    }
};

// The 2D engine path's display side: a flip at every vsync, as the platform's display thread does.
class EngineFlipper {
public:
    // mThread is declared last, so every other member is initialised before run() starts on the
    // new thread. Moving the field would let run() read uninitialised state.
    EngineFlipper(const zel_hw2d_methods_t* engine, VSyncLog* vsync)
        : mEngine(engine), mVSync(vsync), mThread([this] { run(); }) {}
    ~EngineFlipper() { stop(); }
    // Can be called twice, explicitly and again from the destructor, because join happens only
    // while joinable. run() notices mStop within one 100 ms wait.
    void stop() {
        mStop = true;
        if (mThread.joinable()) mThread.join();
    }
    int posted() const { return mPosted.load(); }

private:
    void run() {
        size_t seen = 0;
        while (!mStop) {
            const size_t now = mVSync->waitBeyond(seen, 100);
            // A timeout keeps the old `seen` and only rechecks mStop.
            if (now == 0) continue;
            seen = now;
            if (mEngine->flip() & 0x19) mPosted++;  // posted, framebuffer kept, or taken down
        }
    }

    const zel_hw2d_methods_t* mEngine;
    VSyncLog* mVSync;
    std::atomic<bool> mStop{false};
    std::atomic<int> mPosted{0};
    std::thread mThread;
};

// The whole text must be a base-10 number within [min, max] inclusive. An empty string fails
// through end == text, "12x" fails on the trailing character, and strtol's clamped result on
// overflow fails the range test.
bool parseInt(const char* text, int min, int max, int* out) {
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < min || v > max) return false;
    *out = static_cast<int>(v);
    return true;
}

// 0 when the arguments are good, else the exit status (after printing why).
int parseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // On success it advances i past the consumed value, so the outer loop does not treat that
        // value as an option. When the value is missing it prints the reason and returns null,
        // which each caller turns into exit status 2.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "hwc-sim: %s needs a value\n%s", name, kUsage);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return 2;
            if (!parseInt(v, 1, 1000000, &o->frames)) {
                fprintf(stderr, "hwc-sim: --frames wants a number from 1 to 1000000, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--png") {
            const char* v = value("--png");
            if (!v) return 2;
            o->png = v;
        } else if (a == "--module") {
            const char* v = value("--module");
            if (!v) return 2;
            o->module = v;
        } else if (a == "--overlays") {
            const char* v = value("--overlays");
            if (!v) return 2;
            if (!parseInt(v, 1, 16, &o->overlays)) {
                fprintf(stderr, "hwc-sim: --overlays wants a number from 1 to 16, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--format") {
            const char* v = value("--format");
            if (!v) return 2;
            if (strcmp(v, "i420") == 0) {
                // These are the format codes ScenarioOptions takes, and the test builds its
                // expected scenes with the same numbers.
                o->scene.videoFormat = 0x100;
            } else if (strcmp(v, "yv12") == 0) {
                o->scene.videoFormat = 0x32315659;
            } else {
                fprintf(stderr, "hwc-sim: --format is i420 or yv12, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--engine") {
            const char* v = value("--engine");
            if (!v) return 2;
            if (strcmp(v, "2d") == 0) {
                o->engine2d = true;
            } else if (strcmp(v, "overlay") != 0) {
                fprintf(stderr, "hwc-sim: --engine is overlay or 2d, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--rotate") {
            o->scene.rotateCamera = true;
        } else if (a == "--stereo") {
            o->scene.stereo = true;
        } else if (a == "--sw-vsync") {
            o->swVSync = true;
        } else if (a == "--keep-open") {
            o->keepOpen = true;
        } else if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            // Exits 0 at once, so any arguments after --help are never parsed.
            exit(0);
        } else {
            fprintf(stderr, "hwc-sim: unknown argument \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    return 0;
}

// The module beside this program.
std::string defaultModulePath() {
    char path[PATH_MAX];
    // readlink does not add a terminator, so one byte is kept free and set below. If readlink
    // fails, the bare file name is returned and dlopen searches the library path instead.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "hwcomposer.kr4410.so";
    path[n] = '\0';
    std::string dir(path);
    // Keeps the trailing slash. A path with no slash gives npos + 1 == 0 and so an empty
    // directory.
    dir = dir.substr(0, dir.rfind('/') + 1);
    return dir + "hwcomposer.kr4410.so";
}

// v is taken by value so the sort leaves the caller's vector alone. The rank is rounded to the
// nearest index: with 100 samples, p 0.5 picks index 50 and p 0.99 picks 98.51 truncated to 98.
// Nanoseconds become milliseconds, and an empty input gives 0.
double percentileMs(std::vector<int64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)] / 1e6;
}

// Only the top-left corner of an enabled overlay layer is compared with the video rectangle, not
// its size.
bool lastFrameShown(const android::Rect& video) {
    for (const fb_overlay_layer& l : zelfb::SimDriver::instance().shownLayers()) {
        if (l.layer_enable && static_cast<int>(l.tgt_offset_x) == video.left &&
            static_cast<int>(l.tgt_offset_y) == video.top)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (int status = parseArgs(argc, argv, &o)) return status;
    if (o.module.empty()) o.module = defaultModulePath();

    zelfb::SimConfig config;
    config.xres = o.scene.width;
    config.yres = o.scene.height;
    config.overlayCount = o.overlays;
    // The simulated driver gets the scene size and overlay count before the module is loaded, so
    // the module finds that display when it opens the device.
    zelfb::SimDriver::instance().reset(config);
    // Set before dlopen and open, so the module can read the property while it initialises.
    if (o.swVSync) property_set("ro.sf.hwvsync.disable", "1");

    // With RTLD_NOW, unresolved symbols fail here rather than mid-run. RTLD_LOCAL keeps the
    // module's symbols private, which is why the 2D entry points are later looked up through this
    // handle.
    void* library = dlopen(o.module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        fprintf(stderr, "hwc-sim: cannot load %s: %s\n", o.module.c_str(), dlerror());
        return 1;
    }
    auto* module = static_cast<hw_module_t*>(dlsym(library, HAL_MODULE_INFO_SYM_AS_STR));
    // The record is checked before module->methods->open is called through it. Each failure path
    // from here on releases only what has been acquired so far, in reverse order.
    if (module == nullptr || module->tag != HARDWARE_MODULE_TAG || module->id == nullptr ||
        strcmp(module->id, HWC_HARDWARE_MODULE_ID) != 0 || module->methods == nullptr) {
        fprintf(stderr, "hwc-sim: %s has no composer module record \"%s\"\n", o.module.c_str(),
                HAL_MODULE_INFO_SYM_AS_STR);
        dlclose(library);
        return 1;
    }
    hw_device_t* device = nullptr;
    int err = module->methods->open(module, HWC_HARDWARE_COMPOSER, &device);
    if (err != 0 || device == nullptr) {
        fprintf(stderr, "hwc-sim: cannot open the composer device (%d)\n", err);
        dlclose(library);
        return 1;
    }
    auto* hwc = reinterpret_cast<hwc_composer_device_t*>(device);
    VSyncLog vsync;
    // Callbacks are registered before vsync is enabled, so the first event already has somewhere
    // to go.
    hwc->registerProcs(hwc, &vsync.procs);
    // The methods field exists only from device version 0.3, so the version is tested first and
    // the short-circuit keeps older devices from being read past their end.
    if (device->version < HWC_DEVICE_API_VERSION_0_3 || hwc->methods == nullptr ||
        hwc->methods->eventControl(hwc, HWC_EVENT_VSYNC, 1) != 0) {
        fprintf(stderr, "hwc-sim: the composer device has no vsync source\n");
        device->close(device);
        dlclose(library);
        return 1;
    }
    printf("hwc-sim: %d frames, module %s, device version %u\n", o.frames, o.module.c_str(), device->version);

    const zel_hw2d_methods_t* engine = nullptr;
    if (o.engine2d) {
        engine = static_cast<const zel_hw2d_methods_t*>(dlsym(library, ZEL_HW2D_METHODS_SYM));
        if (engine == nullptr) {
            fprintf(stderr, "hwc-sim: %s has no 2D engine entry points \"%s\"\n", o.module.c_str(),
                    ZEL_HW2D_METHODS_SYM);
            device->close(device);
            dlclose(library);
            return 1;
        }
        // The engine reports vsync through the same log the main loop waits on.
        engine->registerProcs(&vsync.procs);
        // As the platform's dump does: the engine takes its debug settings from it.
        engine->dump(nullptr, 0);
    }

    hwcsim::Scenario scene(o.scene);
    hwcsim::RgbScene rgbScene(o.scene.width, o.scene.height);
    // The buffer has room for the list header plus RgbScene::kMaxLayers layers. It is reused every
    // frame by whichever scene fills it.
    std::vector<unsigned char> storage(sizeof(hwc_layer_list_t) + hwcsim::RgbScene::kMaxLayers * sizeof(hwc_layer_t));
    auto* list = reinterpret_cast<hwc_layer_list_t*>(storage.data());
    void* const eglDisplay = reinterpret_cast<void*>(0x1);
    void* const eglSurface = reinterpret_cast<void*>(0x2);
    std::vector<uint32_t> framebuffer;
    int framesOnGL = 0, layersOnGL = 0, singleLayerFrames = 0;
    int64_t longestHold = 0;
    size_t seen = 0;
    int status = 0;
    std::unique_ptr<EngineFlipper> flipper;
    // Created only on the 2D path and before the loop, so flips run on its own thread at each
    // vsync alongside the frames.
    if (engine) flipper = std::make_unique<EngineFlipper>(engine, &vsync);
    // Ends after o.frames frames or at the first failure. A failed set only sets status, which
    // this condition then checks.
    for (int i = 0; i < o.frames && status == 0; i++) {
        // One frame per vsync, as the compositor runs.
        seen = vsync.waitBeyond(seen, 2000);
        if (seen == 0) {
            fprintf(stderr, "hwc-sim: no vsync event for 2 s at frame %d\n", i);
            status = 1;
            break;
        }
        // Counts only the time spent in prepare and set. The OpenGL drawing between them is
        // excluded.
        int64_t held = 0;
        if (engine) {
            // The 2D path: the engine takes the layers it can, OpenGL draws the rest above them.
            rgbScene.fillList(i, list);
            int64_t t0 = systemTime(SYSTEM_TIME_MONOTONIC);
            // The order within a frame is setStatus, dequeue, prepare, drawing of the OpenGL
            // layers, trigger, then set.
            engine->setStatus(1);
            if (engine->dequeue() != 0) {
                fprintf(stderr, "hwc-sim: the 2D engine is not available\n");
                status = 1;
                break;
            }
            // On single-layer frames only layer 0 is handed to the engine, through its own entry
            // point.
            if (hwcsim::RgbScene::singleLayerFrame(i)) {
                engine->prepareSingleLayer(&list->hwLayers[0]);
                singleLayerFrames++;
            } else {
                for (uint32_t n = 0; n < list->numHwLayers; n++) engine->prepare(&list->hwLayers[n]);
            }
            held = systemTime(SYSTEM_TIME_MONOTONIC) - t0;
            // Returns how many layers were drawn with OpenGL. The framebuffer goes to the driver
            // before set so set composes the current frame.
            const int drawn = rgbScene.drawFramebuffer(i, list, &framebuffer);
            layersOnGL += drawn;
            if (drawn > 0) framesOnGL++;
            zelfb::SimDriver::instance().setFramebuffer(framebuffer);
            int64_t t1 = systemTime(SYSTEM_TIME_MONOTONIC);
            engine->trigger();
            if (engine->set(eglDisplay, eglSurface, list, 0) != 0) {
                fprintf(stderr, "hwc-sim: set failed at frame %d\n", i);
                status = 1;
            }
            held += systemTime(SYSTEM_TIME_MONOTONIC) - t1;
        } else {
            scene.fillList(i, list);
            int64_t t0 = systemTime(SYSTEM_TIME_MONOTONIC);
            hwc->prepare(hwc, list);
            held = systemTime(SYSTEM_TIME_MONOTONIC) - t0;
            if (scene.drawFramebuffer(i, list, &framebuffer) > 0) framesOnGL++;
            zelfb::SimDriver::instance().setFramebuffer(framebuffer);
            int64_t t1 = systemTime(SYSTEM_TIME_MONOTONIC);
            if (hwc->set(hwc, eglDisplay, eglSurface, list) != 0) {
                fprintf(stderr, "hwc-sim: set failed at frame %d\n", i);
                status = 1;
            }
            held += systemTime(SYSTEM_TIME_MONOTONIC) - t1;
        }
        longestHold = std::max(longestHold, held);
    }

    // The last frame reaches the screen at a flip a vsync or a few later.
    if (status == 0 && !o.scene.stereo && !engine) {
        // Index 1 of the last frame's layers is taken as the video layer whose position
        // lastFrameShown looks for. Stereo runs and the 2D path skip this check.
        android::Rect video = scene.layersOf(o.frames - 1)[1].frame;
        bool shown = false;
        // Polls for up to 10 further vsyncs, each with a 2 s timeout, until the video layer
        // appears.
        for (int waited = 0; waited < 10 && !(shown = lastFrameShown(video)); waited++) {
            seen = vsync.waitBeyond(seen, 2000);
        }
        if (!shown) {
            fprintf(stderr, "hwc-sim: the last frame did not reach the screen\n");
            status = 1;
        }
    } else if (status == 0) {
        for (int n = 0; n < 4; n++) seen = vsync.waitBeyond(seen, 2000);
    }
    // The flip that showed it may still be composing; one more vsync settles it.
    seen = vsync.waitBeyond(seen, 2000);
    // Joining the flipper here freezes its posted count before the report.
    if (flipper) flipper->stop();
    // Vsync is switched off before the log is copied.
    hwc->methods->eventControl(hwc, HWC_EVENT_VSYNC, 0);

    std::vector<int64_t> times = vsync.snapshot();
    std::vector<int64_t> intervals, flips;
    for (size_t i = 1; i < times.size(); i++) intervals.push_back(times[i] - times[i - 1]);
    for (const zelfb::SimRequest& r : zelfb::SimDriver::instance().requests()) {
        if (r.code != ZELFB_TRIG_OVERLAY_OUT) continue;
        // Relies on times being ascending. Each overlay trigger is matched with the last vsync at
        // or before it: vsyncs at 0 and 16.6 ms with a trigger at 20 ms give 3.4 ms. Triggers
        // before the first vsync are left out.
        auto after = std::upper_bound(times.begin(), times.end(), r.timeNs);
        if (after != times.begin()) flips.push_back(r.timeNs - *(after - 1));
    }
    printf("frames: %d\n", o.frames);
    printf("vsync callbacks: %zu\n", times.size());
    printf("overlay flips: %d\n", zelfb::SimDriver::instance().triggerCount());
    if (engine) {
        const zelfb::SimG2dStats g2d = zelfb::SimDriver::instance().g2dStats();
        printf("2D engine commands: %d, layers per command: %.2f, commands per frame: %.2f\n", g2d.commands,
               g2d.commands ? static_cast<double>(g2d.layers) / g2d.commands : 0.0,
               static_cast<double>(g2d.commands) / o.frames);
        printf("2D engine fallbacks to OpenGL: %d layers in %d frames\n", layersOnGL, framesOnGL);
        // flipper is non-null whenever engine is, since both come from --engine 2d.
        printf("2D engine single-layer frames: %d, flips: %d\n", singleLayerFrames, flipper->posted());
    } else {
        printf("frames with a media or camera layer on OpenGL: %d\n", framesOnGL);
    }
    printf("vsync interval: median %.3f ms, p99 %.3f ms\n", percentileMs(intervals, 0.5), percentileMs(intervals, 0.99));
    printf("flip after vsync: median %.3f ms, p99 %.3f ms\n", percentileMs(flips, 0.5), percentileMs(flips, 0.99));
    printf("longest prepare+set: %.3f ms\n", longestHold / 1e6);

    if (!o.png.empty()) {
        if (zelfb::SimDriver::instance().writeScreenPng(o.png)) {
            printf("screen: %s\n", o.png.c_str());
        } else {
            // errno is what the failed PNG write left behind.
            fprintf(stderr, "hwc-sim: cannot write %s: %s\n", o.png.c_str(), strerror(errno));
            status = 1;
        }
    }

    // With --keep-open the library is unloaded while the device is still open, and the "after
    // close" line is not printed.
    if (!o.keepOpen) {
        device->close(device);
        printf("module threads after close: %d\n", hwc::moduleThreadCount());
    }
    dlclose(library);
    printf("module threads after unload: %d\n", hwc::moduleThreadCount());
    printf("driver descriptors open after unload: %d, overlay buffers registered: %zu\n",
           zelfb::SimDriver::instance().openDescriptorCount(), zelfb::SimDriver::instance().registeredBufferCount());
    // 0 for a good run, 1 for a load, vsync, set, screen or PNG failure; argument errors returned
    // 2 earlier.
    return status;
}
