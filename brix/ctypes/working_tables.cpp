// Filling and emptying the working tables of a declaration parse.
#include "working_tables.h"

#include <utility>
#include <vector>

namespace brix {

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
  store_orders = StoreOrders{};
}

RecordEntry WorkingTables::StoreMembers(Name* name, const std::vector<Member>& members) {
  RecordEntry e{name, static_cast<uint32_t>(member_store_.size()), static_cast<uint32_t>(members.size())};
  member_store_.insert(member_store_.end(), members.begin(), members.end());
  return e;
}
void WorkingTables::AddStruct(Name* name, const std::vector<Member>& members) {
  if (name->struct_index < 0) name->struct_index = static_cast<int32_t>(structs.size());
  structs.push_back(StoreMembers(name, members));
}
void WorkingTables::AddUnion(Name* name, const std::vector<Member>& members) {
  if (name->union_index < 0) name->union_index = static_cast<int32_t>(unions.size());
  unions.push_back(StoreMembers(name, members));
}
void WorkingTables::AddEnum(EnumEntry&& e) {
  if (e.name->enum_index < 0) e.name->enum_index = static_cast<int32_t>(enums.size());
  enums.push_back(std::move(e));
}
void WorkingTables::AddTypedef(TypedefEntry&& e) {
  if (e.name->typedef_index < 0) e.name->typedef_index = static_cast<int32_t>(typedefs.size());
  typedefs.push_back(std::move(e));
}

Dims WorkingTables::StoreDims(const std::vector<uint32_t>& dims) {
  Dims d{static_cast<uint32_t>(dim_pool_.size()), static_cast<uint32_t>(dims.size())};
  dim_pool_.insert(dim_pool_.end(), dims.begin(), dims.end());
  return d;
}

}  // namespace brix
