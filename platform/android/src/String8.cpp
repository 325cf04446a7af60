// Formatting for String8.
#include <utils/String8.h>

#include <cstdio>
#include <vector>

namespace android {

String8 String8::formatV(const char* fmt, va_list args) {
    String8 result;
    result.appendFormatV(fmt, args);
    return result;
}

String8 String8::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    String8 result = formatV(fmt, args);
    va_end(args);
    return result;
}

status_t String8::appendFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    status_t result = appendFormatV(fmt, args);
    va_end(args);
    return result;
}

status_t String8::appendFormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // A null buffer with size 0 only measures. vsnprintf returns the length without the
    // terminator, for example 5 for "%d" with 12345. It runs on a copy because this pass consumes
    // the va_list, and args is needed again below.
    const int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return BAD_VALUE;
    // One extra byte holds the terminator that vsnprintf writes. Only the n text bytes are
    // appended.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    vsnprintf(buf.data(), buf.size(), fmt, args);
    mString.append(buf.data(), static_cast<size_t>(n));
    return NO_ERROR;
}

}  // namespace android
