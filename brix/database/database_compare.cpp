// Comparison of two databases.
#include "database_compare.h"

#include <algorithm>
#include <cstdio>

namespace brix {
namespace {

// Sizes are compared first because std::equal with three iterators reads as many elements of b as
// a has.
template <class Map, class Same>
bool SameEntries(const Map& a, const Map& b, Same same) {
  // Both maps are ordered, so entries are paired by rank: equal maps need the same keys in the
  // same order, not a lookup by key.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

}  // namespace

bool CompareDatabases(const Database& a, const Database& b) {
  const ModuleTable& ma = a.module_table;
  const ModuleTable& mb = b.module_table;
  // Only the key and the name are compared; flags and class bytes may differ.
  if (!SameEntries(ma.modules, mb.modules, [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.name == y.second.name;
      })) {
    std::printf("The Module id didn't match.\n");
    return false;
  }
  if (!SameEntries(ma.saps, mb.saps, [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.name == y.second.name;
      })) {
    std::printf("The Sap id didn't match.\n");
    return false;
  }
  // Offset, size, path and the field record are not compared.
  if (!SameEntries(a.global_vars, b.global_vars, [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.table_index == y.second.table_index &&
               x.second.flag == y.second.flag && x.second.module_id == y.second.module_id;
      })) {
    std::printf("Global Variable Database didn't match.\n");
    return false;
  }
  const auto& msa = a.target_types.messages;
  const auto& msb = b.target_types.messages;
  // The walk below advances both maps in step, which relies on this size check having passed.
  if (msa.size() != msb.size()) {
    std::printf("The size of Msg IDs didn't match!\n");
    std::printf("The msg Database didn't match.\n");
    return false;
  }
  // Only the ids are compared, never the records under them, and the first differing pair is the
  // one reported.
  for (auto ia = msa.begin(), ib = msb.begin(); ia != msa.end(); ++ia, ++ib) {
    if (ia->first != ib->first) {
      // Ids are cast to int to match %d.
      std::printf("Msgid: %d vs %d didn't match\n", static_cast<int>(ia->first), static_cast<int>(ib->first));
      std::printf("The msg Database didn't match.\n");
      return false;
    }
  }
  // Both union-tag tables share one message; the second table is compared only when the first
  // matches.
  if (!SameEntries(a.union_tags, b.union_tags, [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.tag_field == y.second.tag_field;
      }) ||
      !SameEntries(a.union_tag_fields, b.union_tag_fields, [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.member == y.second.member;
      })) {
    std::printf("unionTag Database didn't match.\n");
    return false;
  }
  return true;
}

}  // namespace brix
