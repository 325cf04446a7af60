// Properties, the tracer, containers, the compositor state and the recorded EGL/GLES calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#define ATRACE_TAG ATRACE_TAG_GRAPHICS
#include <EGL/egl.h>
#include <EGL/egl_record.h>
#include <GLES/gl.h>
#include <cutils/properties.h>
#include <surfaceflinger/LayerScreenshot.h>
#include <utils/KeyedVector.h>
#include <utils/SortedVector.h>
#include <utils/String8.h>
#include <utils/Trace.h>
#include <utils/Vector.h>

using namespace android;

namespace {

std::string get(const char* key, const char* def = "0") {
    char value[PROPERTY_VALUE_MAX];
    const int n = property_get(key, value, def);
    EXPECT_EQ(n, static_cast<int>(strlen(value)));
    return value;
}

// The preload string splits entries at ';', ',' and newline, so "ro.sf.hwvsync.disable" reads "1"
// even though the comma is followed by text with no '='. property_reset rereads the environment,
// so it must come after setenv.
TEST(PropertiesTest, TableDefaultsLimitsAndEnvironmentPreload) {
    setenv("ANDROID_PROPERTIES", "debug.sf.hwclog=5;ro.sf.hwvsync.disable=1,bad_entry\ndebug.sf.layerdump=-1", 1);
    property_reset();
    EXPECT_EQ(get("debug.sf.hwclog"), "5");
    EXPECT_EQ(get("ro.sf.hwvsync.disable"), "1");
    EXPECT_EQ(get("debug.sf.layerdump"), "-1");
    EXPECT_EQ(get("debug.sf.line_ovl"), "0");   // default
    // With a null default, a missing key gives an empty value whose returned length is 0.
    EXPECT_EQ(get("debug.sf.line_ovl", nullptr), "");

    EXPECT_EQ(property_set("debug.sf.hwclog", "4"), 0);
    EXPECT_EQ(get("debug.sf.hwclog"), "4");
    // Setting an empty value removes the key, so the next read falls back to whatever default the
    // caller passes, here "7".
    EXPECT_EQ(property_set("debug.sf.hwclog", ""), 0);  // removes
    EXPECT_EQ(get("debug.sf.hwclog", "7"), "7");

    // A key or value as long as its limit is refused, since the limit includes room for the
    // terminating zero.
    EXPECT_EQ(property_set(std::string(PROPERTY_KEY_MAX, 'k').c_str(), "1"), -1);
    EXPECT_EQ(property_set("debug.long", std::string(PROPERTY_VALUE_MAX, 'v').c_str()), -1);
    EXPECT_EQ(property_set(nullptr, "1"), -1);
    char value[PROPERTY_VALUE_MAX];
    EXPECT_EQ(property_get(nullptr, value, "x"), -1);
    // A default longer than a value may be is cut to fit the caller's buffer.
    EXPECT_EQ(property_get("none", value, std::string(200, 'd').c_str()), PROPERTY_VALUE_MAX - 1);

    // With the variable gone, a reset drops every preloaded value, and "ro.sf.hwvsync.disable"
    // falls back to the default "0".
    unsetenv("ANDROID_PROPERTIES");
    property_reset();
    EXPECT_EQ(get("ro.sf.hwvsync.disable"), "0");
}

// ATRACE_TAG is defined before Trace.h is included, so every macro here writes under the graphics
// tag and the enabled-tag mask decides whether anything reaches the descriptor.
TEST(TracerTest, WritesRecordsOnlyForEnabledTags) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A non-blocking read end makes an empty pipe return -1 at once instead of hanging the test.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    Tracer::setTraceFd(fds[1]);

    Tracer::setEnabledTags(ATRACE_TAG_VIDEO);
    { ATRACE_NAME("prepare"); }
    char buf[256];
    EXPECT_EQ(read(fds[0], buf, sizeof buf), -1);  // nothing for a disabled tag

