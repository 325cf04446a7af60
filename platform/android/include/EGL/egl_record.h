// What the EGL and GLES stand-ins were asked to do, and failures on request; for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace android::eglrecord {

// Calls in order, e.g. "eglSwapBuffers(0x1, 0x2)", "glReadPixels(0, 0, 1, 1, 0x1908, 0x1401)".
std::vector<std::string> calls();
int swapCount();
int readPixelsCount();
// Forgets the calls and the failure requests.
void reset();
// The next `count` eglSwapBuffers calls fail (EGL_BAD_SURFACE).
void failSwaps(int count);
// The colour glReadPixels returns (RGBA bytes).
void setReadPixelColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace android::eglrecord
