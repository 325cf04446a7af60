// Pieces shared by the scanners of the definition languages (trace, variable and union-tag files):
// the "#" line markers that the preprocessor leaves in them, in both the "#line N "file"" form and
// gcc's "# N "file" flags" form, and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brix {

struct LineMarker {
  std::string name;  // from the first quotation mark on, quotation marks included
  std::optional<uint32_t> line;  // the announced line number, when the marker has one
};

// Reads a marker line (without its line feed). Markers without a quotation mark, or shorter than
// `min_length` in the "#line" form, give nullopt. In gcc's form ("#", a blank, N, a blank, the quoted
// name) the name ends at its closing quotation mark and N follows the first blank; otherwise the name
// runs to the end of the line (at most `max_name` characters) and the number starts at the seventh
// character.
std::optional<LineMarker> ReadLineMarker(std::string_view text, size_t min_length, size_t max_name);

// Digits in `base` (10 or 16); saturates at the largest 64-bit value.
uint64_t ParseDigits(const char* digits, size_t length, int base);

}  // namespace brix
