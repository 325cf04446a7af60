// Where the scanner is in a declaration text, and the error lines of a parse, which carry that
// position as the line markers of the text name it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class ScanPosition {
 public:
  // Starts a parse: no text yet, no line marker seen, error lines appended to `errors`.
  void Reset(std::vector<std::string>* errors);
  // Error lines go to `errors` from now on.
  void SetErrors(std::vector<std::string>* errors) { errors_ = errors; }

  // The position is the end of the last matched text: `token_end` in the scanned buffer, which the
  // scanner sets after every match. Line and column are counted from it only when asked for.
  const char* token_end = nullptr;
  // The line of the last "#" line, the number it gave that line's successor, and its file name.
  int marker_line = 0;
  int64_t marker_base = 1;
  std::string file_name;

  // Starts the count at the first byte of the buffer the scanner reads.
  void StartScan(const char* base);
  // Line and column of the position: the first line is 1; the column is 1 at the start of the first
  // line and 0 after a newline, each character adds 1 and a tab moves to the next multiple of 4.
  int Line();
  int Column();
  // Follows a "#" line; `rest` is its text after the "#".
  void LineMarker(const char* rest, size_t length);
  // The line the position has in the file the last marker named.
  int ReportedLine();
  // Appends "FILE, line N: brix error: column C: MESSAGE" to the error list.
  void Report(std::string_view message);
  size_t ErrorCount() const { return errors_ ? errors_->size() : 0; }

 private:
  // Lines are counted up to `counted_`; `line_start_` is the first byte of the line that holds it.
  // The column is known up to `column_at_` on that line.
  int line_ = 1;
  const char* counted_ = nullptr;
  const char* line_start_ = nullptr;
  const char* column_at_ = nullptr;
  int column_ = 1;
  std::vector<std::string>* errors_ = nullptr;
};

}  // namespace brix
