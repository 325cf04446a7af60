// The working tables of a declaration parse: every structure, union, enum and typedef as the grammar
// met it. They hold nothing of the platform: its layouts are computed over them (TableLayout).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "layout_rules.h"
#include "name_table.h"

namespace brix {

// Array dimensions kept in the tables' shared list: `count` values from `offset`.
struct Dims {
  uint32_t offset = 0;
  uint32_t count = 0;
};

// Layout attributes written on a declaration or a type: GCC's packed, aligned(N) and mode(M), C11's
// _Alignas. Trivial, as a value of the grammar's stack: Attributes{} is none.
enum MachineMode : uint8_t { kModeNone = 0, kModeQI, kModeHI, kModeSI, kModeDI, kModeWord, kModePointer };
struct Attributes {
  uint8_t align_log2;  // 0: none; else the requested alignment is 1 << (align_log2 - 1)
  bool packed;
  uint8_t mode;  // mode(...) on an integer declaration (GCC's integer modes; word and pointer have a pointer's size)
  uint8_t vector_log2;  // vector_size(N): 0 none, else N is 1 << (vector_log2 - 1)
};
inline void MergeAttributes(Attributes& into, const Attributes& more) {
  if (more.align_log2 > into.align_log2) into.align_log2 = more.align_log2;
  into.packed = into.packed || more.packed;
  if (more.mode) into.mode = more.mode;
  if (more.vector_log2) into.vector_log2 = more.vector_log2;
}
inline uint32_t AlignmentOf(const Attributes& a) { return a.align_log2 ? 1u << (a.align_log2 - 1) : 0; }

struct Member {
  uint32_t type;
  Attributes attrs;  // packed, aligned(N) or _Alignas on the member
  Name* type_name;
  Ident name;  // only its text matters: the store and the layout read it without the parse's name
  Dims dims;
};

struct Enumerator {
  Name* name;
  int32_t value;
};

struct RecordEntry {  // a structure or union; its members are in the tables' member store
  Name* name;
  uint32_t first_member;
  uint32_t member_count;
};

struct EnumEntry {
  Name* name;
  int64_t min_value;
  int64_t max_value;
  std::vector<Enumerator> enumerators;
  bool packed = false;  // GCC's packed: the smallest type that holds the values
};

struct TypedefEntry {
  Name* name;
  uint32_t type;
  uint32_t align;  // the alignment aligned(N) gives the typedef (0: that of the aliased type)
  Name* type_name;
  Dims dims;
};

class WorkingTables {
 public:
  // Empties the tables; the names' table fields are cleared.
  void Reset();

  std::vector<RecordEntry> structs;
  std::vector<RecordEntry> unions;
  std::vector<EnumEntry> enums;
  std::vector<TypedefEntry> typedefs;
  // The first entry of a name in its table, or null.
  const RecordEntry* FindStruct(const Name* name) const { return name->struct_index < 0 ? nullptr : &structs[name->struct_index]; }
  const RecordEntry* FindUnion(const Name* name) const { return name->union_index < 0 ? nullptr : &unions[name->union_index]; }
  const EnumEntry* FindEnum(const Name* name) const { return name->enum_index < 0 ? nullptr : &enums[name->enum_index]; }
  const TypedefEntry* FindTypedef(const Name* name) const {
    return name->typedef_index < 0 ? nullptr : &typedefs[name->typedef_index];
  }
  // Enters a structure or union with a copy of `members`.
  // Sizes the member, structure and typedef stores for a text of `bytes` bytes before its first entry,
  // so that they seldom move (and fault in fresh pages for each copy) while they fill.
  void ExpectText(size_t bytes);
  void AddRecord(bool is_union, Name* name, const std::vector<Member>& members);
  // What the declaration of the record added last says about its layout besides its members
  // (packed, aligned(N), the #pragma pack in force). Kept apart, for the few records that have it.
  void SetLastRecordAttributes(bool is_union, const Attributes& attrs);
  void SetLastRecordPack(bool is_union, uint8_t pack);
  RecordAttributes AttributesOf(const RecordEntry& entry, bool is_union) const;
  std::span<const Member> MembersOf(const RecordEntry& e) const { return {member_store_.data() + e.first_member, e.member_count}; }
  void AddEnum(EnumEntry&& e);
  void AddTypedef(TypedefEntry&& e);
  Dims StoreDims(const std::vector<uint32_t>& dims);
  std::span<const uint32_t> DimsOf(Dims d) const { return {dim_pool_.data() + d.offset, d.count}; }

  // The byte order of the names that a store of these tables put into each map (as indices of the
  // stored entries, and of the enumerators in storing order), kept for the next store of the same
  // tables under another platform. Cleared by every reset.
  struct StoreOrders {
    bool valid = false;
    std::vector<uint32_t> structs, unions, enums, typedefs, enum_values;
  };
  StoreOrders store_orders;

 private:
  std::vector<uint32_t> dim_pool_;
  std::vector<Member> member_store_;  // the members of every record, one after another
  struct RecordExtras {
    uint32_t index;  // in the structures or unions
    Attributes attrs;
    uint8_t pack;
  };
  RecordExtras& LastExtras(bool is_union);
  std::vector<RecordExtras> struct_extras_, union_extras_;  // in table order
};

}  // namespace brix
