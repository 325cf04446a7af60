// Reset and release of a declaration parse's state, and the grammar's spare lists.
#include "parse_context.h"

namespace brix {

ParseContext::ParseContext() = default;
ParseContext::~ParseContext() = default;

void ParseContext::Reset(std::vector<std::string>* errors) {
  ResetParseState(errors);
  names.Clear();
  padding_ = nullptr;
}

void ParseContext::ResetKeepingNames(std::vector<std::string>* errors) {
  ResetParseState(errors);
}

// The scopes and tables clear the fields they set in the names, so they go before the names.
void ParseContext::ResetParseState(std::vector<std::string>* errors) {
  position.Reset(errors);
  tables.Reset();
  scopes.Reset();
  table_scanner.reset();
  after_paren = in_brackets = type_seen = const_expr = false;
  pending_body = 0;
  inline_depth = 0;
  attr_depth = attr_expr_parens = skip_depth = skip_return = 0;
  attr_after = 0;
  struct_counter = union_counter = enum_counter = 0;
  running_value = -1;
  parameter_size = false;
  pack_current = 0;
  pack_stack.clear();
  declarators_.Reset();
  members_.Reset();
  enumerators_.Reset();
}

void ParseContext::ReleaseParseState(bool keep_names) {
  scopes.Release();
  if (!keep_names) names.ReleaseLookup();
  declarators_.Release();
  members_.Release();
  enumerators_.Release();
}

void ParseContext::FreeDeclarators(Declarator* d) {
  while (d) {
    Declarator* next = d->next;
    d->code = 0;
    d->name = d->type_name = nullptr;
    d->dims.clear();
    d->has_value = false;
    d->attrs = Attributes{};
    d->value = NoValue();
    d->next = nullptr;
    declarators_.Give(d);
    d = next;
  }
}

void ParseContext::FreeMembers(std::vector<Member>* m) {
  if (!m) return;
  m->clear();
  members_.Give(m);
}

void ParseContext::FreeEnumerators(std::vector<Enumerator>* e) {
  if (!e) return;
  e->clear();
  enumerators_.Give(e);
}

}  // namespace brix
