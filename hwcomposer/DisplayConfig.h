// display::Config: the external-display orientation and the stereoscopic composing mode, kept in
// step with the composition list at set time.
#pragma once

#include <hardware/hwcomposer.h>
#include <utils/Singleton.h>

namespace display {

class Config : public android::Singleton<Config> {
public:
    // Composing mode sent to the framebuffer for S3D orientations 0 to 3.
    static const int fb_s3d_table[4];

    Config() = default;

    // Sends the framebuffer any change of orientation or stereoscopic mode the list carries.
    void check(const hwc_layer_list_t* list);

    int extOrientation() const { return mExtOrientation; }
    int s3dState() const { return mS3DState; }
    int s3dOrientation() const { return mS3DOrientation; }

private:
    void checkExternalDisplay(const hwc_layer_list_t* list);
    void checkS3D(const hwc_layer_list_t* list);

    int mExtOrientation = 0x80;
    int mS3DState = 0;
    int mS3DOrientation = 0x80;
};

}  // namespace display
