// The layout of the working tables' records under one platform description, remembered per record as
// it is computed, and the value of sizeof that a parse asks of the platform.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "layout_rules.h"
#include "name_table.h"
#include "type_database.h"
#include "working_tables.h"

namespace brix {

// The questions a parse asks of the platform: the values of sizeof and __alignof__ for a type name,
// and the integer type of GCC's mode attribute. Nothing else of the platform description reaches the
// grammar, so two parses of one text whose answers agree build the same working tables.
class SizeOfAnswers {
 public:
  // The sizeof (`alignment` false) or __alignof__ (true) of a type; `too_deep` is set when the type's
  // chain is deeper than the layout follows.
  virtual uint32_t Measure(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool alignment, bool& too_deep) = 0;
  // The integer word of the same signedness as `word` whose size the mode gives (0 when the platform
  // has none); word and pointer modes have the size of a pointer.
  virtual uint16_t ModeWord(uint8_t mode, uint16_t word) = 0;
  // The alignment of aligned without a value: the largest alignment of the platform's types.
  virtual uint32_t LargestAlignment() = 0;

 protected:
  ~SizeOfAnswers() = default;
};

// An enum's base type under a platform, chosen from its value range.
struct EnumBase {
  uint16_t word;
  uint32_t size;
  uint32_t align;
};

class TableLayout : public LayoutRules<TableLayout>, public SizeOfAnswers {
 public:
  // Reads `tables` as they grow; both must outlive the layout.
  TableLayout(const WorkingTables& tables, const PlatformDescription& description) : tables_(tables), description_(description) {}

  uint32_t Measure(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool alignment, bool& too_deep) override;
  uint16_t ModeWord(uint8_t mode, uint16_t word) override;
  uint32_t LargestAlignment() override;
  EnumBase EnumOf(const EnumEntry& e);
  // Lays out a structure or union into `out` (members, offsets, size, alignment, var_arrays;
  // pointer_count is left 0). A union prints its size-change lines here; sizes computed for members
  // and sizeof print nothing.
  void LayoutRecord(const RecordEntry& entry, bool is_union, StructInfo& out);

  // --- the store the type model's rules (LayoutRules) read ---
  const PlatformDescription& description() const { return description_; }
  SizeAlign EnumLayout(const Name* name);
  bool RecordLayout(Name* name, bool is_union, SizeAlign& r);
  bool TypedefOf(const Name* name, AliasView<Name*>& alias) const;

 private:
  // The layout of a record, kept under the first entry of its name.
  struct Memo {
    bool known = false;
    bool in_progress = false;  // being laid out: a record inside itself counts as size 0
    SizeAlign layout;
  };
  // Valid until the next call: a memo list grows as the tables do.
  Memo& MemoOf(const Name* name, bool is_union);
  SizeAlign LayoutEntry(const RecordEntry& entry, bool is_union, StructInfo* out);

  const WorkingTables& tables_;
  const PlatformDescription description_;
  std::vector<Memo> memos_[2];  // structures, unions
};

}  // namespace brix
