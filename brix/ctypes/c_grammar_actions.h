// Semantic actions of the C declaration grammar, kept out of the grammar file so that it reads as
// the list of productions.
#pragma once

#include <cstdint>
#include <vector>

#include "const_value.h"
#include "parse_context.h"

namespace brix::actions {

// The specifier of a declaration whose last (rightmost) type specifier is `t`.
Specifier FirstSpecifier(ParseContext& ctx, const Specifier& t);
// Merges an earlier type specifier of a declaration into the specifier to its right.
void MergeDeclarationSpecifier(ParseContext& ctx, const Specifier& t, Specifier& current);
// Merges an earlier type specifier of a member or type name into the specifier to its right.
void MergeMemberSpecifier(ParseContext& ctx, const Specifier& t, Specifier& current);
Specifier TypedefSpecifier(ParseContext& ctx, Name* name);

// Records the declarators of one declaration as typedefs or objects and releases them.
void Declare(ParseContext& ctx, const Specifier& specifier, const DeclaratorList& list);

void OpenTaggedBody(ParseContext& ctx, int is_union, Name* tag);
void CloseBody(ParseContext& ctx, int is_union, Name* name, std::vector<Member>* members);
Name* AnonymousName(ParseContext& ctx, const char* prefix, int& counter);
std::vector<Member>* MakeMembers(ParseContext& ctx, const Specifier& specifier, const DeclaratorList& list);
void SetBitField(Declarator* d, const ConstValue& width);
// Appends one array dimension of the given size (NoValue() for empty brackets, which counts as 0).
void AddDimension(ParseContext& ctx, Declarator* d, const ConstValue& size);

void OpenEnumBody(ParseContext& ctx, Name* tag);
Enumerator DeclareEnumerator(ParseContext& ctx, Name* name, int64_t value);
void CloseEnum(ParseContext& ctx, Name* name, std::vector<Enumerator>* list);

ConstValue IdentifierValue(ParseContext& ctx, Name* name);
// Both release the type name's declarator.
ConstValue CastValue(ParseContext& ctx, Declarator* type, const ConstValue& value);
ConstValue SizeOfType(ParseContext& ctx, Declarator* type);

}  // namespace brix::actions
