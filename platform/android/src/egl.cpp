// EGL and GLES calls of the composer: recorded, and failing when a test asks.
#include <EGL/egl.h>
#include <EGL/egl_record.h>
#include <GLES/gl.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex gLock;
// The text of each recorded call, oldest first, bounded by record.
std::vector<std::string> gCalls;
int gSwaps = 0;
int gReads = 0;
// The number of coming eglSwapBuffers calls to fail. It is counted down once per failed swap.
int gFailSwaps = 0;
// The RGBA bytes that glReadPixels writes into every pixel.
uint8_t gColor[4] = {0, 0, 0, 255};
// Error state is per thread, so an error raised on one thread is not seen by eglGetError or
// glGetError on another.
thread_local EGLint tEglError = EGL_SUCCESS;
thread_local GLenum tGlError = GL_NO_ERROR;

// Caller holds gLock. Keeps the record bounded for long runs.
void record(const char* text) {
    // On reaching 100000 entries, the oldest 50000 are dropped, so the record never holds more
    // than 100000.
    if (gCalls.size() >= 100000) gCalls.erase(gCalls.begin(), gCalls.begin() + 50000);
    gCalls.emplace_back(text);
}

}  // namespace

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface) {
    char text[96];
    // Formatting happens before locking, so the lock covers only the shared state.
    snprintf(text, sizeof text, "eglSwapBuffers(%p, %p)", dpy, surface);
    std::lock_guard<std::mutex> l(gLock);
    record(text);
    // The count rises on failing swaps too, so swapCount is the number of calls, not of successes.
    ++gSwaps;
    // A missing display is checked first and does not use up a pending failure. For example, after
    // failSwaps(2), a swap on EGL_NO_DISPLAY leaves the count at 2.
    if (dpy == EGL_NO_DISPLAY) {
        tEglError = EGL_BAD_DISPLAY;
        return EGL_FALSE;
    }
    if (surface == EGL_NO_SURFACE || gFailSwaps > 0) {
        // A null surface also uses up a pending failure when one is set.
        if (gFailSwaps > 0) --gFailSwaps;
        tEglError = EGL_BAD_SURFACE;
        return EGL_FALSE;
    }
    tEglError = EGL_SUCCESS;
    return EGL_TRUE;
}

extern "C" EGLint eglGetError(void) {
    EGLint e = tEglError;
    // Reading clears the error, so an immediate second call returns EGL_SUCCESS.
    tEglError = EGL_SUCCESS;
    return e;
}

extern "C" void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, GLvoid* pixels) {
    char text[128];
    snprintf(text, sizeof text, "glReadPixels(%d, %d, %d, %d, 0x%x, 0x%x)", x, y, width, height,
             format, type);
    std::lock_guard<std::mutex> l(gLock);
    record(text);
    ++gReads;
    // Bad sizes and any format other than RGBA with unsigned bytes set a GL error and leave pixels
    // untouched.
    if (width < 0 || height < 0) {
        tGlError = GL_INVALID_VALUE;
        return;
    }
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
        tGlError = GL_INVALID_ENUM;
        return;
    }
    // A null buffer is still recorded and counted, but nothing is written.
    if (!pixels) return;
    uint8_t* out = static_cast<uint8_t*>(pixels);
    // The product is taken in size_t, so it cannot overflow int. The buffer must hold
    // width·height·4 bytes.
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        memcpy(out + 4 * i, gColor, 4);
    }
}

extern "C" void glFinish(void) {
    std::lock_guard<std::mutex> l(gLock);
    record("glFinish()");
}

extern "C" GLenum glGetError(void) {
    GLenum e = tGlError;
    tGlError = GL_NO_ERROR;
    return e;
}

namespace android::eglrecord {

std::vector<std::string> calls() {
    std::lock_guard<std::mutex> l(gLock);
    // Returns a copy, so the caller can read it without holding the lock.
    return gCalls;
}

int swapCount() {
    std::lock_guard<std::mutex> l(gLock);
    return gSwaps;
}

int readPixelsCount() {
    std::lock_guard<std::mutex> l(gLock);
    return gReads;
}

// Restores the start state. The thread-local error codes are not touched.
void reset() {
    std::lock_guard<std::mutex> l(gLock);
    gCalls.clear();
    gSwaps = 0;
    gReads = 0;
    gFailSwaps = 0;
    const uint8_t black[4] = {0, 0, 0, 255};
    memcpy(gColor, black, 4);
}

void failSwaps(int count) {
    std::lock_guard<std::mutex> l(gLock);
    gFailSwaps = count;
}

void setReadPixelColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::lock_guard<std::mutex> l(gLock);
    gColor[0] = r;
    gColor[1] = g;
    gColor[2] = b;
    gColor[3] = a;
}

}  // namespace android::eglrecord
