// The layer-1 validation language: each validation names a message by its module and message ids and
// describes chosen members of the structure that carries it; read into L1PointGroup records.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "l1_definition.h"
#include "l1_text.h"

namespace brix::l1 {

// Where the line shown in error lines comes from. The column runs on from file to file.
struct ValidationPosition {
  TextPosition text;
  int marker_line = 1;   // physical line of the last "#" line marker of the file, 1 when none
  std::string file_name;  // the path being parsed, or the name of the last line marker
};

// The parse state of one validation file; the scanner and grammar work on it.
class ValidationContext {
 public:
  // Starts a file: its validations go into `db`, its position counts in `position`.
  void Reset(Database& db, ValidationPosition& position, ErrorSink sink);

  ValidationPosition& position() { return *position_; }
  int errors() const { return sink_.count(); }
  int validations() const { return validations_; }
  const std::string* Keep(const char* text, size_t length) { return &texts_.emplace_back(text, length); }

  // "\"FILE\", line L: brix error: column C: Incorrect format, MESSAGE"
  void Report(const std::string& message);
  void LineMarker(const char* text, size_t length);

  // The actions of the grammar.
  void Title(const std::string& text) { group_.title = text; }
  void Module(const std::string& name);
  void Message(const std::string& name);
  void ParameterHead(const std::string& member, const std::string& description);
  void ValueKind(uint32_t kind) { point_.kind = kind; }
  void Pair(const std::string& name, uint32_t value, bool is_default);
  void DefaultName(const std::string& name);
  void Range(uint32_t first, uint32_t second);
  void DefaultNumber(uint32_t value) { point_.default_value = value; }
  void ParameterEnd();
  void ValidationEnd();

 private:
  const FieldInfo* FindMember(const std::string& name) const;

  Database* db_ = nullptr;
  const EnumInfo* module_enum_ = nullptr;
  const EnumInfo* message_enum_ = nullptr;
  ValidationPosition* position_ = nullptr;
  ErrorSink sink_;
  int validations_ = 0;
  const StructInfo* structure_ = nullptr;  // the structure carrying the current message, if known
  L1PointGroup group_;
  L1Point point_;
  std::deque<std::string> texts_;
};

// The enum of identifiers named `name`, by tag or through typedefs; nullptr when absent.
const EnumInfo* FindIdEnum(const TypeDatabase& types, const std::string& name);

// Parses one validation file's text and appends its validations to db.module_table.l1_points. Sets
// the line to 1 and the marker line to 1; the column runs on. Errors go to `sink`; returns their
// number. `validations` gets the number of validations stored.
int ParseValidations(std::string_view text, const std::string& file_name, ValidationPosition& position,
                     Database& db, const ErrorSink& sink, int& validations);

}  // namespace brix::l1
