// The working tables of a declaration parse: every structure, union, enum and typedef as the grammar
// met it, the layouts of their records under the parse's platform, and the watch over a second
// platform that tells whether its parse of the same text would build the same tables.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "layout_rules.h"
#include "name_table.h"
#include "type_database.h"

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
};
inline void MergeAttributes(Attributes& into, const Attributes& more) {
  if (more.align_log2 > into.align_log2) into.align_log2 = more.align_log2;
  into.packed = into.packed || more.packed;
  if (more.mode) into.mode = more.mode;
}
inline uint32_t AlignmentOf(const Attributes& a) { return a.align_log2 ? 1u << (a.align_log2 - 1) : 0; }

struct Member {
  uint32_t type;
  Attributes attrs;  // packed, aligned(N) or _Alignas on the member
  Name* type_name;
  Name* name;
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
  uint32_t size;
  uint32_t align;
  uint16_t base_word;
  std::vector<Enumerator> enumerators;
  // The same three for the twin description (see WorkingTables::WatchTwin), while it is watched.
  uint32_t twin_size = 0;
  uint32_t twin_align = 0;
  uint16_t twin_base_word = 0;
};

struct TypedefEntry {
  Name* name;
  uint32_t type;
  uint32_t align;  // the alignment aligned(N) gives the typedef (0: that of the aliased type)
  Name* type_name;
  Dims dims;
};

class WorkingTables : public LayoutRules<WorkingTables> {
 public:
  // Empties the tables and takes the layout of `description`; the names' table fields are cleared.
  void Reset(const PlatformDescription& description);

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
  // Enter a structure or union with a copy of `members`.
  void AddStruct(Name* name, const std::vector<Member>& members);
  // What the declaration of the record added last says about its layout besides its members
  // (packed, aligned(N), the #pragma pack in force). Kept apart, for the few records that have it.
  void SetLastRecordAttributes(bool is_union, const Attributes& attrs);
  void SetLastRecordPack(bool is_union, uint8_t pack);
  RecordAttributes AttributesOf(const RecordEntry& entry, bool is_union) const;
  void AddUnion(Name* name, const std::vector<Member>& members);
  std::span<const Member> MembersOf(const RecordEntry& e) const { return {member_store_.data() + e.first_member, e.member_count}; }
  void AddEnum(EnumEntry&& e);
  void AddTypedef(TypedefEntry&& e);
  Dims StoreDims(const std::vector<uint32_t>& dims);
  std::span<const uint32_t> DimsOf(Dims d) const { return {dim_pool_.data() + d.offset, d.count}; }

  // The byte order of the names that a store of these tables put into each map (as indices of the
  // stored entries, and of the enumerators in storing order), kept for the next store of the same
  // tables (see AdoptTwin). Cleared by every reset.
  struct StoreOrders {
    bool valid = false;
    std::vector<uint32_t> structs, unions, enums, typedefs, enum_values;
  };
  StoreOrders store_orders;

  // --- layout: the store the type model's rules (LayoutRules) read ---
  const PlatformDescription& description() const { return description_; }
  SizeAlign EnumLayout(const Name* name) const;
  bool RecordLayout(Name* name, bool is_union, SizeAlign& r);
  bool TypedefOf(const Name* name, AliasView<Name*>& alias) const;
  // Lays out a structure or union into `out` (members, offsets, size, alignment, var_arrays;
  // pointer_count is left 0). A union prints its size-change lines here; sizes computed for members
  // and sizeof print nothing.
  void LayoutRecord(const RecordEntry& entry, bool is_union, StructInfo& out);
  // Forgets the remembered record layouts (the tables' names are laid out again on demand).
  void ClearLayoutCache();

  // --- the same text for a second platform ---
  // The grammar computes only two things from the platform description: the values of sizeof and
  // the base type of each enum. While a twin description is watched, each is also computed for it,
  // as a parse under that description would compute it at the same point. If every sizeof gives the
  // same value both ways, that parse would build exactly these tables, except for the enums' base
  // types, and AdoptTwin turns the tables into its result. Call after Reset, before the grammar.
  void WatchTwin(const PlatformDescription& twin);
  // True when a twin was watched through the whole parse and every sizeof agreed.
  bool twin_agrees() const { return twin_watched_ && twin_agrees_; }
  // Only when twin_agrees(): takes the twin description and the enums' twin base types.
  void AdoptTwin();
  // The value sizeof gives for a type name: its size, and the twin's check. `too_deep` is set when
  // the type's chain is deeper than the rules follow.
  uint32_t SizeOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool& too_deep);
  // The same for __alignof__, _Alignof and _Alignas.
  uint32_t AlignOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool& too_deep);
  // The integer word of the same signedness as `word` whose size GCC's mode gives (0 when the
  // description has none); checked against the twin, as the size of a word or pointer may differ.
  uint16_t ModeWord(uint8_t mode, uint16_t word);
  // Fills an enum's base word, size and alignment (and the twin's) from its value range; a packed
  // enum takes the smallest type that holds its values whatever the description's enum mode.
  void ChooseEnumBase(EnumEntry& e, bool packed = false);

 private:
  SizeAlign LayoutEntry(const RecordEntry& entry, bool is_union, StructInfo* out);
  uint32_t MeasureTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool& too_deep, bool alignment);
  bool Cached(const Name* name, bool is_union, SizeAlign& r) const;
  void Remember(Name* name, bool is_union, SizeAlign r);
  void DropTwinLayouts();
  RecordEntry StoreMembers(Name* name, const std::vector<Member>& members);

  PlatformDescription description_{};
  std::vector<uint32_t> dim_pool_;
  std::vector<Member> member_store_;
  struct RecordExtras {
    uint32_t index;  // in the structures or unions
    Attributes attrs;
    uint8_t pack;
  };
  RecordExtras& LastExtras(bool is_union);
  std::vector<RecordExtras> struct_extras_, union_extras_;  // in table order  // the members of every record, one after another

  // The twin: its description, whether it is watched and still agrees, and while its layouts are being
  // computed (in_twin_: description_ holds the twin's, the records' layouts are remembered apart).
  PlatformDescription twin_description_{};
  bool twin_watched_ = false;
  bool twin_agrees_ = false;
  bool in_twin_ = false;
  std::unordered_map<const Name*, SizeAlign> twin_struct_memo_, twin_union_memo_;
};

}  // namespace brix
