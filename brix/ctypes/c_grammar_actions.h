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
// _Complex or _Atomic, which modify the type that the other specifiers give.
inline Specifier ModifierSpecifier(uint8_t what) {
  Specifier s = MakeSpecifier(0, false, 0, nullptr);
  s.modifiers = what;
  return s;
}
// The type of a cast, sizeof or _Alignas: the specifier's word over the abstract declarator `d`.
Declarator* TypeName(ParseContext& ctx, const ParseRun& run, const Specifier& specifier, Declarator* d);

// Records the declarators of one declaration as typedefs or objects and releases them.
void Declare(ParseContext& ctx, const ParseRun& run, const Specifier& specifier, const DeclaratorList& list);

// `keyword` is the specifier of "struct" or "union" with the attributes written on it.
void OpenTaggedBody(ParseContext& ctx, const Specifier& keyword, Name* tag);
// Enters the record; a body without a tag (null) gets a numbered name. Returns the record's name.
Name* CloseBody(ParseContext& ctx, const ParseRun& run, const Specifier& keyword, Name* tag, std::vector<Member>* members);
// Appends the members of one member declaration to `members` and releases its declarators.
void AddMembers(ParseContext& ctx, const ParseRun& run, std::vector<Member>& members, const Specifier& specifier, const DeclaratorList& list);
// A member declaration without declarators: a member without a name when the specifier is a body
// without a tag, else nothing.
void AddAnonymousMember(std::vector<Member>& members, const Specifier& specifier);
// A declarator after `count` asterisks (the type code keeps the count in its low four bits).
inline Declarator* WithPointers(Declarator* d, int count) {
  d->code = (d->code & ~0xFu) | (static_cast<uint32_t>(count) & 0xFu);
  return d;
}
inline DeclaratorList Append(DeclaratorList list, Declarator* d) {
  list.last->next = d;
  list.last = d;
  return list;
}
// The specifier of the record whose body closed last, which takes the attributes on its keyword and
// those after its body.
Specifier RecordSpecifier(ParseContext& ctx, const Specifier& keyword, Name* name, const Attributes& after);
// Attributes among a pointer's qualifiers: an alignment there is not modelled.
void PointerAttributes(ParseContext& ctx, const Attributes& attrs);
// aligned(N) and _Alignas(N): N must be a power of two.
Attributes AlignedAttribute(ParseContext& ctx, const ConstValue& alignment);
// vector_size(N): N must be a power of two.
Attributes VectorAttribute(ParseContext& ctx, const ConstValue& bytes);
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
// Enters the enum, with the attributes on its keyword and those after its body (a packed enum takes
// the smallest type that holds its values); an enum without a tag (null) gets a numbered name.
Specifier CloseEnum(ParseContext& ctx, const ParseRun& run, Name* tag, std::vector<Enumerator>* list, Attributes attrs, const Attributes& after);

ConstValue IdentifierValue(ParseContext& ctx, Name* name);
// `a op b`; an integer division or remainder by zero is reported ("Division by zero.") and has no value.
ConstValue Arithmetic(ParseContext& ctx, ConstOp op, const ConstValue& a, const ConstValue& b);
// Both release the type name's declarator.
ConstValue CastValue(ParseContext& ctx, Declarator* type, const ConstValue& value);
ConstValue SizeOfType(ParseContext& ctx, const ParseRun& run, Declarator* type);
ConstValue AlignOfType(ParseContext& ctx, const ParseRun& run, Declarator* type);

}  // namespace brix::actions
