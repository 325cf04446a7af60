// Semantic actions of the C declaration grammar: type combination, declarations, bodies, enums and
// the values of identifiers, casts and sizeof.
#include "c_grammar_actions.h"

#include "c_lexer_support.h"
#include "token_tape.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

namespace brix::actions {
namespace {

bool IsTagWord(uint16_t w) { return (w & (word::kEnum | word::kStruct | word::kUnion | word::kTypedef)) != 0; }

// A value converted to a declared type: its base word, except that _Bool gives 0 or 1 as C does.
ConstValue ConvertTo(const ConstValue& v, uint16_t w, uint8_t what) {
  if (what == special::kBool && v.valid) return IntValue(word::kUnsigned | word::kChar, IsNonZero(v) ? 1 : 0);
  return Convert(v, w);
}

// The merge table: `m` (an earlier specifier) merged into the word `cur`; nullopt for an invalid pair.
std::optional<uint16_t> MergeWord(uint16_t cur, uint16_t m) {
  using namespace word;
  if (m == kUnsigned) {
    switch (cur) {
      case 0: return kUnsigned | kInt;
      case kInt: return kUnsigned | kInt;
      case kLong: return kUnsigned | kLong;
      case kChar:
      case kShort:
      case kLongLong: return static_cast<uint16_t>(cur | kUnsigned);
      default: break;
    }
    if ((cur & kUnsigned) && !IsTagWord(cur)) return cur;
    return std::nullopt;
  }
  switch (cur) {
    case 0:
      if (m == kVoid || m == kChar || m == kShort || m == kInt || m == kLong || m == kFloat || m == kDouble) return m;
      // Words that one keyword names whole: _Bool, _Float64x, __int128, _Float128.
      if (m == (kUnsigned | kChar) || m == kLongLong || m == kLongDouble) return m;
      return std::nullopt;
    case kInt:
      if (m == kShort || m == kLong) return m;
      return std::nullopt;
    case kLong:
      if (m == kLong) return kLongLong;
      return std::nullopt;
    case kUnsigned | kInt:
      if (m == kShort) return kUnsigned | kShort;
      if (m == kInt) return kUnsigned | kInt;
      if (m == kLong) return kUnsigned | kLong;
      return std::nullopt;
    case kUnsigned | kLong:
      if (m == kLong) return kUnsigned | kLongLong;
      return std::nullopt;
    case kDouble:
      if (m == kLong) return kLongDouble;
      return std::nullopt;
    default: return std::nullopt;
  }
}

void Merge(ParseContext& ctx, uint16_t m, Specifier& current) {
  if (auto w = MergeWord(current.word, m))
    current.word = *w;
  else
    ctx.Report("Incorrect data type.");
}

// What an earlier specifier adds besides its word.
void MergeExtras(const Specifier& t, Specifier& current) {
  MergeAttributes(current.attrs, t.attrs);
  if (current.special == special::kNone) current.special = t.special;
  current.modifiers |= t.modifiers;
}

// The power of two `value` as the log2 + 1 that Attributes keep; 0 (after a report naming `what`)
// when it is none or above 2^28, the largest GCC accepts.
uint8_t PowerOfTwo(ParseContext& ctx, const ConstValue& value, const char* what) {
  if (!value.valid) {
    ctx.Report(std::string(what) + " is not a constant.");
    return 0;
  }
  const int64_t n = ToInt64(value);
  if (n <= 0 || n > (int64_t{1} << 28) || (n & (n - 1)) != 0) {
    ctx.Report(std::string(what) + " " + std::to_string(n) + " is not a power of 2.");
    return 0;
  }
  uint8_t log2 = 0;
  while ((int64_t{1} << log2) < n) ++log2;
  return static_cast<uint8_t>(log2 + 1);
}

uint8_t Log2Plus1(uint32_t n) {
  uint8_t log2 = 0;
  while ((uint32_t{1} << log2) < n) ++log2;
  return static_cast<uint8_t>(log2 + 1);
}


// Reports a type the model cannot lay out where a layout needs it; true when it was one.
bool ReportUnmodelled(ParseContext& ctx, const Specifier& s) {
  if (!special::Unmodelled(s.special)) return false;
  ctx.Report(std::string(special::Spelling(s.special)) + " is not supported.");
  return true;
}

// The declarator word with the pointer that __builtin_va_list stands for.
uint32_t DeclaratorWord(const Specifier& s, uint32_t code) {
  code &= 0xFFFFu;
  if (s.special == special::kVaList && !typecode::IsBitField(code) && typecode::PointerDepth(code) < 15) ++code;
  return code;
}

// The declared type of one declarator, with what the specifier's modifiers and the vector_size
// attribute make of it, stored as the nearest type the model has: _Complex T as an array of two T
// (the innermost dimension), a vector of N bytes as an array of N / sizeof(T) elements of T aligned
// to N but not beyond the platform's largest alignment (gcc without wider vector units), _Atomic T as T aligned to its size where gcc raises it (sizes 2, 4, 8 and 16). They apply to
// the specifier's type, so a pointer or a function takes none of them. `word` is the specifier's word
// after its mode; the declarator's dimensions and `attrs` grow as needed. Returns the type code.
uint32_t DeclaredType(ParseContext& ctx, SizeOfAnswers& sizes, const Specifier& s, uint16_t word, Declarator* d, Attributes& attrs) {
  const uint32_t low = DeclaratorWord(s, d->code);
  uint32_t code = (static_cast<uint32_t>(word) << 16) | low;
  if (!s.modifiers && !attrs.vector_log2) return code;
  if (typecode::PointerDepth(code) != 0 || (code & typecode::kFunction) || typecode::IsBitField(code)) return code;
  const uint32_t element = static_cast<uint32_t>(word) << 16;
  bool too_deep = false;
  uint32_t inner = 0;  // the innermost dimension the modifiers add
  if (s.modifiers & modifier::kComplex) inner = 2;
  if (attrs.vector_log2) {
    const uint32_t bytes = uint32_t{1} << (attrs.vector_log2 - 1);
    const uint32_t size = sizes.Measure(element, s.name, {}, false, too_deep) * (inner ? inner : 1);
    if (size == 0 || bytes % size != 0) {
      ctx.Report("Vector size " + std::to_string(bytes) + " is not a multiple of its element's size.");
      return code;
    }
    inner = bytes / size * (inner ? inner : 1);
    attrs.align_log2 = std::max(attrs.align_log2, Log2Plus1(std::min(bytes, sizes.LargestAlignment())));
  } else if (s.modifiers & modifier::kAtomic) {
    const std::span<const uint32_t> pair(&inner, inner ? 1 : 0);
    const uint32_t type = element + (inner ? 1u << typecode::kDimShift : 0);
    const uint32_t size = sizes.Measure(type, s.name, pair, false, too_deep);
    const uint32_t align = sizes.Measure(type, s.name, pair, true, too_deep);
    if (size > align && size <= 16 && (size & (size - 1)) == 0) attrs.align_log2 = std::max(attrs.align_log2, Log2Plus1(size));
  }
  if (too_deep) ctx.Report("Type is nested too deeply.");
  if (inner) {
    if (typecode::DimCount(code) == 15) {
      ctx.Report("Too many array dimensions.");
      return code;
    }
    d->dims.push_back(inner);
    code += 1u << typecode::kDimShift;
  }
  return code;
}

// The base word after GCC's mode attribute, which gives an integer type another size.
uint16_t ModedWord(ParseContext& ctx, SizeOfAnswers& sizes, uint16_t w, const Attributes& attrs) {
  if (attrs.mode == kModeNone) return w;
  const uint16_t kind = static_cast<uint16_t>(w & ~word::kUnsigned);
  if (kind != word::kChar && kind != word::kShort && kind != word::kInt && kind != word::kLong && kind != word::kLongLong) {
    ctx.Report("Attribute mode on a type that is no integer is not supported.");
    return w;
  }
  const uint16_t moded = sizes.ModeWord(attrs.mode, w);
  if (moded == 0) {
    ctx.Report("Attribute mode names a size that no integer type of the platform has.");
    return w;
  }
  return moded;
}

// Declares the tag of a body about to open. A tag this scope already binds to a body of its kind, or
// one the tables already hold, is reported as redefined (`word` names the kind in the message).
void DeclareTag(ParseContext& ctx, Name* tag, uint8_t kind, bool in_tables, const char* word) {
  const Binding* b = ctx.scopes.FindTag(tag);
  const bool bound = b && b->kind == kind;
  if (!bound) ctx.scopes.Declare(tag, kind, 0, NoValue());
  if (bound || in_tables) ctx.Report(word + std::string(tag->text()) + " is redefined.");
}

// The name of a body without a tag: the prefix and the next number of its kind. A replay's grammar
// makes the names its recording made, in the same order, and takes them from the tape.
Name* AnonymousName(ParseContext& ctx, TokenTape* tape, const char* prefix, int& counter) {
  char text[64];
  const size_t length = std::min(std::strlen(prefix), sizeof text - 12);
  std::memcpy(text, prefix, length);
  const char* end = std::to_chars(text + length, text + sizeof text, counter++).ptr;
  const std::string_view made(text, static_cast<size_t>(end - text));
  if (tape && tape->replaying()) {
    if (Name* name = tape->NextMadeName(); name && name->text() == made) return name;
    return ctx.Intern(made);
  }
  Name* name = ctx.Intern(made);
  if (tape) tape->RecordMadeName(name);
  return name;
}

}  // namespace

Specifier FirstSpecifier(ParseContext& ctx, const Specifier& t) {
  Specifier s = MakeSpecifier(0, false, 0, nullptr);
  s.attrs = t.attrs;
  s.special = t.special;
  s.modifiers = t.modifiers;
  // A modifier alone leaves the type to the specifiers before it.
  if (t.word == 0 && !t.is_signed) return s;
  s.typed = true;
  if (IsTagWord(t.word)) {
    s.word = t.word;
    s.name = t.name;
  } else if (t.is_signed) {
    ctx.Report("Incorrect data type.");
  } else {
    Merge(ctx, t.word, s);
  }
  return s;
}

void MergeDeclarationSpecifier(ParseContext& ctx, const Specifier& t, Specifier& current) {
  // A type specifier before qualifiers, storage classes, attributes or modifiers alone is the first
  // one (`char const`, `struct t __attribute__((aligned(8))) t_t`), as C reads it.
  if (!current.typed) {
    Specifier first = FirstSpecifier(ctx, t);
    first.storage = current.storage;
    MergeExtras(current, first);
    if (current.special != special::kNone) first.special = current.special;
    current = first;
    return;
  }
  MergeExtras(t, current);
  // An earlier `signed` or modifier adds no word, nor does anything merged into the word 0 that a
  // lone `signed` leaves; tag and typedef words never merge with base words.
  if (t.is_signed || t.word == 0 || current.word == 0 || IsTagWord(t.word)) return;
  Merge(ctx, t.word, current);
}

void MergeMemberSpecifier(ParseContext& ctx, const Specifier& t, Specifier& current) {
  MergeExtras(t, current);
  if (t.word == 0 && !t.is_signed) return;  // a modifier
  if (IsTagWord(t.word)) {
    if (current.word == 0) {
      current.word = t.word;
      current.name = t.name;
    }
    return;
  }
  if (t.is_signed) {
    const uint16_t w = current.word;
    if (w != word::kChar && w != word::kShort && w != word::kInt && w != word::kLong && w != word::kLongLong)
      ctx.Report("Incorrect data type.");
    return;
  }
  Merge(ctx, t.word, current);
}

Specifier TypedefSpecifier(ParseContext& ctx, Name* name) {
  const Binding* b = ctx.scopes.FindSymbol(name);
  if (!b || b->kind != kTypedefSymbol) ctx.Report("type " + std::string(name->text()) + " is not defined");
  return MakeSpecifier(0, false, word::kTypedef, name);
}

void Declare(ParseContext& ctx, const ParseRun& run, const Specifier& specifier, const DeclaratorList& list) {
  if (specifier.word == 0) {
    ctx.Report("Type name is not available.");
  } else {
    // Objects and prototypes need no layout; a typedef of a type the model lacks is an error.
    if (specifier.storage == 1) ReportUnmodelled(ctx, specifier);
    for (Declarator* d = list.first; d; d = d->next) {
      Attributes attrs = specifier.attrs;
      MergeAttributes(attrs, d->attrs);
      const uint32_t code = DeclaredType(ctx, *run.sizes, specifier, ModedWord(ctx, *run.sizes, specifier.word, attrs), d, attrs);
      if (specifier.storage == 1) {
        ctx.scopes.Declare(d->name, kTypedefSymbol, code, NoValue(), specifier.special);
        ctx.tables.AddTypedef(TypedefEntry{d->name, code, AlignmentOf(attrs), specifier.name, ctx.tables.StoreDims(d->dims)});
      } else {
        ctx.scopes.Declare(d->name, kObjectSymbol, code, d->has_value ? ConvertTo(d->value, specifier.word, specifier.special) : NoValue());
      }
    }
  }
  ctx.FreeDeclarators(list.first);
}

void OpenTaggedBody(ParseContext& ctx, const Specifier& keyword, Name* tag) {
  ctx.type_seen = false;
  const bool is_union = keyword.word == word::kUnion;
  DeclareTag(ctx, tag, is_union ? kUnionTag : kStructTag,
             (is_union ? ctx.tables.FindUnion(tag) : ctx.tables.FindStruct(tag)) != nullptr, is_union ? "union " : "structure ");
  ctx.scopes.Open();
}

Name* CloseBody(ParseContext& ctx, const ParseRun& run, const Specifier& keyword, Name* tag, std::vector<Member>* members) {
  const bool is_union = keyword.word == word::kUnion;
  Name* name = tag ? tag
                   : AnonymousName(ctx, run.tape, is_union ? "union_gename_" : "struct_gename_",
                                   is_union ? ctx.union_counter : ctx.struct_counter);
  // The members are copied to the context's store; the list keeps its capacity for the next body.
  ctx.tables.AddRecord(is_union, name, *members);
  // A #pragma pack applies to the records whose bodies close while it is in force.
  ctx.tables.SetLastRecordPack(is_union, static_cast<uint8_t>(ctx.pack_current));
  ctx.FreeMembers(members);
  ctx.scopes.Close();
  ctx.type_seen = true;
  return name;
}

Specifier RecordSpecifier(ParseContext& ctx, const Specifier& keyword, Name* name, const Attributes& after) {
  Attributes attrs = keyword.attrs;
  MergeAttributes(attrs, after);
  ctx.tables.SetLastRecordAttributes(keyword.word == word::kUnion, attrs);
  return MakeSpecifier(0, false, keyword.word, name);
}

void AddAnonymousMember(std::vector<Member>& members, const Specifier& specifier) {
  // Only a body without a tag declares a member here (C11's anonymous structures and unions); a
  // tag or a base type alone declares nothing.
  if (specifier.special == special::kAnonymousBody && (specifier.word == word::kStruct || specifier.word == word::kUnion))
    members.push_back(Member{static_cast<uint32_t>(specifier.word) << 16, specifier.attrs, specifier.name, Ident(), Dims{}});
}

void PointerAttributes(ParseContext& ctx, const Attributes& attrs) {
  if (attrs.align_log2) ctx.Report("Attribute aligned on a pointer is not supported.");
}

Declarator* TypeName(ParseContext& ctx, const ParseRun& run, const Specifier& specifier, Declarator* d) {
  ReportUnmodelled(ctx, specifier);
  Attributes attrs = specifier.attrs;
  d->code = DeclaredType(ctx, *run.sizes, specifier, specifier.word, d, attrs);
  d->type_name = specifier.name;
  d->special = specifier.special;
  return d;
}

Attributes AlignedAttribute(ParseContext& ctx, const ConstValue& alignment) {
  Attributes a{};
  a.align_log2 = PowerOfTwo(ctx, alignment, "Alignment");
  return a;
}

Attributes VectorAttribute(ParseContext& ctx, const ConstValue& bytes) {
  Attributes a{};
  a.vector_log2 = PowerOfTwo(ctx, bytes, "Vector size");
  return a;
}

Attributes ModeAttribute(ParseContext& ctx, Name* mode) {
  std::string_view m = mode->text();
  if (m.size() > 4 && m.starts_with("__") && m.ends_with("__")) m = m.substr(2, m.size() - 4);
  Attributes a{};
  if (m == "QI" || m == "byte") a.mode = kModeQI;
  else if (m == "HI") a.mode = kModeHI;
  else if (m == "SI") a.mode = kModeSI;
  else if (m == "DI") a.mode = kModeDI;
  else if (m == "word") a.mode = kModeWord;
  else if (m == "pointer") a.mode = kModePointer;
  else ctx.Report("Attribute mode " + std::string(mode->text()) + " is not supported.");
  return a;
}

void StaticAssert(ParseContext& ctx, const ConstValue& condition) {
  if (condition.valid && !IsNonZero(condition)) ctx.Report("Static assertion failed.");
  ctx.type_seen = false;
}

void ApplyPackPragma(ParseContext& ctx, const ConstValue& code) {
  const int64_t v = ToInt64(code);
  switch (PackOpOf(v)) {
    case kPackSet: ctx.pack_current = PackAlignOf(v); break;
    case kPackPush:
      ctx.pack_stack.push_back(ctx.pack_current);
      if (PackAlignOf(v)) ctx.pack_current = PackAlignOf(v);
      break;
    case kPackPop:
      if (ctx.pack_stack.empty()) {
        ctx.Report("#pragma pack (pop) without a matching push.");
      } else {
        ctx.pack_current = ctx.pack_stack.back();
        ctx.pack_stack.pop_back();
      }
      break;
    default: break;
  }
}

void AddMembers(ParseContext& ctx, const ParseRun& run, std::vector<Member>& members, const Specifier& specifier, const DeclaratorList& list) {
  ReportUnmodelled(ctx, specifier);
  for (Declarator* d = list.first; d; d = d->next) {
    Attributes attrs = specifier.attrs;
    MergeAttributes(attrs, d->attrs);
    const uint32_t code = DeclaredType(ctx, *run.sizes, specifier, ModedWord(ctx, *run.sizes, specifier.word, attrs), d, attrs);
    members.push_back(Member{code, attrs, specifier.name, IdentOf(d->name), ctx.tables.StoreDims(d->dims)});
  }
  ctx.FreeDeclarators(list.first);
}

void SetBitField(Declarator* d, const ConstValue& width) {
  d->code = ((static_cast<uint32_t>(ToInt64(width)) & 0xFFu) << 8) | typecode::kBitField;
  d->dims.clear();
}

void AddDimension(ParseContext& ctx, Declarator* d, const ConstValue& size) {
  int64_t value = ToInt64(size);
  // An unsigned 64-bit size above the signed range is large, not negative; it is cut to 32 bits below.
  if (value < 0 && size.valid && !IsFloatWord(size.word) && (size.word & word::kUnsigned)) value = static_cast<uint32_t>(value);
  // The type code counts dimensions in four bits.
  if (typecode::DimCount(d->code) == 15) {
    ctx.Report("Too many array dimensions.");
    return;
  }
  // A negative size would wrap to a huge unsigned one; zero stays, as GNU C allows it.
  if (value < 0) {
    ctx.Report("Negative array dimension.");
    value = 0;
  }
  d->code += 1u << typecode::kDimShift;
  d->dims.push_back(static_cast<uint32_t>(value));
}

void OpenEnumBody(ParseContext& ctx, Name* tag) { DeclareTag(ctx, tag, kEnumTag, ctx.tables.FindEnum(tag) != nullptr, "Enum "); }

Enumerator DeclareEnumerator(ParseContext& ctx, Name* name, int64_t value) {
  ctx.running_value = value;
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  ctx.scopes.Declare(name, kEnumeratorSymbol, static_cast<uint32_t>(word::kInt) << 16, IntValue(word::kInt, v));
  // The next enumerator name follows a value that may have been a sizeof or a cast.
  ctx.type_seen = true;
  return Enumerator{name, v};
}

Specifier CloseEnum(ParseContext& ctx, const ParseRun& run, Name* tag, std::vector<Enumerator>* list, Attributes attrs, const Attributes& after) {
  Name* name = tag ? tag : AnonymousName(ctx, run.tape, "enum_gename_", ctx.enum_counter);
  MergeAttributes(attrs, after);
  if (attrs.align_log2) ctx.Report("Attribute aligned on an enum is not supported.");
  EnumEntry e{name, 0, 0, std::vector<Enumerator>(list->begin(), list->end()), attrs.packed};
  ctx.FreeEnumerators(list);
  for (size_t i = 0; i < e.enumerators.size(); ++i) {
    const int64_t v = e.enumerators[i].value;
    e.min_value = i == 0 ? v : std::min(e.min_value, v);
    e.max_value = i == 0 ? v : std::max(e.max_value, v);
  }
  ctx.tables.AddEnum(std::move(e));
  ctx.running_value = -1;
  return MakeSpecifier(0, false, word::kEnum, name);
}

ConstValue IdentifierValue(ParseContext& ctx, Name* name) {
  const Binding* b = ctx.scopes.FindSymbol(name);
  if (!b) {
    if (ctx.parameter_size) return NoValue();  // an earlier parameter
    ctx.Report(std::string(name->text()) + " is not defined.");
    return NoValue();
  }
  if (b->kind == kTypedefSymbol) {
    ctx.Report("This is a type name.");
    return NoValue();
  }
  return b->value;
}

ConstValue Arithmetic(ParseContext& ctx, ConstOp op, const ConstValue& a, const ConstValue& b) {
  if ((op == ConstOp::kDiv || op == ConstOp::kMod) && b.valid && !IsFloatWord(a.word) && !IsFloatWord(b.word) && !IsNonZero(b)) {
    ctx.Report("Division by zero.");
    return NoValue();
  }
  return Binary(op, a, b);
}

ConstValue CastValue(ParseContext& ctx, Declarator* type, const ConstValue& value) {
  Name* name = type->type_name;
  const uint32_t code = type->code;
  const uint8_t cast_special = type->special;
  ctx.FreeDeclarators(type);
  // A cast to a base type converts as C does (a lone "unsigned" is unsigned int); casts to pointers,
  // tags and anything without a word keep the rule below.
  const uint16_t cast_word = static_cast<uint16_t>(code >> 16);
  if (!name && (code & 0xFFFFu) == 0 && cast_word != 0 && !IsTagWord(cast_word)) {
    if (cast_word == word::kVoid) {
      ctx.Report("Type cast of none internal data type is not supported.");
      return NoValue();
    }
    return ConvertTo(value, cast_word == word::kUnsigned ? static_cast<uint16_t>(word::kUnsigned | word::kInt) : cast_word, cast_special);
  }
  const Binding* b = name ? ctx.scopes.FindSymbol(name) : nullptr;
  if (!b || (b->kind != kTypedefSymbol && b->kind != kObjectSymbol)) {
    ctx.Report((name ? std::string(name->text()) : std::string()) + " is not defined.");
    return NoValue();
  }
  const uint16_t base = static_cast<uint16_t>(b->type >> 16);
  if (base & word::kVoid) {
    ctx.Report("Type cast of none internal data type is not supported.");
    return NoValue();
  }
  return ConvertTo(value, base, (b->type & 0xFFFFu) == 0 ? b->special : special::kNone);
}

namespace {

// sizeof or __alignof__ of a type name, as an int; releases the type name's declarator.
ConstValue Measure(ParseContext& ctx, SizeOfAnswers& sizes, Declarator* type, bool alignment) {
  bool too_deep = false;
  const uint32_t value = sizes.Measure(type->code, type->type_name, type->dims, alignment, too_deep);
  if (too_deep) ctx.Report("Type is nested too deeply.");
  ctx.FreeDeclarators(type);
  return IntValue(word::kInt, static_cast<int64_t>(value));
}

}  // namespace

ConstValue SizeOfType(ParseContext& ctx, const ParseRun& run, Declarator* type) { return Measure(ctx, *run.sizes, type, false); }
ConstValue AlignOfType(ParseContext& ctx, const ParseRun& run, Declarator* type) { return Measure(ctx, *run.sizes, type, true); }

}  // namespace brix::actions
