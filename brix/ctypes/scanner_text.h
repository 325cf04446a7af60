// A whole input file held in memory for a flex scanner to read in place: the text followed by the
// two zero bytes that end a scanner buffer. Reading in place keeps a token of any length linear; a
// streamed buffer rescans a long token after every refill. Also the position counters of such scanners.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace brix {

struct ScannerText {
  std::unique_ptr<char[]> data;
  size_t size = 0;  // including the two closing zero bytes

  // Reads the rest of `file`; false on a read error.
  bool Read(std::FILE* file);
  void Clear() {
    data.reset();
    size = 0;
  }
};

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
        column += 4 - column % 4;
      } else {
        ++column;
      }
    }
  }
};

}  // namespace brix
