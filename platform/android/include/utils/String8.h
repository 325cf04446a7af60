// android::String8: an 8-bit string.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

#include <utils/Errors.h>

namespace android {

class String8 {
public:
    String8() = default;
    // A null pointer becomes the empty string, so c_str() never returns null; setTo, append and
    // the const char* comparisons follow the same rule.
    String8(const char* s) : mString(s ? s : "") {}
    // Exactly len bytes are copied, embedded NULs included, with no search for a terminator; a
    // null s gives an empty string whatever len is.
    String8(const char* s, size_t len) : mString(s ? std::string(s, len) : std::string()) {}
    String8(const std::string& s) : mString(s) {}

    static String8 format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static String8 formatV(const char* fmt, va_list args);

    const char* string() const { return mString.c_str(); }
    const char* c_str() const { return mString.c_str(); }
    size_t size() const { return mString.size(); }
    size_t length() const { return mString.size(); }
    bool isEmpty() const { return mString.empty(); }
    // The implicit conversion lets a String8 go wherever a const char* is expected; the pointer
    // stays valid only until the string is next changed or destroyed.
    operator const char*() const { return mString.c_str(); }

    void clear() { mString.clear(); }
    void setTo(const String8& other) { mString = other.mString; }
    // Returns NO_ERROR in every case, and null clears the string.
    status_t setTo(const char* s) { mString = s ? s : ""; return NO_ERROR; }
    status_t append(const String8& other) { mString += other.mString; return NO_ERROR; }
    status_t append(const char* s) { if (s) mString += s; return NO_ERROR; }
    status_t append(const char* s, size_t len) { if (s) mString.append(s, len); return NO_ERROR; }
    status_t appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    status_t appendFormatV(const char* fmt, va_list args);

    String8& operator+=(const String8& o) { mString += o.mString; return *this; }
    String8& operator+=(const char* s) { append(s); return *this; }
    bool operator==(const String8& o) const { return mString == o.mString; }
    bool operator!=(const String8& o) const { return mString != o.mString; }
    // Uses the lexicographic order of std::string, so a String8 works as a key of an ordered map
    // or a sorted vector.
    bool operator<(const String8& o) const { return mString < o.mString; }
    // Null compares equal to an empty string, so String8() == nullptr is true.
    bool operator==(const char* s) const { return mString == (s ? s : ""); }
    bool operator!=(const char* s) const { return !(*this == s); }

private:
    std::string mString;
};

}  // namespace android
