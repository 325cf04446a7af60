// The tracer: writes section and counter records to the trace descriptor for enabled tags.
#define ATRACE_TAG ATRACE_TAG_NEVER
#include <utils/Trace.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace android {

namespace {

// -1 means no descriptor. Every record is then dropped, both here and in isTagEnabled.
std::atomic<int> gTraceFd{-1};
std::atomic<uint64_t> gEnabledTags{0};
std::once_flag gEnvOnce;

void loadEnvironment() {
    // The environment is read at most once per process, on the first Tracer call. Later setters
    // replace what it loaded.
    std::call_once(gEnvOnce, [] {
        if (const char* tags = getenv("ANDROID_TRACE_TAGS")) {
            // Base 0 accepts decimal, hex with a 0x prefix, or octal with a leading 0. Text that
            // does not parse gives 0, which enables no tags.
            gEnabledTags.store(strtoull(tags, nullptr, 0));
        }
        if (const char* path = getenv("ANDROID_TRACE_FILE")) {
            int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) gTraceFd.store(fd);
        }
    });
}

void writeRecord(const char* buf, int len) {
    const int fd = gTraceFd.load();
    if (fd < 0 || len <= 0) return;
    // One write per record keeps records from different threads whole.
    ssize_t ignored = write(fd, buf, static_cast<size_t>(len));
    (void)ignored;
}

}  // namespace

bool Tracer::isTagEnabled(uint64_t tag) {
    loadEnvironment();
    // A tag is enabled only if it shares a bit with the mask and a descriptor is set. Otherwise
    // nothing is formatted or written.
    return (gEnabledTags.load() & tag) != 0 && gTraceFd.load() >= 0;
}

void Tracer::traceBegin(uint64_t tag, const char* name) {
    if (!isTagEnabled(tag)) return;
    char buf[1024];
    int len = snprintf(buf, sizeof buf, "B|%d|%s", getpid(), name ? name : "");
    // snprintf returns the untruncated length. If the text overflowed the buffer, the length is
    // clamped to 1023, the bytes actually held in buf without the terminator.
    writeRecord(buf, len < static_cast<int>(sizeof buf) ? len : static_cast<int>(sizeof buf) - 1);
}

void Tracer::traceEnd(uint64_t tag) {
    if (!isTagEnabled(tag)) return;
    writeRecord("E", 1);
}

void Tracer::traceCounter(uint64_t tag, const char* name, int32_t value) {
    if (!isTagEnabled(tag)) return;
    char buf[1024];
    int len = snprintf(buf, sizeof buf, "C|%d|%s|%d", getpid(), name ? name : "", value);
    writeRecord(buf, len < static_cast<int>(sizeof buf) ? len : static_cast<int>(sizeof buf) - 1);
}

void Tracer::setTraceFd(int fd) {
    loadEnvironment();
    // Loading the environment first means a later first-time load cannot replace this descriptor
    // with one opened from ANDROID_TRACE_FILE. The same holds for setEnabledTags and the mask.
    gTraceFd.store(fd);
}

int Tracer::getTraceFd() {
    loadEnvironment();
    return gTraceFd.load();
}

void Tracer::setEnabledTags(uint64_t tags) {
    loadEnvironment();
    gEnabledTags.store(tags);
}

uint64_t Tracer::getEnabledTags() {
    loadEnvironment();
    return gEnabledTags.load();
}

}  // namespace android
