// The symbol scopes of a declaration parse: which tag and which ordinary identifier each name stands
// for at the current point, innermost scope first.
#pragma once

#include <cstdint>
#include <vector>

#include "const_value.h"
#include "name_table.h"
#include "spare_list.h"

namespace brix {

enum SymbolKind : uint8_t { kStructTag = 0, kUnionTag = 1, kEnumTag = 2, kTypedefSymbol = 3, kObjectSymbol = 4, kEnumeratorSymbol = 5 };

struct Binding {
  Name* name;
  Binding* outer;  // the binding this one hides, in an enclosing scope
  uint32_t depth;  // the scope that holds it (0 is the global scope)
  uint8_t kind;
  uint8_t special;  // a typedef's specifier's (see `special`)
  uint32_t type;
  ConstValue value;
};

class Scopes {
 public:
  Scopes() { Reset(); }

  // Leaves only an empty global scope; every name's bindings are cleared.
  void Reset();
  // The same, and frees the memory the bindings took.
  void Release();

  void Open() { scopes_.emplace_back(); }
  // Closes the innermost scope (the global scope stays): its names see again what it hid.
  void Close();
  // Declares in the current scope unless the name is already declared there (the first wins).
  void Declare(Name* name, uint8_t kind, uint32_t type, const ConstValue& value, uint8_t special = 0);
  // The innermost visible binding of a tag (kinds 0-2) or an ordinary name (kinds 3-5).
  static Binding* FindTag(const Name* name) { return name->tag; }
  static Binding* FindSymbol(const Name* name) { return name->symbol; }

 private:
  void Unbind();

  SpareList<Binding> bindings_;
  std::vector<std::vector<Binding*>> scopes_;
};

}  // namespace brix
