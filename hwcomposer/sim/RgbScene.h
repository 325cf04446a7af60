// The compositor simulator's scene for the 2D engine path: RGB layers with straight and
// premultiplied alpha, plane alpha, a rotated layer, a layer with a transform matrix, a scaled
// layer that OpenGL must draw, and now and then a frame of one scaled layer; with the picture the
// screen must show, worked out pixel by pixel.
#pragma once

#include <stdint.h>

#include <vector>

#include <hardware/hwcomposer.h>
#include <ui/GraphicBuffer.h>
#include <ui/Rect.h>

namespace hwcsim {

struct RgbLayer {
    android::sp<android::GraphicBuffer> buffer;
    android::Rect frame;        // display frame
    uint32_t transform = 0;     // HWC_TRANSFORM_* (with HWC_TRANSFORM_MATRIX: `matrix`)
    float matrix[8] = {};
    int32_t blending = HWC_BLENDING_NONE;
    uint8_t planeAlpha = 0xFF;
};

class RgbScene {
public:
    static constexpr int kMaxLayers = 8;

    RgbScene(uint32_t width, uint32_t height);

    uint32_t width() const { return mWidth; }
    uint32_t height() const { return mHeight; }
    // Frames of one layer, which the compositor offers through the single-layer call.
    static bool singleLayerFrame(int index) { return index % 40 == 25; }
    // The layers of frame `index`, bottom to top.
    std::vector<RgbLayer> layersOf(int index) const;
    // Fills `list` (room for kMaxLayers layers) for frame `index`.
    void fillList(int index, hwc_layer_list_t* list) const;
    // What the compositor draws with OpenGL after the engine's prepare: the layers left on OpenGL,
    // transparent elsewhere (the engine's picture shows through). Returns how many layers it drew.
    int drawFramebuffer(int index, const hwc_layer_list_t* list, std::vector<uint32_t>* argb) const;
    // The picture the screen shows once frame `index` is on it (0xAARRGGBB words).
    std::vector<uint32_t> expectedScreen(int index) const;

private:
    uint32_t mWidth, mHeight;
    android::sp<android::GraphicBuffer> mWallpaper, mStraight, mPremultiplied, mPlane, mRotated, mMatrix,
        mScaled, mSingle;
    android::Rect mVisible;
};

}  // namespace hwcsim
