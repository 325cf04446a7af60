// Line markers and numbers of the definition files.
#include "definition_text.h"

#include <limits>

namespace brix {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits from `pos`; nullopt without a digit, saturating at the largest 32-bit value.
std::optional<uint32_t> DecimalAt(std::string_view text, size_t pos) {
  // With no digit at `pos` the marker carries no number, and LineMarker::line stays empty.
  if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
  uint64_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
    // Clamping on every step keeps `value` below 10 * 2^32 + 9, so the uint64_t never wraps
    // however many digits follow. For example, "99999999999" gives 4294967295.
    if (value > std::numeric_limits<uint32_t>::max()) value = std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<LineMarker> ReadLineMarker(std::string_view text, size_t min_length, size_t max_name) {
  // A carriage return left by CRLF line ends is dropped so it does not end up in the name.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  size_t quote = text.find('"');
  if (quote == std::string_view::npos) return std::nullopt;

  // gcc's form: "#", blanks, digits, blanks, then the quoted name.
  size_t pos = 1;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos > 1 && pos < text.size() && IsDigit(text[pos])) {
    size_t digits = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    size_t after = pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    // The blanks after the digits must end exactly at the first quotation mark. Anything else
    // falls back to the "#line" reading below.
    if (pos == quote && after < pos) {
      size_t close = quote + 1;
      while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
      size_t end = close < text.size() ? close + 1 : text.size();
      LineMarker marker;
      // The name keeps both quotation marks and drops the flags that follow them. `max_name` still
      // caps its length.
      marker.name = std::string(text.substr(quote, std::min(end - quote, max_name)));
      marker.line = DecimalAt(text, digits);
      return marker;
    }
  }

  // `min_length` applies only here. The gcc form was accepted above, however short.
  if (text.size() < min_length) return std::nullopt;
  LineMarker marker;
  marker.name = std::string(text.substr(quote, max_name));
  // Index 6 is the first character after the six-character "#line " prefix.
  marker.line = DecimalAt(text, 6);
  return marker;
}

uint64_t ParseDigits(const char* digits, size_t length, int base) {
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = digits[i];
    // `c | 0x20` folds 'A'–'F' to 'a'–'f', so both cases give 10–15. The characters are expected
    // to be digits of `base`.
    uint64_t d = IsDigit(c) ? static_cast<uint64_t>(c - '0') : static_cast<uint64_t>((c | 0x20) - 'a' + 10);
    // This tests value * base + d > max without overflowing, by comparing against (max - d) / base
    // before multiplying.
    if (value > (std::numeric_limits<uint64_t>::max() - d) / static_cast<uint64_t>(base)) {
      return std::numeric_limits<uint64_t>::max();
    }
    value = value * static_cast<uint64_t>(base) + d;
  }
  return value;
}

}  // namespace brix
