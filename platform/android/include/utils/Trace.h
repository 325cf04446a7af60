// The platform tracer: section begin/end and counters written to the trace file descriptor when
// the tag is enabled. Formats: "B|<pid>|<name>", "E", "C|<pid>|<name>|<value>".
// A source file defines ATRACE_TAG (for example ATRACE_TAG_GRAPHICS) before including this header.
#pragma once
#include <cstdint>

#define ATRACE_TAG_NEVER 0
#define ATRACE_TAG_ALWAYS (1ULL << 0)
#define ATRACE_TAG_GRAPHICS (1ULL << 1)
#define ATRACE_TAG_INPUT (1ULL << 2)
#define ATRACE_TAG_VIEW (1ULL << 3)
#define ATRACE_TAG_AUDIO (1ULL << 8)
#define ATRACE_TAG_VIDEO (1ULL << 9)

#ifndef ATRACE_TAG
#define ATRACE_TAG ATRACE_TAG_NEVER
#endif

namespace android {

class Tracer {
public:
    static bool isTagEnabled(uint64_t tag);
    static void traceBegin(uint64_t tag, const char* name);
    static void traceEnd(uint64_t tag);
    static void traceCounter(uint64_t tag, const char* name, int32_t value);

    // Where the trace goes and which tags are on. Initially nothing is traced; the environment
    // variables ANDROID_TRACE_TAGS (a number, e.g. 0x2) and ANDROID_TRACE_FILE (a path opened for
    // appending) preset both at the first trace call.
    static void setTraceFd(int fd);
    static int getTraceFd();
    static void setEnabledTags(uint64_t tags);
    static uint64_t getEnabledTags();
};

class ScopedTrace {
public:
    ScopedTrace(uint64_t tag, const char* name) : mTag(tag) { Tracer::traceBegin(tag, name); }
    ~ScopedTrace() { Tracer::traceEnd(mTag); }
    ScopedTrace(const ScopedTrace&) = delete;
    ScopedTrace& operator=(const ScopedTrace&) = delete;

private:
    uint64_t mTag;
};

}  // namespace android

#define ATRACE_CONCAT_(a, b) a##b
#define ATRACE_CONCAT(a, b) ATRACE_CONCAT_(a, b)
#define ATRACE_NAME(name) ::android::ScopedTrace ATRACE_CONCAT(___tracer, __LINE__)(ATRACE_TAG, name)
#define ATRACE_CALL() ATRACE_NAME(__FUNCTION__)
#define ATRACE_BEGIN(name) ::android::Tracer::traceBegin(ATRACE_TAG, name)
#define ATRACE_END() ::android::Tracer::traceEnd(ATRACE_TAG)
#define ATRACE_INT(name, value) ::android::Tracer::traceCounter(ATRACE_TAG, name, value)
#define ATRACE_ENABLED() ::android::Tracer::isTagEnabled(ATRACE_TAG)
