// The composer module: the exported module record, the device and its hooks, and the per-frame
// flow that hands media and camera layers to the overlay manager.
#include "HWComposer.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <utils/Mutex.h>

#include "ComposerSupport.h"
#include "DisplayConfig.h"
#include "FBThread.h"
#include "Hw2dEngine.h"
#include "OverlayManager.h"
#include "VSyncThread.h"

#ifndef HWC_MODULE_AUTHOR
#define HWC_MODULE_AUTHOR "KR4410 display team"
#endif

using android::FBThread;
using android::Mutex;
using android::sp;
using android::VSyncThread;
using ZelOverlay::Manager;

namespace {

constexpr int kDefaultVSyncPeriodNs = 16666667;
// How long a frame's prepare waits for the previous frame's trigger to finish on the FBThread.
constexpr nsecs_t kTriggerWaitNs = 100000000;

// Guards the two thread references; the other values are touched by the compositor's thread only.
Mutex gStateLock;
sp<VSyncThread> gVSyncThread;
sp<FBThread> gFBThread;
int prev_zelovl_num = 0;
bool is_fbthread_trig_later = false;

sp<VSyncThread> vsyncThread() {
    Mutex::Autolock _l(gStateLock);
    return gVSyncThread;
}

sp<FBThread> fbThread() {
    Mutex::Autolock _l(gStateLock);
    return gFBThread;
}

// Stops both threads and drops them. A thread is joined before its last reference goes, so no
// thread of this module outlives a close or the unloading of the library.
void stopThreads() {
    sp<VSyncThread> vsync;
    sp<FBThread> fb;
    {
        Mutex::Autolock _l(gStateLock);
        vsync = gVSyncThread;
        fb = gFBThread;
        gVSyncThread.clear();
        gFBThread.clear();
    }
    if (fb != nullptr) fb->stop();
    if (vsync != nullptr) vsync->stop();
}

// Created at the end of the first device open, after the devices it uses, so that at unload it
// goes first: it stops the threads and destroys the manager (its nodes and buffers) while the
// display driver is still there.
struct UnloadGuard {
    ~UnloadGuard() { hwc::resetModuleState(); }
};

int hwc_device_close(hw_device_t* dev) {
    stopThreads();
    free(dev);
    return 0;
}

int hwc_prepare(hwc_composer_device_t*, hwc_layer_list_t* list) {
    // The previous frame's trigger closes that frame's drawing group; this frame must not add
    // its layers to that group before it has run.
    sp<FBThread> fb = fbThread();
    if (fb != nullptr && !fb->waitIdle(kTriggerWaitNs)) {
        HWC_LOGW("[%s] previous trigger still running", __PRETTY_FUNCTION__);
    }
    if (list != nullptr) {
        zel_hwc_prepare_common(list);
        zel_hwc_prepare_basic(list);
    }
    return 0;
}

int hwc_set(hwc_composer_device_t*, hwc_display_t dpy, hwc_surface_t sur, hwc_layer_list_t* list) {
    display::Config::getInstance().check(list);
    if ((list == nullptr || (list->extFlags & (HWC_EXT_FLAG_GL_SWAP | HWC_EXT_FLAG_GL_ONLY))) && dpy && sur) {
        if (list != nullptr && (list->extFlags & HWC_EXT_FLAG_GL_ONLY)) {
            GLubyte pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }
        if (!eglSwapBuffers(dpy, sur)) return -1;
    }
    if (is_fbthread_trig_later) Manager::getInstance().trigger(true);
    return 0;
}

void hwc_dump(hwc_composer_device_t* dev, char* buff, int buff_len) {
    if (buff != nullptr && buff_len > 0) memset(buff, 0, buff_len);
    if (Manager::hasInstance()) Manager::getInstance().dump(dev, buff, buff_len);
    sp<VSyncThread> vsync = vsyncThread();
    if (vsync != nullptr) vsync->setProperty();
}

void hwc_registerProcs(hwc_composer_device_t*, hwc_procs_t const* procs) {
    sp<VSyncThread> vsync = vsyncThread();
    if (vsync != nullptr) vsync->setProcs(procs);
}

int hwc_query(hwc_composer_device_t*, int what, int* value) {
    if (value == nullptr) return -EINVAL;
    switch (what) {
        case HWC_BACKGROUND_LAYER_SUPPORTED:
            *value = 0;
            return 0;
        case HWC_VSYNC_PERIOD: {
            sp<VSyncThread> vsync = vsyncThread();
            *value = vsync != nullptr ? static_cast<int>(vsync->getPeriod()) : kDefaultVSyncPeriodNs;
            return 0;
        }
        default:
            return -EINVAL;
    }
}

int hwc_eventControl(hwc_composer_device_t*, int event, int enabled) {
    if (event != HWC_EVENT_VSYNC) return -EINVAL;
    sp<VSyncThread> vsync = vsyncThread();
    if (vsync != nullptr) vsync->setEnabled(enabled != 0);
    return 0;
}

hw_module_methods_t zel_hwc_module_methods = {zel_hwc_device_open};

}  // namespace

