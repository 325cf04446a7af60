// The state of one NVRAM data parse, shared by the scanner and the grammar actions: source positions,
// the LID header being read, the collected fields, bit definitions and named values, and the checks
// of each declaration against the target types.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "language.h"
#include "nvram_blocks.h"
#include "type_database.h"

namespace brix {

class NvramContext {
 public:
  // Empties every list, sets the three line counters to 1 and makes `db` and `report` current.
  void Reset(Database* db, ErrorSink report);

  // --- Scanner services ---
  void NewLine() { ++physical_line_; }
  void CountLines(const char* text, size_t length);
  // A "#" line: `# N "file" flags` or `#line N "file"`; sets the source file and line.
  void LineDirective(const char* text, size_t length);
  // Goes on at a block of a header read in blocks: the line markers before it, then its first line.
  void EnterBlock(const NvramBlock& block);
  // Called by the scanner where its text ends: true when it switched to another text to read on.
  std::function<bool()> next_text;
  // Token texts live until the next Reset.
  const std::string* Keep(const char* text, size_t length) { return &kept_.emplace_back(text, length); }
  const std::string* Keep(std::string text) { return &kept_.emplace_back(std::move(text)); }
  // Digits in the given base; saturates at the largest 64-bit value.
  static uint64_t ParseNumber(const char* digits, size_t length, int base);

  // --- Errors ---
  // Reports one message twice: with the physical line, then with the source file and line.
  void Report(const std::string& message);
  int error_lines() const { return report_.count(); }

  // --- Record-count expressions (wrapping 64-bit arithmetic; division by zero gives 0) ---
  static int64_t NumberValue(uint64_t number);
  static int64_t Add(int64_t a, int64_t b);
  static int64_t Subtract(int64_t a, int64_t b);
  static int64_t Multiply(int64_t a, int64_t b);
  static int64_t Divide(int64_t a, int64_t b);
  static int64_t Remainder(int64_t a, int64_t b);
  // The value of a target enumeration constant; an unknown name is reported and counts as 0.
  int64_t IdentifierValue(const std::string& name);

  // --- Grammar actions ---
  void SetHeaderMultiple(bool multiple) { multiple_ = multiple ? 1 : 0; }
  void SetHeaderVersion(uint64_t version);
  void SetHeaderVersionText(const std::string& text);
  void AddNamedValue(uint64_t number, const std::string& text);
  void AddBitDef(const std::string& name, uint64_t width, const std::string* description);
  void DiscardBitDefs();
  void AddFieldEntry(const std::string& path);
  void AddFieldNote(const std::string& path, const std::string& text);
  void FinishLidWithFields(const std::string& lid, const std::string& type_name, int64_t count);
  void FinishLidWithoutFields(const std::string& lid, const std::string& type_name, int64_t count);

  int physical_line() const { return physical_line_; }

 private:
  struct FieldEntry {
    std::string path;
    std::vector<NvramBitDef> bits;
    uint64_t total_width = 0;
  };
  struct FieldNote {
    std::string path;
    std::string text;
  };
  // What a field path names inside the outer structure.
  struct Member {
    FieldInfo* field = nullptr;  // the last named member (its note takes a description)
    uint32_t offset = 0;         // byte offset inside the outer structure
    uint64_t size = 0;           // size of the named object (an element when indexed)
  };

  std::optional<Member> ResolvePath(const StructInfo& outer, const std::string& path);
  // A record that a lookup in db_'s target types found, to be changed (its members' notes).
  StructInfo* MutableRecord(const StructInfo* record);
  // The structure that a LID's type name resolves to in the target types (null when none). The last
  // answer is kept: neighbouring declarations often share their type, and the parse adds no records.
  const StructInfo* ResolveType(const std::string& type_name);
  void CheckLidAndCount(const std::string& lid, int64_t count, const char* count_message,
                        uint32_t* lid_value, uint32_t* record_count);
  void StoreRecord(NvramRecord record);
  void ApplyNotes(const StructInfo& outer, const std::string& type_name);
  void ClearDeclaration();

  Database* db_ = nullptr;
  ErrorSink report_;
  std::deque<std::string> kept_;

  int physical_line_ = 1;
  int directive_line_ = 1;       // the line number that the last directive announced
  int directive_physical_ = 1;   // the physical line on which it stood
  std::string source_file_;

  bool resolved_ = false;
  std::string resolved_name_;
  const StructInfo* resolved_record_ = nullptr;

  uint16_t version_ = 0;
  uint8_t multiple_ = 0;
  std::vector<FieldEntry> fields_;
  std::vector<FieldNote> notes_;
  std::vector<NvramBitDef> bits_;
  uint64_t bits_width_ = 0;
  std::vector<NvramNamedValue> values_;
  std::vector<uint64_t> wide_values_;  // the numbers of values_ before narrowing, for the width check
};

}  // namespace brix
