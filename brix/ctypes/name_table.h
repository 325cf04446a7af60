// The interned identifiers of a declaration parse: equal texts share one Name, so names compare by
// address, and each name carries the per-name state of the other parts of the parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "flat_table.h"
#include "ident.h"

namespace brix {

struct Binding;

// Each part of the parse keeps its own fields of a name and clears them itself.
struct Name {
  // The text, interned for the model when the name is first read: the store takes it as it is, and
  // the name table keeps no copy of its own.
  Ident ident;
  // Scopes: the innermost visible binding of the ordinary-identifier and tag namespaces.
  Binding* symbol = nullptr;  // typedef, object or enumerator (kinds 3 to 5)
  Binding* tag = nullptr;     // structure, union or enum tag (kinds 0 to 2)
  // Working tables: the first entry of this name in each table (-1: none).
  int32_t struct_index = -1, union_index = -1, enum_index = -1, typedef_index = -1;
  uint32_t index = 0;  // in the order of interning (NameTable::At)

  std::string_view text() const { return ident.view(); }
};

// The model's name for an interned name (empty for none).
inline Ident IdentOf(const Name* name) { return name ? name->ident : Ident(); }

class NameTable {
 public:
  NameTable();
  ~NameTable();
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  // Drops every name.
  void Clear();
  // Changes whenever the names are dropped; a Name* taken under one value stays valid while the value
  // is the same.
  uint64_t epoch() const { return epoch_; }

  Name* Intern(std::string_view text);
  // The name interned `index`-th since the names were last dropped.
  Name* At(uint32_t index) { return &pool_[index]; }
  // Sizes the lookup for a text of `bytes` bytes before its first name.
  void ExpectText(size_t bytes);
  // Frees the lookup while the names stay; the next Intern builds it again.
  void ReleaseLookup();

 private:
  // The hash beside the name: a probe touches a name only when the hashes agree.
  struct Slot {
    uint64_t key_hash;
    Name* name;
    bool empty() const { return name == nullptr; }
    uint64_t hash() const { return key_hash; }
  };

  FlatTable<Slot, 3> lookup_;
  std::deque<Name> pool_;
  uint64_t epoch_ = 0;
};

}  // namespace brix