    Tracer::setEnabledTags(ATRACE_TAG_GRAPHICS);
    {
        ATRACE_NAME("flip");
        ATRACE_INT("ZelOverlay_UpdateImage", 42);
    }
    const ssize_t n = read(fds[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    const std::string pid = std::to_string(getpid());
    // Each record is written with no separator: "B|pid|name" when the scope opens,
    // "C|pid|name|value" for the counter, and a bare "E" when the scope closes.
    EXPECT_EQ(std::string(buf, n), "B|" + pid + "|flip" + "C|" + pid + "|ZelOverlay_UpdateImage|42" + "E");

    // The tracer is process-wide, so the mask and descriptor are cleared before the pipe is
    // closed.
    Tracer::setEnabledTags(0);
    Tracer::setTraceFd(-1);
    close(fds[0]);
    close(fds[1]);
}

TEST(ContainersTest, SortedAndKeyedVectorsKeepKeyOrderAndReportMissingKeys) {
    SortedVector<key_value_pair_t<uint32_t, int*>> map;
    int a = 1, b = 2, c = 3;
    map.add(key_value_pair_t<uint32_t, int*>(30, &c));
    map.add(key_value_pair_t<uint32_t, int*>(10, &a));
    // Items are kept sorted by key whatever the insertion order: 30, 10, 20 end up as 10, 20, 30.
    map.add(key_value_pair_t<uint32_t, int*>(20, &b));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[0].key, 10u);
    EXPECT_EQ(map[2].value, &c);
    // A pair built from a key alone finds the item with that key, so 20 sits at index 1 and 25 is
    // reported missing.
    EXPECT_EQ(map.indexOf(key_value_pair_t<uint32_t, int*>(20)), 1);
    EXPECT_EQ(map.indexOf(key_value_pair_t<uint32_t, int*>(25)), NAME_NOT_FOUND);
    map.removeAt(0);  // the next item takes its position
    EXPECT_EQ(map[0].key, 20u);

    // The constructor argument is what valueFor returns for a key that is absent.
    DefaultKeyedVector<uint32_t, int*> nodes(nullptr);
    nodes.add(7, &a);
    nodes.add(7, &b);  // replaces
    EXPECT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.valueFor(7), &b);
    EXPECT_EQ(nodes.valueFor(8), nullptr);

    Vector<int> v;
    EXPECT_EQ(v.add(5), 0);
    EXPECT_EQ(v.add(6), 1);
    // Removing two items from index 1 would pass the end of a two-item vector, so nothing is
    // removed; after insertAt at index 0 the size is 3.
    EXPECT_EQ(v.removeItemsAt(1, 2), BAD_INDEX);
    EXPECT_EQ(v.insertAt(4, 0), 0);
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v.size(), 3u);

    String8 s = String8::format("[%s] %d", "q", 3);
    s.appendFormat("/%x", 255);
    EXPECT_STREQ(s.string(), "[q] 3/ff");
}

TEST(EglRecordTest, SwapAndReadBackAreRecordedInOrderAndFailOnRequest) {
    eglrecord::reset();
    // The handles are arbitrary non-null values; they appear only as hex in the recorded call
    // strings.
    EGLDisplay dpy = reinterpret_cast<EGLDisplay>(0x1);
    EGLSurface sur = reinterpret_cast<EGLSurface>(0x2);
    uint8_t pixel[4] = {9, 9, 9, 9};
    // The colour set here overwrites the 9s in the caller's buffer.
    eglrecord::setReadPixelColor(1, 2, 3, 4);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 1);
    EXPECT_EQ(pixel[3], 4);
    EXPECT_EQ(eglSwapBuffers(dpy, sur), EGL_TRUE);
    // Only the next swap fails; it sets EGL_BAD_SURFACE, and the swap after it succeeds again.
    eglrecord::failSwaps(1);
    EXPECT_EQ(eglSwapBuffers(dpy, sur), EGL_FALSE);
    EXPECT_EQ(eglGetError(), EGL_BAD_SURFACE);
    EXPECT_EQ(eglSwapBuffers(dpy, sur), EGL_TRUE);
    EXPECT_EQ(eglSwapBuffers(EGL_NO_DISPLAY, sur), EGL_FALSE);
    glReadPixels(0, 0, 1, 1, 0x1907, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    const auto calls = eglrecord::calls();
    // Six calls were made: two reads and four swaps, failed ones included, so swapCount is 4 and
    // readPixelsCount is 2.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "glReadPixels(0, 0, 1, 1, 0x1908, 0x1401)");
    EXPECT_EQ(calls[1], "eglSwapBuffers(0x1, 0x2)");
    EXPECT_EQ(eglrecord::swapCount(), 4);
    EXPECT_EQ(eglrecord::readPixelsCount(), 2);
}

TEST(CompositorStateTest, ScreenshotFreezeIsSettable) {
    // The freeze flag lives on the class rather than on an instance, so the test ends by clearing
    // it.
    LayerScreenshot::setFrozenByScreenshot(true);
    EXPECT_TRUE(LayerScreenshot::isFrozenByScreenshot());
    LayerScreenshot::setFrozenByScreenshot(false);
    EXPECT_FALSE(LayerScreenshot::isFrozenByScreenshot());
}

}  // namespace
