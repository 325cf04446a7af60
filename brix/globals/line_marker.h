// Reading of the "#" line markers that the preprocessor leaves in definition files: both the
// "#line N "file"" form and gcc's "# N "file" flags" form.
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

}  // namespace brix
