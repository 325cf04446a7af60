// The log call: formatting, levels, the test sink, waiting and the route to standard error.
#include <gtest/gtest.h>

#include <pthread.h>

#include <quill/quill_log.h>

namespace {

// Checks that HWC_LOGI and HWC_LOGE log under the tag HWComposer at info and error levels, and
// that count with a level only counts lines at that level.
TEST(QuillLogTest, FormatsIntoTheSinkWithTagAndLevel) {
    quill::clear();
    HWC_LOGI("[%s] Initialized, ptr: 0x%x", "int open()", 0x1234);
    HWC_LOGE("open fb failed: %s", "No such file or directory");
    QUILL_LOG("Other", QUILL_LEVEL_DEBUG, "plain");
    const auto lines = quill::lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].tag, "HWComposer");
    EXPECT_EQ(lines[0].level, QUILL_LEVEL_INFO);
    EXPECT_EQ(lines[0].text, "[int open()] Initialized, ptr: 0x1234");
    EXPECT_EQ(lines[1].level, QUILL_LEVEL_ERROR);
    EXPECT_EQ(lines[2].tag, "Other");
    EXPECT_EQ(quill::count("open fb failed"), 1u);
    EXPECT_EQ(quill::count("open fb failed", QUILL_LEVEL_WARN), 0u);
    EXPECT_EQ(__quill_buf_printf(0, nullptr), -1);
}

TEST(QuillLogTest, LongLinesAreKeptWholeAndTheSinkIsBounded) {
    quill::clear();
    const std::string longText(2000, 'x');
    HWC_LOGD("%s!", longText.c_str());
    EXPECT_EQ(quill::lines().back().text, longText + "!");
    for (int i = 0; i < 20005; ++i) HWC_LOGD("line %d", i);
    const auto lines = quill::lines();
    EXPECT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.front().text, "line 5");
}

// waitFor returns false once its limit passes with no match. It returns true when another thread
// logs a matching line while it waits.
TEST(QuillLogTest, WaitForSeesALineLoggedByAnotherThread) {
    quill::clear();
    EXPECT_FALSE(quill::waitFor("never logged", 10));
    pthread_t t;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes.
    pthread_create(&t, nullptr, [](void*) -> void* {
        HWC_LOGW("[VSync] tick %d", 7);
        return nullptr;
    }, nullptr);
    EXPECT_TRUE(quill::waitFor("tick 7", 5000));
    pthread_join(t, nullptr);
}

// While routing is on, each line reaches stderr as its level letter, a slash, the tag, a colon and
// the text. The line logged after routing is turned off does not appear.
TEST(QuillLogTest, RoutesToStandardErrorOnRequest) {
    quill::setStderr(true);
    testing::internal::CaptureStderr();
    HWC_LOGW("wait for available node group...");
    quill::setStderr(false);
    HWC_LOGW("not routed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "W/HWComposer: wait for available node group...\n");
}

}  // namespace
