// The composer module's entry points: the device hooks, the per-frame steps they run, and a view
// of the module's process-wide state for diagnostics and tests.
#pragma once

#include <hardware/hardware.h>
#include <hardware/hwcomposer.h>
#include <utils/StrongPointer.h>

namespace android {
class VSyncThread;
class FBThread;
}

extern "C" {
extern hw_module_t HMI;
extern const hwc_methods_t zel_hwc_methods;

int zel_hwc_device_open(const hw_module_t* module, const char* name, hw_device_t** device);
void zel_hwc_prepare_common(hwc_layer_list_t* list);
void zel_hwc_prepare_basic(hwc_layer_list_t* list);
void zel_hwc_trigger_zelovl();
void zel_hwc_prepare_advanced(hwc_layer_list_t* list);
}

namespace hwc {

// The module's process-wide state.
struct ModuleState {
    android::sp<android::VSyncThread> vsyncThread;
    android::sp<android::FBThread> fbThread;
    int prevZelovlNum;
    bool fbThreadTrigLater;
};
ModuleState moduleState();
// Stops the threads, forgets the per-frame state and destroys the manager and the display
// configuration and the 2D engine; the next device open starts from scratch. Used when the library is unloaded.
void resetModuleState();

}  // namespace hwc
