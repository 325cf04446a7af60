// The format scanner of layer-1 trace messages: text, conversion and after-backslash modes.
#include "l1_format.h"

#include <limits>

namespace brix::l1 {
namespace {

int TypeOfLetter(char c) {
  switch (c) {
    case 'c': case 'C': return kArgChar;
    case 'b': case 'B': return kArgByte;
    case 'd': case 'D': return kArgShort;
    case 'f': case 'F': return kArgFrame;
    case 'l': case 'L': return kArgLong;
    case 's': case 'S': return kArgString;
    default: return -1;
  }
}

int DisplayModeOfLetter(char c) {
  if (c == 'u' || c == 'U') return 1;
  if (c == 'x' || c == 'X') return 2;
  return 0;
}

}  // namespace

uint32_t ArgSize(uint32_t type) {
  switch (type) {
    case kArgShort: return 2;
    case kArgFrame: return 3;
    case kArgLong: return 4;
    default: return 1;
  }
}

bool ParseFormat(std::string_view quoted, L1Message& message) {
  enum class Mode { kText, kAfterBackslash };
  Mode mode = Mode::kText;
  std::string display;
  uint32_t bytes = message.argument_bytes;
  size_t i = 0;
  const size_t n = quoted.size();
  while (i < n) {
    const char c = quoted[i];
    if (c == '%') {
      // A conversion: "%", then "-", a width, a display-mode letter, each optional and in this order,
      // then exactly one type letter.
      display.push_back('%');
      ++i;
      L1ArgSpec spec;
      if (i < n && quoted[i] == '-') {
        spec.left_justify = 1;
        ++i;
      }
      if (i < n && quoted[i] >= '1' && quoted[i] <= '9') {
        unsigned width = 0;
        while (i < n && quoted[i] >= '0' && quoted[i] <= '9') {
          width = (width * 10 + static_cast<unsigned>(quoted[i] - '0')) % 256;
          ++i;
        }
        spec.width = static_cast<uint8_t>(width);
      }
      if (i < n && DisplayModeOfLetter(quoted[i]) != 0) {
        spec.display_mode = static_cast<uint32_t>(DisplayModeOfLetter(quoted[i]));
        ++i;
      }
      if (i >= n || TypeOfLetter(quoted[i]) < 0) return false;
      spec.type = static_cast<uint32_t>(TypeOfLetter(quoted[i]));
      ++i;
      bytes += ArgSize(spec.type);
      // The stored argument size is 16 bits wide; a format that needs more cannot be described.
      if (bytes > std::numeric_limits<uint16_t>::max()) return false;
      message.args.push_back(spec);
      mode = Mode::kText;
      continue;
    }
    if (c == '\\' && i + 1 < n && (quoted[i + 1] == 'n' || quoted[i + 1] == 't')) {
      display.push_back(quoted[i + 1] == 'n' ? '\n' : '\t');
      mode = Mode::kText;
      i += 2;
      continue;
    }
    if (c == '\\') {
      // The next character is scanned normally, so a second backslash is dropped as well.
      mode = Mode::kAfterBackslash;
      ++i;
      continue;
    }
    if (c == '"') {
      if (mode == Mode::kAfterBackslash) display.push_back('"');
      mode = Mode::kText;
    } else if (c == ' ') {
      display.push_back(' ');
      mode = Mode::kText;
    } else if (c != '\n') {
      display.push_back(c);
    }
    ++i;
  }
  message.argument_bytes = static_cast<uint16_t>(bytes);
  message.display_text = std::move(display);
  return true;
}

}  // namespace brix::l1
