// Filling and emptying the working tables of a declaration parse.
#include "working_tables.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace brix {

// The table indices sit in the shared names, so they are reset while the entries still point to
// them; otherwise Find would index the emptied tables.
void WorkingTables::Reset() {
  // Only the names of entries carry table fields.
  for (const RecordEntry& e : structs) e.name->struct_index = -1;
  for (const RecordEntry& e : unions) e.name->union_index = -1;
  for (const EnumEntry& e : enums) e.name->enum_index = -1;
  for (const TypedefEntry& e : typedefs) e.name->typedef_index = -1;
  structs.clear();
  unions.clear();
  enums.clear();
  typedefs.clear();
  dim_pool_.clear();
  member_store_.clear();
  struct_extras_.clear();
  union_extras_.clear();
  // The saved name orders belong to these tables and must not carry over to the next parse.
  store_orders = StoreOrders{};
}

// Reserves only before the first member is stored; a 1 MiB text reserves 16384 members and 2048
// structures and typedefs, above the ratios below.
void WorkingTables::ExpectText(size_t bytes) {
  if (!member_store_.empty()) return;
  // Firmware headers hold about one member per 90 bytes and a structure or typedef per 600; reserved
  // pages that are never written take no memory.
  member_store_.reserve(bytes / 64);
  structs.reserve(bytes / 512);
  typedefs.reserve(bytes / 512);
}

// Only the first entry of a name is recorded in it, so Find returns the first even after
// duplicates; every entry stores where its members start in the shared store and how many there
// are.
void WorkingTables::AddRecord(bool is_union, Name* name, const std::vector<Member>& members) {
  std::vector<RecordEntry>& table = is_union ? unions : structs;
  int32_t& first = is_union ? name->union_index : name->struct_index;
  if (first < 0) first = static_cast<int32_t>(table.size());
  table.push_back(RecordEntry{name, static_cast<uint32_t>(member_store_.size()), static_cast<uint32_t>(members.size())});
  member_store_.insert(member_store_.end(), members.begin(), members.end());
}
void WorkingTables::AddEnum(EnumEntry&& e) {
  if (e.name->enum_index < 0) e.name->enum_index = static_cast<int32_t>(enums.size());
  enums.push_back(std::move(e));
}
void WorkingTables::AddTypedef(TypedefEntry&& e) {
  if (e.name->typedef_index < 0) e.name->typedef_index = static_cast<int32_t>(typedefs.size());
  typedefs.push_back(std::move(e));
}

// Appends the values to the shared pool and returns their position and count for DimsOf.
Dims WorkingTables::StoreDims(const std::vector<uint32_t>& dims) {
  Dims d{static_cast<uint32_t>(dim_pool_.size()), static_cast<uint32_t>(dims.size())};
  dim_pool_.insert(dim_pool_.end(), dims.begin(), dims.end());
  return d;
}

// Must follow an AddRecord of the same kind; reusing the last extras keeps the list sorted by
// index, which AttributesOf's binary search needs.
WorkingTables::RecordExtras& WorkingTables::LastExtras(bool is_union) {
  std::vector<RecordExtras>& extras = is_union ? union_extras_ : struct_extras_;
  const uint32_t index = static_cast<uint32_t>((is_union ? unions : structs).size() - 1);
  if (extras.empty() || extras.back().index != index) extras.push_back(RecordExtras{index, Attributes{}, 0});
  return extras.back();
}

void WorkingTables::SetLastRecordAttributes(bool is_union, const Attributes& attrs) {
  // Attributes with neither packed nor an alignment add no extras entry.
  if (attrs.packed || attrs.align_log2) LastExtras(is_union).attrs = attrs;
}

void WorkingTables::SetLastRecordPack(bool is_union, uint8_t pack) {
  if (pack) LastExtras(is_union).pack = pack;
}

RecordAttributes WorkingTables::AttributesOf(const RecordEntry& entry, bool is_union) const {
  const std::vector<RecordExtras>& extras = is_union ? union_extras_ : struct_extras_;
  if (extras.empty()) return {};
  // The index comes from the entry's address, so `entry` must be an element of the table itself,
  // not a copy.
  const uint32_t index = static_cast<uint32_t>(&entry - (is_union ? unions : structs).data());
  const auto it = std::lower_bound(extras.begin(), extras.end(), index, [](const RecordExtras& e, uint32_t i) { return e.index < i; });
  if (it == extras.end() || it->index != index) return {};
  return RecordAttributes{it->attrs.packed, AlignmentOf(it->attrs), it->pack};
}

}  // namespace brix
