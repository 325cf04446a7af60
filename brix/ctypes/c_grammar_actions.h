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
// A keyword's specifier with what it stands for besides its word (see `special`).
inline Specifier SpecialSpecifier(uint16_t w, uint8_t what) {
  Specifier s = MakeSpecifier(0, false, w, nullptr);
  s.special = what;
  return s;
}
// The type of a cast, sizeof or _Alignas: the specifier's word over the abstract declarator `d`.
Declarator* TypeName(ParseContext& ctx, const Specifier& specifier, Declarator* d);

// Records the declarators of one declaration as typedefs or objects and releases them.
void Declare(ParseContext& ctx, const Specifier& specifier, const DeclaratorList& list);

void OpenTaggedBody(ParseContext& ctx, int is_union, Name* tag);
void CloseBody(ParseContext& ctx, int is_union, Name* name, std::vector<Member>* members);
Name* AnonymousName(ParseContext& ctx, const char* prefix, int& counter);
std::vector<Member>* MakeMembers(ParseContext& ctx, const Specifier& specifier, const DeclaratorList& list);
// A member declaration without declarators: a member without a name when the specifier is a body
// without a tag, else nothing.
std::vector<Member>* AnonymousMember(ParseContext& ctx, const Specifier& specifier);
// Attributes before a tag or after a body, given to the record whose body closed last.
void SetRecordAttributes(ParseContext& ctx, int is_union, const Attributes& attrs);
// Attributes among a pointer's qualifiers: an alignment there is not modelled.
void PointerAttributes(ParseContext& ctx, const Attributes& attrs);
// aligned(N) and _Alignas(N): N must be a power of two.
Attributes AlignedAttribute(ParseContext& ctx, const ConstValue& alignment);
// mode(M) for the integer modes QI, HI, SI, DI, word and pointer (and byte); others are reported.
Attributes ModeAttribute(ParseContext& ctx, Name* mode);
void StaticAssert(ParseContext& ctx, const ConstValue& condition);
// A "#pragma pack" line's operation (see PackPragma).
void ApplyPackPragma(ParseContext& ctx, const ConstValue& code);
void SetBitField(Declarator* d, const ConstValue& width);
// Appends one array dimension of the given size (NoValue() for empty brackets, which counts as 0).
void AddDimension(ParseContext& ctx, Declarator* d, const ConstValue& size);

void OpenEnumBody(ParseContext& ctx, Name* tag);
Enumerator DeclareEnumerator(ParseContext& ctx, Name* name, int64_t value);
// A packed enum takes the smallest type that holds its values.
void CloseEnum(ParseContext& ctx, Name* name, std::vector<Enumerator>* list, const Attributes& attrs);

ConstValue IdentifierValue(ParseContext& ctx, Name* name);
// Both release the type name's declarator.
ConstValue CastValue(ParseContext& ctx, Declarator* type, const ConstValue& value);
ConstValue SizeOfType(ParseContext& ctx, Declarator* type);
ConstValue AlignOfType(ParseContext& ctx, Declarator* type);

}  // namespace brix::actions
