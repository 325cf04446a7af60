// Line and column counting, line markers and error lines of a declaration parse.
#include "scan_position.h"

#include "text_rules.h"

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
  for (const char* p = column_at_; p < token_end; ++p) column_ = *p == '\t' ? NextTabStop(column_) : column_ + 1;
  if (token_end > column_at_) column_at_ = token_end;
  return column_;
}

// `rest` follows the marker's "#" in the text (text_rules.h has the rule).
void ScanPosition::LineMarker(const char* rest, size_t length) {
  marker_line = Line();
  if (auto marker = ReadLineMarker(std::string_view(rest - 1, length + 1))) {
    file_name.assign(marker->name);
    marker_base = marker->line;
  }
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
