// The state of the protocol-stack trace parse, shared by the scanner and the grammar actions: source
// positions, the current module and next trace identifier, and the traces stored into the database.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "database.h"
#include "language.h"

namespace brix {

class PsContext {
 public:
  // Starts a file: `db` receives the traces, `sink` the error lines. The physical line restarts at 1,
  // the module and next identifier at 0; the line-marker values carry over from the previous file of
  // the same context, as the preprocessor's numbering does.
  void Reset(Database* db, ErrorSink sink);

  // --- Scanner services ---
  void NewLine() { ++physical_line_; }
  void CountLines(const char* text, size_t length);
  void LineMarker(const char* text, size_t length);
  const std::string* Keep(const char* text, size_t length) { return &kept_.emplace_back(text, length); }
  // Decimal digits; saturates at the largest 32-bit value.
  static uint32_t ParseNumber(const char* digits, size_t length);

  // "SOURCE, line N: brix ps trace error: MESSAGE" to the sink.
  void Report(const std::string& message);
  int error_count() const { return sink_.count(); }

  // --- Grammar actions ---
  void StartModule(const std::string& name, uint32_t shift);
  void AddTrace(const std::string& name, const std::string& format);
  void AddReservedTrace(const std::string& name, const std::string& format, uint32_t reserved);

 private:
  // Runs the format and size checks; false after reporting.
  bool BuildTrace(const std::string& name, const std::string& format, PsTrace& trace, int& line_breaks);

  Database* db_ = nullptr;
  ErrorSink sink_;
  std::deque<std::string> kept_;
  int physical_line_ = 1;
  int64_t marker_line_ = 1;
  int64_t marker_physical_ = 1;
  std::string source_name_;
  uint32_t module_id_ = 0;
  uint32_t next_id_ = 0;
};

// Reads `file` to its end with `context` (already Reset). Returns 0, or non-zero after a syntax error.
int ParsePsFile(PsContext& context, std::FILE* file);

}  // namespace brix
