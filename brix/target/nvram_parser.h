// The NVRAM data parser: reads the NVRAM data blocks of a preprocessed header into the NVRAM table of
// a database, checking every LID declaration against the database's target types.
#pragma once

#include <cstdio>
#include <memory>

#include "nvram_context.h"

namespace brix {

class NvramParser {
 public:
  NvramParser();
  ~NvramParser();
  NvramParser(const NvramParser&) = delete;
  NvramParser& operator=(const NvramParser&) = delete;

  // Makes `db` the destination and `report` the error callback, resets the line counters and lists,
  // and points the scanner at `file` (read from its current position). All three must outlive Parse.
  void Prepare(Database& db, std::FILE* file, NvramErrorCallback report);
  // Reads the file to its end. Returns 0, or non-zero after a syntax error (which ends the parse).
  // Every error, of any kind, reaches the callback as two lines: "N: message" with the physical line,
  // then "FILE: line N: message" with the source position of the last line marker.
  int Parse();

 private:
  NvramContext context_;
  std::FILE* file_ = nullptr;
};

}  // namespace brix
