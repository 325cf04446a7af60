// display::Config: framebuffer orientation and stereoscopic composing mode.
#include "DisplayConfig.h"

#include <errno.h>
#include <string.h>

#include <GLES/gl.h>
#include <surfaceflinger/LayerScreenshot.h>
#include <surfaceflinger/SurfaceFlinger.h>

#include "ComposerSupport.h"

namespace display {

// Indexed by mS3DOrientation in checkS3D. Orientations outside 0 to 3 use mode 1 instead of
// reading past the four entries.
const int Config::fb_s3d_table[4] = {1, 2, 3, 4};

// A null list is logged and ignored. Otherwise the external-display check runs before the S3D
// check.
void Config::check(const hwc_layer_list_t* list) {
    if (list == nullptr) {
        HWC_LOGI("[%s] HWC list is NULL", __PRETTY_FUNCTION__);
        return;
    }
    checkExternalDisplay(list);
    checkS3D(list);
}

void Config::checkExternalDisplay(const hwc_layer_list_t* list) {
    using android::SurfaceFlinger;
    bool external = SurfaceFlinger::mFeatureState[SurfaceFlinger::FEATURE_TVOUT] ||
                    SurfaceFlinger::mFeatureState[SurfaceFlinger::FEATURE_HDMI];
    // Acts only when TV-out or HDMI is on and the list's orientation differs from the cached one.
    if (!external || list->extOrientation == mExtOrientation) return;
    // Returns without updating mExtOrientation, so the same change is seen again on the next check
    // once the screenshot freeze ends.
    if (android::LayerScreenshot::isFrozenByScreenshot()) {
        HWC_LOGI("[%s] TVOut/HDMI change pending", "void display::Config::check(const hwc_layer_list_t*)");
        return;
    }
    HWC_LOGI("[%s] TVOut/HDMI change orientation (%d -> %d)", "void display::Config::check(const hwc_layer_list_t*)",
             mExtOrientation, list->extOrientation);
    // The orientation is recorded before the device is opened. A failed open or ioctl is therefore
    // not tried again by later calls carrying the same orientation.
    mExtOrientation = list->extOrientation;
    int fd = zelfb::openDevice(ZELFB_DEV_FB, O_RDONLY);
    if (fd < 0) {
        HWC_LOGE("open fb failed: %s", strerror(errno));
        return;
    }
    if (zelfb::ioctlDevice(fd, ZELFB_SET_ORIENTATION, static_cast<uintptr_t>(mExtOrientation)) < 0) {
        HWC_LOGE("ZELFB_SET_ORIENTATION failed: %s", strerror(errno));
    }
    zelfb::closeDevice(fd);
}

void Config::checkS3D(const hwc_layer_list_t* list) {
    using android::SurfaceFlinger;
    static const char* const kFunction = "void display::Config::check(const hwc_layer_list_t*)";
    if (!SurfaceFlinger::mFeatureState[SurfaceFlinger::FEATURE_S3D]) return;
    if (list->s3dState == mS3DState && list->s3dOrientation == mS3DOrientation) return;
    HWC_LOGI("[%s] S3D stage changed, phase(%d -> %d), orient(%d -> %d)", kFunction, mS3DState, list->s3dState,
             mS3DOrientation, list->s3dOrientation);
    mS3DState = list->s3dState;
    mS3DOrientation = list->s3dOrientation;

    int mode = 0;
    // The mode stays 0 when the S3D state is 0 or the S3D-off property is set. For example, state
    // 1 with orientation 2 sends fb_s3d_table[2].
    if (mS3DState != 0 && !SurfaceFlinger::mPropertiesState[SurfaceFlinger::PROPERTY_S3D_OFF]) {
        if (mS3DOrientation >= 0 && mS3DOrientation <= 3) {
            mode = fb_s3d_table[mS3DOrientation];
        } else {
            HWC_LOGE("[%s] unknown s3d orientation (%x)", kFunction, mS3DOrientation);
            mode = 1;
        }
    }
    int fd = zelfb::openDevice(ZELFB_DEV_FB, O_RDONLY);
    if (fd < 0) {
        HWC_LOGE("open fb failed: %s", strerror(errno));
        return;
    }
    // Reading a pixel back makes OpenGL finish the frame before the mode changes.
    GLubyte pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The mode is passed as the ioctl's integer argument, not through a pointer.
    if (zelfb::ioctlDevice(fd, ZELFB_SET_COMPOSING3D, static_cast<uintptr_t>(mode)) < 0) {
        HWC_LOGE("ZELFB_SET_COMPOSING3D failed (%s)", strerror(errno));
    }
    zelfb::closeDevice(fd);
}

}  // namespace display