extern "C" {

hw_module_t HMI = {
    HARDWARE_MODULE_TAG,
    HWC_MODULE_API_VERSION_0_1,
    HARDWARE_HAL_API_VERSION,
    HWC_HARDWARE_MODULE_ID,
    "KR4410 Hardware Composer HAL",
    HWC_MODULE_AUTHOR,
    &zel_hwc_module_methods,
    nullptr,
    {},
};

const hwc_methods_t zel_hwc_methods = {hwc_eventControl};

int zel_hwc_device_open(const hw_module_t* module, const char* name, hw_device_t** device) {
    if (name == nullptr || device == nullptr || strcmp(name, HWC_HARDWARE_COMPOSER) != 0) return -EINVAL;

    auto* dev = static_cast<hwc_composer_device_t*>(calloc(1, sizeof(hwc_composer_device_t)));
    if (dev == nullptr) return -ENOMEM;

    bool vsyncCreated = false;
    sp<VSyncThread> existing = vsyncThread();
    if (existing == nullptr) {
        sp<VSyncThread> vsync = new VSyncThread();
        if (vsync == nullptr) {
            HWC_LOGW("[%s] Failed to create VSyncThread!", __PRETTY_FUNCTION__);
        } else if (vsync->initDev() == 0) {
            vsync->stop();
        } else {
            Mutex::Autolock _l(gStateLock);
            gVSyncThread = vsync;
            vsyncCreated = true;
        }
    } else {
        HWC_LOGW("[%s] VSyncThread already exist, ptr:%p ", __PRETTY_FUNCTION__, existing.get());
    }

    dev->common.tag = HARDWARE_DEVICE_TAG;
    dev->common.version = vsyncCreated ? HWC_DEVICE_API_VERSION_0_3 : HWC_DEVICE_API_VERSION_0_2;
    dev->common.module = const_cast<hw_module_t*>(module);
    dev->common.close = hwc_device_close;
    dev->prepare = hwc_prepare;
    dev->set = hwc_set;
    dev->dump = hwc_dump;
    dev->registerProcs = hwc_registerProcs;
    dev->query = hwc_query;
    dev->methods = &zel_hwc_methods;
    *device = &dev->common;

    sp<FBThread> fb = fbThread();
    if (fb == nullptr) {
        fb = new FBThread();
        Mutex::Autolock _l(gStateLock);
        gFBThread = fb;
    } else {
        HWC_LOGW("[%s] FBThread already exist, ptr:%p ", __PRETTY_FUNCTION__, fb.get());
    }
    static UnloadGuard unloadGuard;
    HWC_LOGI("[%s] Initialized, ptr: 0x%x", __PRETTY_FUNCTION__,
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(fb.get())));
    return 0;
}

void zel_hwc_prepare_common(hwc_layer_list_t* list) {
    Manager::getInstance().setup(list);
}

void zel_hwc_prepare_basic(hwc_layer_list_t* list) {
    bool haveFB = fbThread() != nullptr;
    int glLayers = 0;
    for (uint32_t i = 0; i < list->numHwLayers; i++) {
        hwc_layer_t* layer = &list->hwLayers[i];
        layer->compositionType = HWC_FRAMEBUFFER;
        layer->hints = 0;
        memset(layer->composerName, 0, sizeof(layer->composerName));
        bool candidate = !(list->extFlags & HWC_EXT_FLAG_GL_ONLY) &&
                         (layer->layerType == HWC_LAYER_TYPE_MEDIA || layer->layerType == HWC_LAYER_TYPE_CAMERA);
        if (!candidate) {
            glLayers++;
            continue;
        }
        if (haveFB) Manager::getInstance().prepare(layer);
        if (layer->compositionType == HWC_FRAMEBUFFER) glLayers++;
    }
    if (!haveFB) return;
    Manager::getInstance().setGLStatus(glLayers > 0);
    zel_hwc_trigger_zelovl();
}

void zel_hwc_trigger_zelovl() {
    is_fbthread_trig_later = false;
    int n = Manager::getInstance().getSortedNodesCount();
    if (n < 1) {
        if (prev_zelovl_num > 0) is_fbthread_trig_later = true;
    } else if (prev_zelovl_num < 1) {
        Manager::getInstance().trigger(false);
    } else {
        sp<FBThread> fb = fbThread();
        if (fb != nullptr) fb->trigger();
        else Manager::getInstance().trigger(false);
    }
    prev_zelovl_num = n;
}

void zel_hwc_prepare_advanced(hwc_layer_list_t*) {}

}  // extern "C"

namespace hwc {

ModuleState moduleState() {
    Mutex::Autolock _l(gStateLock);
    return ModuleState{gVSyncThread, gFBThread, prev_zelovl_num, is_fbthread_trig_later};
}

void resetModuleState() {
    stopThreads();
    prev_zelovl_num = 0;
    is_fbthread_trig_later = false;
    Manager::destroyInstance();
    display::Config::destroyInstance();
    zelg2d::hw2dengine::destroyInstance();
}

}  // namespace hwc
