// The state of one union-tag file parse: the cases of the declaration being read, the line counter,
// and the checks that store each declaration in the database's two union-tag tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "database.h"
#include "language.h"

namespace brix {

class UnionTagContext {
 public:
  void Reset(Database* db, ErrorSink sink);

  // --- Scanner services ---
  void NewLine() { ++line_; }
  const std::string* Keep(const char* text, size_t length) { return &kept_.emplace_back(text, length); }
  // "+12", "-1", "0x1F": the value modulo 2^32 (larger magnitudes saturate first).
  static uint32_t ParseNumber(const char* text, size_t length);

  // "LINE: MESSAGE" to the sink.
  void Report(const std::string& message);
  int error_count() const { return sink_.count(); }

  // --- Grammar actions ---
  void AddEnumCase(const std::string& enumerator, const std::string& member);
  void AddCase(uint32_t value, const std::string& member);
  void EndDeclaration(const std::string& structure, const std::string& tag_field, const std::string& union_field);

 private:
  Database* db_ = nullptr;
  ErrorSink sink_;
  std::deque<std::string> kept_;
  int line_ = 1;
  std::vector<std::pair<uint32_t, std::string>> cases_;
};

// Reads `file` to its end with `context` (already Reset). Returns 0, or non-zero after a syntax error.
int ParseUnionTagFile(UnionTagContext& context, std::FILE* file);

}  // namespace brix
