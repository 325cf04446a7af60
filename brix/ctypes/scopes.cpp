// Opening, closing and filling the symbol scopes of a declaration parse.
#include "scopes.h"

namespace brix {

// The names bound in open scopes are the only ones whose bindings are set.
void Scopes::Unbind() {
  for (const std::vector<Binding*>& scope : scopes_)
    for (Binding* b : scope) b->name->tag = b->name->symbol = nullptr;
}

void Scopes::Reset() {
  Unbind();
  bindings_.Reset();
  scopes_.assign(1, {});  // the global scope
}

void Scopes::Release() {
  Unbind();
  bindings_.Release();
  scopes_.assign(1, {});
}

void Scopes::Close() {
  if (scopes_.size() <= 1) return;
  std::vector<Binding*>& scope = scopes_.back();
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    Binding* b = *it;
    if (b->kind <= kEnumTag)
      b->name->tag = b->outer;
    else
      b->name->symbol = b->outer;
    bindings_.Give(b);
  }
  scopes_.pop_back();
}

void Scopes::Declare(Name* name, uint8_t kind, uint32_t type, const ConstValue& value, uint8_t special) {
  const uint32_t depth = static_cast<uint32_t>(scopes_.size() - 1);
  Binding*& top = kind <= kEnumTag ? name->tag : name->symbol;
  if (top && top->depth == depth) return;
  Binding* b = bindings_.Take();
  *b = Binding{name, top, depth, kind, special, type, value};
  top = b;
  scopes_.back().push_back(b);
}

}  // namespace brix
