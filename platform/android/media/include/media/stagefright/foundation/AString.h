// The framework's small owned string.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace android {

class AString {
 public:
  AString() = default;
  // A null pointer yields an empty string instead of undefined behaviour.
  AString(const char *s) : mText(s ? s : "") {}  // NOLINT: implicit like the platform's
  // With null the size is ignored and the result is empty; otherwise exactly size bytes are
  // copied, embedded zero bytes included.
  AString(const char *s, size_t size) : mText(s ? std::string(s, size) : std::string()) {}

  const char *c_str() const { return mText.c_str(); }
  size_t size() const { return mText.size(); }
  bool empty() const { return mText.empty(); }
  void clear() { mText.clear(); }
  void setTo(const char *s) { mText = s ? s : ""; }
  void setTo(const char *s, size_t size) { mText.assign(s, size); }
  void append(const char *s) { mText += s ? s : ""; }
  void append(const AString &other) { mText += other.mText; }
  // Returns the index of the first match at or after start, or -1 when there is none.
  ssize_t find(const char *substring, size_t start = 0) const {
    size_t at = mText.find(substring, start);
    return at == std::string::npos ? -1 : static_cast<ssize_t>(at);
  }
  // rfind anchored at position 0 tests only the prefix, so an empty prefix is always a match.
  bool startsWith(const char *prefix) const { return mText.rfind(prefix, 0) == 0; }
  bool operator==(const AString &other) const { return mText == other.mText; }
  bool operator!=(const AString &other) const { return mText != other.mText; }

 private:
  std::string mText;
};

}  // namespace android
