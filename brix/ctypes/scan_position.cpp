// Line and column counting, line markers and error lines of a declaration parse.
#include "scan_position.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brix {

void ScanPosition::Reset(std::vector<std::string>* errors) {
  errors_ = errors;
  StartScan(nullptr);
  marker_line = 0;
  marker_base = 1;
  file_name.clear();
}

void ScanPosition::StartScan(const char* base) {
  token_end = counted_ = line_start_ = column_at_ = base;
  line_ = 1;
  column_ = 1;
}

int ScanPosition::Line() {
  if (token_end > counted_) {
    const char* p = counted_;
    const char* end = token_end;
    while (const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
      ++line_;
      p = static_cast<const char*>(nl) + 1;
      line_start_ = p;
    }
    counted_ = end;
  }
  return line_;
}

int ScanPosition::Column() {
  Line();
  // Continue from the column already known on this line: many reports on one long line stay linear.
  if (column_at_ < line_start_) {
    column_at_ = line_start_;
    column_ = 0;
  }
  for (const char* p = column_at_; p < token_end; ++p) column_ += *p == '\t' ? 4 - column_ % 4 : 1;
  if (token_end > column_at_) column_at_ = token_end;
  return column_;
}

namespace {

// A line number beyond the range of int saturates there: a marker never wraps to a small or negative line.
int64_t ParseDecimal(const char* p, const char* end) {
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') v = std::min(v * 10 + (*p++ - '0'), kMax);
  return v;
}

}  // namespace

// Two forms are followed: the preprocessor's `# N "file" flags` (N after the first blank, the name up
// to its closing quotation mark) and `#line N "file"` with the older rule (the number at the sixth
// character, the name to the line end).
void ScanPosition::LineMarker(const char* rest, size_t length) {
  marker_line = Line();
  const char* end = rest + length;
  const char* quote = static_cast<const char*>(std::memchr(rest, '"', length));
  if (!quote) return;
  const char* p = rest;
  if (p < end && (*p == ' ' || *p == '\t')) {
    const char* digits = p + 1;
    const char* q = digits;
    while (q < end && *q >= '0' && *q <= '9') ++q;
    if (q > digits && q < end && (*q == ' ' || *q == '\t') && q + 1 == quote) {
      const char* close = quote + 1;
      while (close < end && *close != '"') close += (*close == '\\' && close + 1 < end) ? 2 : 1;
      if (close < end) ++close;  // the closing quotation mark belongs to the name
      file_name.assign(quote, std::min<size_t>(close - quote, 256));
      marker_base = ParseDecimal(digits, q);
      return;
    }
  }
  if (length < 12) return;
  file_name.assign(quote, std::min<size_t>(end - quote, 256));
  marker_base = ParseDecimal(rest + 5, end);
}

int ScanPosition::ReportedLine() {
  const int64_t line = marker_base + (Line() - marker_line) - 1;
  return static_cast<int>(std::clamp<int64_t>(line, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void ScanPosition::Report(std::string_view message) {
  if (!errors_) return;
  std::string text = file_name;
  text += ", line ";
  text += std::to_string(ReportedLine());
  text += ": brix error: column ";
  text += std::to_string(Column());
  text += ": ";
  text += message;
  errors_->push_back(std::move(text));
}

}  // namespace brix
