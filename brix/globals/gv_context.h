// The state of one global-variable definition parse, shared by the scanner and the grammar actions:
// source position, the definition being read, and the resolution of every value against the target
// types into a GvRecord.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "language.h"
#include "scanner_text.h"

namespace brix {

class GvContext {
 public:
  // Starts a file: `db` receives the records, `list` is the job's global-variable list (appended to,
  // never emptied here), `sink` gets the error lines. Position counters restart.
  void Reset(Database* db, std::vector<std::string>* list, ErrorSink sink);

  // --- Scanner services ---
  // Every matched text passes here (TextPosition's line and column).
  void Advance(const char* text, size_t length) { position_.Advance(text, length); }
  void LineMarker(const char* text, size_t length);
  const std::string* Keep(const char* text, size_t length) { return &kept_.emplace_back(text, length); }
  const std::string* Keep(std::string text) { return &kept_.emplace_back(std::move(text)); }

  // "\"NAME\", line N: brix error: column C: Incorrect format, MESSAGE" to the sink.
  void Report(const std::string& message);
  int error_count() const { return sink_.count(); }

  // --- Grammar actions ---
  void SetModule(const std::string& name);
  void SetSpecifier(const std::string& name, bool pointer, uint64_t count);
  void SetEmptyPrefix() { empty_prefix_ = true; }
  void SetSeparator(const char* separator) { separator_ = separator; }
  // A component of the prefix followed by the separator last set; the first one is the real global
  // variable and goes into the list.
  void AddPrefixComponent(const std::string& component, bool first);
  void AddMember(const std::string& path, const std::string& value_name);
  void EndDefinition();

 private:
  enum class BaseKind { kNone, kStruct, kUnion, kTypedef };
  // What a chain of "." components names inside a structure or union.
  struct Located {
    uint32_t offset = 0;
    FieldInfo field;
  };
  struct Subscripts {
    std::string name;
    std::vector<std::pair<uint64_t, std::optional<uint64_t>>> items;  // index, dimension
  };

  static std::optional<Subscripts> SplitComponent(const std::string& component);
  const StructInfo* Record(uint32_t type, std::string_view type_name, bool follow_typedef) const;
  const StructInfo* BaseRecord() const;
  uint32_t PointerSize() const;
  // Row-major index of subscripts that all carry their dimension; reports and returns nullopt else.
  std::optional<uint64_t> ElementIndex(const Subscripts& subs, const std::string& text);
  std::optional<Located> LookupMember(const StructInfo& record, const std::string& component) const;
  std::optional<Located> DotChain(const StructInfo& record, const std::string& chain, const std::string& text);
  void AddRealVariable(const std::string& path, const std::string& value_name);
  void AddPrefixedValue(const std::string& path, const std::string& value_name);
  void Store(const std::string& value_name, GvRecord record);

  Database* db_ = nullptr;
  std::vector<std::string>* list_ = nullptr;
  ErrorSink sink_;
  std::deque<std::string> kept_;

  TextPosition position_{1, 0};  // the physical line and the column
  int marker_physical_ = 1;
  std::string source_name_;

  uint32_t module_id_ = 0xFFFFFFFFu;
  BaseKind base_kind_ = BaseKind::kNone;
  std::string base_name_;
  bool pointer_ = false;
  uint64_t array_count_ = 1;
  bool empty_prefix_ = false;
  std::string separator_;
  std::string first_component_;
  std::string first_separator_;
  std::string prefix_rest_;  // the prefix after its first component and separator
  uint32_t first_index_ = 0;
};

}  // namespace brix
