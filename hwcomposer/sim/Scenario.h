// The compositor simulator's scene: which layers each frame carries, their pictures, what the
// compositor itself draws with "OpenGL", and the picture the screen must show in the end.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <hardware/hwcomposer.h>
#include <ui/GraphicBuffer.h>
#include <ui/Rect.h>

namespace hwcsim {

struct ScenarioOptions {
    uint32_t width = 320;
    uint32_t height = 240;
    int videoFormat = 0x100;   // I420 (0x100) or YV12 (0x32315659)
    bool rotateCamera = false; // the camera layer is turned by 90 degrees
    bool stereo = false;       // frames composed for a stereoscopic panel
};

// A picture of four coloured quadrants (0xAARRGGBB, top-left, top-right, bottom-left, bottom-right).
struct Quadrants {
    uint32_t colors[4];
};

// One layer of a frame as the scene describes it.
struct SceneLayer {
    enum Kind { WALLPAPER, STATUS_BAR, VIDEO, CAMERA, POPUP };
    Kind kind;
    uint32_t identity;
    android::Rect frame;       // display frame
    uint32_t transform;
    uint32_t solid;            // the colour of the OpenGL layers
};

class Scenario {
public:
    explicit Scenario(const ScenarioOptions& options);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // The layers of frame `index`, bottom to top.
    std::vector<SceneLayer> layersOf(int index) const;
    // Fills `list` (which holds room for at least 5 layers) for frame `index`.
    void fillList(int index, hwc_layer_list_t* list);
    // What the compositor draws with OpenGL after prepare: OpenGL layers, media layers the module
    // left to OpenGL, and transparent holes where overlay layers show through. Returns how many
    // media or camera layers were left to OpenGL.
    int drawFramebuffer(int index, const hwc_layer_list_t* list, std::vector<uint32_t>* argb) const;
    // The picture the screen shows once frame `index` is fully on screen.
    std::vector<uint32_t> expectedScreen(int index) const;

    const ScenarioOptions& options() const { return mOptions; }

    static const Quadrants kVideo, kCamera, kPopup;

private:
    void paint(std::vector<uint32_t>* argb, const SceneLayer& layer) const;

    ScenarioOptions mOptions;
    android::sp<android::GraphicBuffer> mVideo, mCamera, mPopup;
    pthread_mutex_t mMutexes[3];
};

// Pixels that differ by more than `tolerance` in a channel, counting only pixels whose
// neighbourhood (radius 2) in `expected` is one colour: edges may blur in scaling and colour
// conversion.
int countMismatches(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual, uint32_t width,
                    uint32_t height, int tolerance);

// Reads an 8-bit RGB or RGBA PNG into 0xAARRGGBB words; false on any failure.
bool readPng(const std::string& path, std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height);

}  // namespace hwcsim
