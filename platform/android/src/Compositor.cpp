// The compositor's process-wide state read by the composer module.
#include <surfaceflinger/LayerScreenshot.h>
#include <surfaceflinger/SurfaceFlinger.h>

#include <atomic>

namespace android {

uint8_t SurfaceFlinger::mFeatureState[16] = {};
uint8_t SurfaceFlinger::mPropertiesState[16] = {};

namespace {
std::atomic<bool> gFrozenByScreenshot{false};
}

bool LayerScreenshot::isFrozenByScreenshot() { return gFrozenByScreenshot.load(); }
void LayerScreenshot::setFrozenByScreenshot(bool frozen) { gFrozenByScreenshot.store(frozen); }

}  // namespace android
