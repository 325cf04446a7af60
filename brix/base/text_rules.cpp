// Line markers and digits, read alike by every language.
#include "text_rules.h"

#include <algorithm>
#include <limits>

namespace brix {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal digits from `pos`, saturating at the largest int; 0 without a digit.
int DecimalAt(std::string_view text, size_t pos) {
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  int64_t value = 0;
  // Multiplying before capping cannot overflow int64, since the value is at most the largest int
  // before the step; "3000000000" ends at 2147483647.
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) value = std::min(value * 10 + (text[pos] - '0'), kMax);
  return static_cast<int>(value);
}

}  // namespace

std::optional<LineMarker> ReadLineMarker(std::string_view text) {
  // Without this, a CRLF line under the older rule would keep the carriage return at the end of
  // its name.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const size_t quote = text.find('"');
  if (quote == std::string_view::npos) return std::nullopt;

  // gcc's form: "#", blanks, digits, blanks, then the quoted name.
  size_t pos = 1;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  // At least one blank must follow "#", and a digit must come next.
  if (pos > 1 && pos < text.size() && IsDigit(text[pos])) {
    const size_t digits = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const size_t after = pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    // The quotation mark must be the first character after the blanks, and at least one blank must
    // separate it from the digits.
    if (pos == quote && after < pos) {
      // A backslash skips the character after it, so an escaped quotation mark does not close the
      // name. An unclosed name runs to the end of the line.
      size_t close = quote + 1;
      while (close < text.size() && text[close] != '"') close += text[close] == '\\' && close + 1 < text.size() ? 2 : 1;
      const size_t end = close < text.size() ? close + 1 : text.size();
      return LineMarker{text.substr(quote, std::min(end - quote, kMaxMarkerName)), DecimalAt(text, digits)};
    }
  }

  if (text.size() < 13) return std::nullopt;
  // Index 6 is the first character after "#line ".
  return LineMarker{text.substr(quote, kMaxMarkerName), DecimalAt(text, 6)};
}

uint64_t ParseDigits(const char* digits, size_t length, int base) {
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = digits[i];
    // OR with 0x20 makes an upper-case letter lower case, so 'F' and 'f' both give 15.
    const uint64_t d = IsDigit(c) ? static_cast<uint64_t>(c - '0') : static_cast<uint64_t>((c | 0x20) - 'a' + 10);
    // The same test as value * base + d > max, written so that it cannot overflow.
    if (value > (std::numeric_limits<uint64_t>::max() - d) / static_cast<uint64_t>(base)) {
      return std::numeric_limits<uint64_t>::max();
    }
    value = value * static_cast<uint64_t>(base) + d;
  }
  return value;
}

}  // namespace brix
