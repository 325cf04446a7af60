// The NVRAM data parser: reads the NVRAM data blocks of a preprocessed header into the NVRAM table of
// a database, checking every LID declaration against the database's target types.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "nvram_blocks.h"
#include "nvram_context.h"

namespace brix {

class NvramParser {
 public:
  // How a parse read the header: only the blocks that the C scanner noted, or the whole text.
  enum class Route { kNone, kBlocks, kWholeText };

  NvramParser();
  ~NvramParser();
  NvramParser(const NvramParser&) = delete;
  NvramParser& operator=(const NvramParser&) = delete;

  // Makes `db` the destination and `report` the error callback, resets the line counters and lists,
  // and points the scanner at `file` (read from its current position). All three must outlive Parse.
  void Prepare(Database& db, std::FILE* file, ErrorSink report);
  // The same for a header that the C scanner has read: Parse reads only the blocks it noted in
  // `blocks` when they stand for the whole text (same tokens, lines and messages), and otherwise
  // `file` from its start. `blocks` must outlive Parse.
  void Prepare(Database& db, const NvramBlocks& blocks, std::FILE* file, ErrorSink report);
  // Reads the file to its end. Returns 0, or non-zero after a syntax error (which ends the parse).
  // Every error, of any kind, reaches the callback as two lines: "N: message" with the physical line,
  // then "FILE: line N: message" with the source position of the last line marker.
  int Parse();
  Route route() const { return route_; }
  // The error lines reported so far (two for each error).
  int error_lines() const { return context_.error_lines(); }

 private:
  bool BlocksStandForText() const;
  int ParseBlocks();

  NvramContext context_;
  std::FILE* file_ = nullptr;
  const NvramBlocks* blocks_ = nullptr;
  Route route_ = Route::kNone;
  std::string texts_[2];  // the block being read and the one before it, each with two closing zero bytes
};

}  // namespace brix
