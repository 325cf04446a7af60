// A whole input file held in memory for a flex scanner to read in place: the text followed by the
// two zero bytes that end a scanner buffer. Reading in place keeps a token of any length linear; a
// streamed buffer rescans a long token after every refill.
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

}  // namespace brix
