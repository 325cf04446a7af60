// The maker's log call and its sink.
//
// __quill_buf_printf(0, record, ...) formats record->fmt with the arguments and hands the line to
// the sink: an in-memory list that tests read (the newest 20,000 lines are kept), copied to
// standard error when routed there (quill::setStderr, or QUILL_LOG_STDERR=1 in the environment).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum {
    QUILL_LEVEL_VERBOSE = 2,
    QUILL_LEVEL_DEBUG = 3,
    QUILL_LEVEL_INFO = 4,
    QUILL_LEVEL_WARN = 5,
    QUILL_LEVEL_ERROR = 6,
};

// The three-word record: {tag, format, level}.
struct QuillLogRecord {
    const char* tag;
    const char* fmt;
    int level;
};

extern "C" int __quill_buf_printf(int buffer, const QuillLogRecord* record, ...);

#define QUILL_LOG(tag_, level_, fmt_, ...)                                         \
    do {                                                                           \
        static const QuillLogRecord quill_record_ = {tag_, fmt_, level_};         \
        __quill_buf_printf(0, &quill_record_, ##__VA_ARGS__);                      \
    } while (0)

// The composer's messages; "[%s]" messages pass __PRETTY_FUNCTION__.
#define HWC_LOG_TAG "HWComposer"
#define HWC_LOGD(fmt_, ...) QUILL_LOG(HWC_LOG_TAG, QUILL_LEVEL_DEBUG, fmt_, ##__VA_ARGS__)
#define HWC_LOGI(fmt_, ...) QUILL_LOG(HWC_LOG_TAG, QUILL_LEVEL_INFO, fmt_, ##__VA_ARGS__)
#define HWC_LOGW(fmt_, ...) QUILL_LOG(HWC_LOG_TAG, QUILL_LEVEL_WARN, fmt_, ##__VA_ARGS__)
#define HWC_LOGE(fmt_, ...) QUILL_LOG(HWC_LOG_TAG, QUILL_LEVEL_ERROR, fmt_, ##__VA_ARGS__)

namespace quill {

struct LogLine {
    std::string tag;
    int level;
    std::string text;
    int64_t timeNs;  // monotonic clock
};

std::vector<LogLine> lines();
void clear();
// Lines whose text contains `needle` (optionally at one level; 0 = any level).
size_t count(const std::string& needle, int level = 0);
// Waits until a line containing `needle` has been logged; false after timeoutMs.
bool waitFor(const std::string& needle, int timeoutMs);
void setStderr(bool on);

}  // namespace quill
