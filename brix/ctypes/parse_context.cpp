// Reset and release of a declaration parse's state, and the grammar's spare lists.
#include "parse_context.h"

namespace brix {

ParseContext::ParseContext() = default;
ParseContext::~ParseContext() = default;

void ParseContext::Reset(std::vector<std::string>* errors) {
  ResetParseState(errors);
  names.Clear();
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
  pack_current = 0;
  pack_stack.clear();
  declarator_pool_.clear();
  free_declarators_.clear();
  member_pool_.clear();
  free_members_.clear();
  enumerator_pool_.clear();
  free_enumerators_.clear();
}

void ParseContext::ReleaseParseState() {
  scopes.Release();
  if (!keep_names) names.ReleaseLookup();
  std::deque<Declarator>().swap(declarator_pool_);
  std::vector<Declarator*>().swap(free_declarators_);
  std::deque<std::vector<Member>>().swap(member_pool_);
  std::vector<std::vector<Member>*>().swap(free_members_);
  std::deque<std::vector<Enumerator>>().swap(enumerator_pool_);
  std::vector<std::vector<Enumerator>*>().swap(free_enumerators_);
}

Declarator* ParseContext::NewDeclarator() {
  if (free_declarators_.empty()) return &declarator_pool_.emplace_back();
  Declarator* d = free_declarators_.back();
  free_declarators_.pop_back();
  return d;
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
    free_declarators_.push_back(d);
    d = next;
  }
}

std::vector<Member>* ParseContext::NewMembers() {
  if (free_members_.empty()) return &member_pool_.emplace_back();
  std::vector<Member>* m = free_members_.back();
  free_members_.pop_back();
  return m;
}

void ParseContext::FreeMembers(std::vector<Member>* m) {
  if (!m) return;
  m->clear();
  free_members_.push_back(m);
}

std::vector<Enumerator>* ParseContext::NewEnumerators() {
  if (free_enumerators_.empty()) return &enumerator_pool_.emplace_back();
  std::vector<Enumerator>* e = free_enumerators_.back();
  free_enumerators_.pop_back();
  return e;
}

void ParseContext::FreeEnumerators(std::vector<Enumerator>* e) {
  if (!e) return;
  e->clear();
  free_enumerators_.push_back(e);
}

}  // namespace brix
