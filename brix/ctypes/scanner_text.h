// The position counters of the scanners of the small definition languages. (ScannerText, the text a
// scanner reads in place, is the language runner's: language.h.)
#pragma once

#include <cstddef>

#include "language.h"
#include "text_rules.h"

namespace brix {

// Line and column of the text a scanner has read, as the error lines of the small definition languages
// show them. Both start at 1; a caller decides when they start again.
struct TextPosition {
  int line = 1;
  int column = 1;

  // Advances over `length` bytes of read text: one column per byte, a tab to the next multiple of 4,
  // a line feed to the next line at column 0.
  void Advance(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 0;
      } else if (text[i] == '\t') {
        column = NextTabStop(column);
      } else {
        ++column;
      }
    }
  }
};

}  // namespace brix
