// Where the C scanner found the NVRAM data blocks that it skips, so that the NVRAM data parser can read
// only those blocks, with the line markers before each, instead of scanning the whole header again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brix {

struct NvramBlock {
  // A line marker between the previous block and this one, from its "#" to the end of its line, and
  // the physical line it stands on.
  struct Marker {
    std::string text;
    int line;
  };
  // The markers that can still decide the source position at the block: the last one in gcc's form
  // ("# N "file"" or "#line N "file"") and those after it.
  std::vector<Marker> markers;
  int line = 1;      // the physical line on which "BEGIN_NVRAM_DATA" stands
  std::string text;  // from "BEGIN_NVRAM_DATA" through "END_NVRAM_DATA", or to the end of the header
  bool to_end = false;  // no "END_NVRAM_DATA" closes it
};

class NvramBlocks {
 public:
  // True once a whole scan of a header noted its blocks and the scan reported nothing.
  bool complete() const { return complete_; }
  // True when the text outside the blocks holds nothing that a scanner of NVRAM blocks reads otherwise
  // than the C scanner: no NUL byte, and no "#", "//", "/*" or "BEGIN_NVRAM_DATA" inside a string, a
  // character constant or a skipped inline body; and each block starts and ends at a word boundary.
  bool exact() const { return exact_; }
  const std::vector<NvramBlock>& blocks() const { return blocks_; }

  // --- the C scanner's side; `text` is the scanned text without its two closing zero bytes ---
  void Start(const char* text, size_t size, bool has_nul);
  // Ends the notes of a scan: complete when it read the whole text and reported nothing. The notes no
  // longer point into the text.
  void Finish(bool complete);
  void Marker(const char* hash, int line);
  void Begin(const char* at, int line);
  // `end` is just after "END_NVRAM_DATA" (or the end of the text), `next` the byte that follows it.
  void End(const char* end, char next);
  // Text the C scanner skips as one thing (a string, a character constant, an inline body).
  void Skipped(const char* from, const char* to);
  void OpenSkip(const char* at) { skip_start_ = at; }
  void CloseSkip(const char* end) { Skipped(skip_start_, end); }
  const char* text_end() const { return end_; }

 private:
  const char* base_ = nullptr;
  const char* end_ = nullptr;
  const char* open_ = nullptr;  // the start of the block being skipped
  const char* skip_start_ = nullptr;
  std::vector<std::pair<const char*, int>> gap_markers_;  // since the last block, from the last in gcc's form
  std::vector<NvramBlock> blocks_;
  bool exact_ = true;
  bool complete_ = false;
};

}  // namespace brix
