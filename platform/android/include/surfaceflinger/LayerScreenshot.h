// Whether the compositor's screen is frozen by a screenshot layer; tests set it.
#pragma once

namespace android {

class LayerScreenshot {
public:
    static bool isFrozenByScreenshot();
    static void setFrozenByScreenshot(bool frozen);
};

}  // namespace android
