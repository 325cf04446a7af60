// Rules by which every language of brix reads its text alike: line markers, tab stops and digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brix {

// The longest source name a line marker sets; a longer one is cut.
constexpr size_t kMaxMarkerName = 256;

struct LineMarker {
  std::string_view name;  // from the first quotation mark on, quotation marks included
  int line = 0;           // the announced line number; 0 when the marker has none
};

// Reads a line that starts with "#" (`text` is the line without its line feed; a closing carriage
// return is dropped). A line without a quotation mark is no marker. gcc's form "# N "file" flags" ("#",
// blanks, N, blanks, the quoted name) gives the name up to its closing quotation mark. Any other line is
// read by the older rule when it has at least 12 characters after the "#": the name runs to the end of
// the line and the number starts at the seventh character ("#line N"). Numbers beyond the range of int
// saturate there; names keep at most kMaxMarkerName characters.
std::optional<LineMarker> ReadLineMarker(std::string_view text);

// The column after a tab at `column`: the next multiple of 4.
constexpr int NextTabStop(int column) { return column + 4 - column % 4; }

// Digits in `base` (10 or 16); saturates at the largest 64-bit value.
uint64_t ParseDigits(const char* digits, size_t length, int base);

}  // namespace brix
