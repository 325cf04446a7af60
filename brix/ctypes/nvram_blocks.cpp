// Notes on the NVRAM data blocks of a header, taken by the C scanner as it skips them.
#include "nvram_blocks.h"

#include <cstring>

namespace brix {
namespace {

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "#", optionally "line", blanks, up to nine digits, blanks and a quotation mark: a marker that sets the
// source position whatever rule of the marker forms reads it, so the markers before it no longer count.
bool IsGccForm(const char* p, const char* end) {
  ++p;
  if (end - p >= 4 && std::memcmp(p, "line", 4) == 0) p += 4;
  const char* blanks = p;
  while (p < end && IsBlank(*p)) ++p;
  if (p == blanks) return false;
  const char* digits = p;
  while (p < end && *p >= '0' && *p <= '9') ++p;
  if (p == digits || p - digits > 9) return false;
  blanks = p;
  while (p < end && IsBlank(*p)) ++p;
  return p != blanks && p < end && *p == '"';
}

}  // namespace

void NvramBlocks::Start(const char* text, size_t size, bool has_nul) {
  base_ = text;
  end_ = text + size;
  open_ = nullptr;
  skip_start_ = nullptr;
  gap_markers_.clear();
  blocks_.clear();
  exact_ = !has_nul;
  complete_ = false;
}

void NvramBlocks::Finish(bool complete) {
  if (open_) complete = false;
  base_ = end_ = open_ = skip_start_ = nullptr;
  gap_markers_.clear();
  complete_ = complete;
}

void NvramBlocks::Marker(const char* hash, int line) {
  const char* eol = static_cast<const char*>(std::memchr(hash, '\n', static_cast<size_t>(end_ - hash)));
  if (IsGccForm(hash, eol ? eol : end_)) gap_markers_.clear();
  gap_markers_.emplace_back(hash, line);
}

void NvramBlocks::Begin(const char* at, int line) {
  if (at > base_ && IsWordByte(at[-1])) exact_ = false;
  NvramBlock& block = blocks_.emplace_back();
  block.line = line;
  for (const auto& [hash, marker_line] : gap_markers_) {
    const char* eol = static_cast<const char*>(std::memchr(hash, '\n', static_cast<size_t>(end_ - hash)));
    block.markers.push_back({std::string(hash, eol ? eol : end_), marker_line});
  }
  gap_markers_.clear();
  open_ = at;
}

void NvramBlocks::End(const char* end, char next) {
  if (!open_) return;
  NvramBlock& block = blocks_.back();
  block.text.assign(open_, end);
  block.to_end = end == end_;
  if (!block.to_end && IsWordByte(next)) exact_ = false;
  open_ = nullptr;
}

void NvramBlocks::Skipped(const char* from, const char* to) {
  if (!exact_ || !from || to <= from) return;
  const std::string_view text(from, static_cast<size_t>(to - from));
  if (text.find('#') != std::string_view::npos || text.find("//") != std::string_view::npos ||
      text.find("/*") != std::string_view::npos || text.find("BEGIN_NVRAM_DATA") != std::string_view::npos)
    exact_ = false;
}

}  // namespace brix
