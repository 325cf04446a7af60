// The log call and its sink.
#include <quill/quill_log.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace quill {

namespace {

// The sink keeps at most this many lines; once full, each new line drops the oldest, so count and
// waitFor see only this recent window.
constexpr size_t kMaxLines = 20000;

std::mutex gLock;
std::condition_variable gLogged;
std::deque<LogLine> gLines;
std::atomic<int> gStderr{-1};  // -1: not decided yet, then from QUILL_LOG_STDERR

int64_t monotonicNs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Decides once from QUILL_LOG_STDERR: any non-empty value other than "0" turns echo on. The
// compare-exchange keeps a setStderr value stored before the first decision, and the reload
// returns whichever value won.
bool toStderr() {
    int v = gStderr.load();
    if (v < 0) {
        const char* env = getenv("QUILL_LOG_STDERR");
        v = env && env[0] && strcmp(env, "0") != 0 ? 1 : 0;
        int expected = -1;
        gStderr.compare_exchange_strong(expected, v);
        v = gStderr.load();
    }
    return v == 1;
}

char levelLetter(int level) {
    switch (level) {
        case QUILL_LEVEL_VERBOSE: return 'V';
        case QUILL_LEVEL_DEBUG: return 'D';
        case QUILL_LEVEL_INFO: return 'I';
        case QUILL_LEVEL_WARN: return 'W';
        case QUILL_LEVEL_ERROR: return 'E';
        default: return '?';
    }
}

}  // namespace

std::vector<LogLine> lines() {
    std::lock_guard<std::mutex> l(gLock);
    return std::vector<LogLine>(gLines.begin(), gLines.end());
}

void clear() {
    std::lock_guard<std::mutex> l(gLock);
    gLines.clear();
}

// Level 0 matches every level, and an empty needle matches every line because find of an empty
// string succeeds at position 0.
size_t count(const std::string& needle, int level) {
    std::lock_guard<std::mutex> l(gLock);
    size_t n = 0;
    for (const LogLine& line : gLines) {
        if ((level == 0 || line.level == level) && line.text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

// Lines logged before the call count too, since the predicate rescans the whole window on each
// wakeup; returns false only when the timeout passes with no match.
bool waitFor(const std::string& needle, int timeoutMs) {
    std::unique_lock<std::mutex> l(gLock);
    return gLogged.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] {
        for (const LogLine& line : gLines) {
            if (line.text.find(needle) != std::string::npos) return true;
        }
        return false;
    });
}

void setStderr(bool on) { gStderr.store(on ? 1 : 0); }

}  // namespace quill

// Formats into a 512-byte stack buffer first and, when the text does not fit, formats again into a
// string of the exact size. On a format error the raw format string is stored and 0 returned. The
// stderr echo happens before the sink's lock is taken.
extern "C" int __quill_buf_printf(int, const QuillLogRecord* record, ...) {
    if (!record || !record->fmt) return -1;
    va_list args;
    va_start(args, record);
    char small[512];
    va_list copy;
    // The first vsnprintf consumes its va_list, so it works on a copy and leaves args intact for
    // the second pass.
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, record->fmt, copy);
    va_end(copy);
    std::string text;
    if (n < 0) {
        text = record->fmt;
    } else if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        // One extra byte for the NUL that vsnprintf writes, trimmed afterwards: a 600-character
        // message gives n = 600, a 601-byte buffer, then a 600-character string.
        text.resize(static_cast<size_t>(n) + 1);
        vsnprintf(text.data(), text.size(), record->fmt, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);

    quill::LogLine line{record->tag ? record->tag : "", record->level, std::move(text), quill::monotonicNs()};
    if (quill::toStderr()) {
        fprintf(stderr, "%c/%s: %s\n", quill::levelLetter(line.level), line.tag.c_str(), line.text.c_str());
    }
    {
        std::lock_guard<std::mutex> l(quill::gLock);
        if (quill::gLines.size() >= quill::kMaxLines) quill::gLines.pop_front();
        quill::gLines.push_back(std::move(line));
    }
    // Notified after the lock is released; every waitFor caller wakes and rescans.
    quill::gLogged.notify_all();
    return n < 0 ? 0 : n;
}
