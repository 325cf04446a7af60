// The compositor's process-wide state that the composer module reads. Tests set the bytes.
#pragma once
#include <cstdint>

namespace android {

class SurfaceFlinger {
public:
    enum {
        FEATURE_TVOUT = 0,    // mFeatureState[0]: an external display is active (TV-out)
        FEATURE_HDMI = 1,     // mFeatureState[1]: an external display is active (HDMI)
        FEATURE_S3D = 2,      // mFeatureState[2]: the panel is stereoscopic
        PROPERTY_S3D_OFF = 6, // mPropertiesState[6]: stereoscopic composing switched off
    };
    static uint8_t mFeatureState[16];
    static uint8_t mPropertiesState[16];
};

}  // namespace android
