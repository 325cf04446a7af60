// The state of one C declaration parse: scanner position and flags, the symbol scopes, the working
// tables that the grammar fills, and the layout of their records. A context is reset before every
// parse; nothing the grammar decides is kept between parses. Only the interned names may be kept
// (ResetKeepingNames), with every binding and table index they carry cleared.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "const_value.h"
#include "layout_rules.h"
#include "type_database.h"

namespace brix {

// An interned identifier: equal texts share one Name, so names compare by address. Each name carries
// the innermost visible binding of its ordinary-identifier and tag namespaces.
struct Binding;
class TokenTape;
struct Name {
  std::string_view text;
  uint64_t hash = 0;
  Binding* symbol = nullptr;  // typedef, object or enumerator (kinds 3 to 5)
  Binding* tag = nullptr;     // structure, union or enum tag (kinds 0 to 2)
  // The first working-table entry of this name in each table (-1: none).
  int32_t struct_index = -1, union_index = -1, enum_index = -1, typedef_index = -1;
  // Remembered layouts of the structure and union of this name.
  bool struct_cached = false, union_cached = false;
  uint8_t in_progress = 0;  // 1 structure, 2 union: being laid out
  bool has_ident = false;   // `ident` holds the text's model name
  uint32_t struct_size = 0, struct_align = 0, union_size = 0, union_align = 0;
  Ident ident;  // the model's name for this text, made on first use (see ParseContext::IdentOf)
};

// Array dimensions kept in the context's shared list: `count` values from `offset`.
struct Dims {
  uint32_t offset = 0;
  uint32_t count = 0;
};

enum SymbolKind : uint8_t { kStructTag = 0, kUnionTag = 1, kEnumTag = 2, kTypedefSymbol = 3, kObjectSymbol = 4, kEnumeratorSymbol = 5 };

struct Binding {
  Name* name;
  Binding* outer;  // the binding this one hides, in an enclosing scope
  uint32_t depth;  // the scope that holds it (0 is the global scope)
  uint8_t kind;
  uint32_t type;
  ConstValue value;
};

// Layout attributes written on a declaration or a type: GCC's packed and aligned(N), C11's _Alignas.
// Trivial, as a value of the grammar's stack: Attributes{} is none.
struct Attributes {
  uint8_t align_log2;  // 0: none; else the requested alignment is 1 << (align_log2 - 1)
  bool packed;
  uint8_t mode;        // mode(...) on an integer declaration: a MachineMode, 0 for none
};
// GCC's integer machine modes: a size in bytes, or the size of a word or of a pointer.
enum MachineMode : uint8_t { kModeNone = 0, kModeQI, kModeHI, kModeSI, kModeDI, kModeWord, kModePointer };
inline void MergeAttributes(Attributes& into, const Attributes& more) {
  if (more.align_log2 > into.align_log2) into.align_log2 = more.align_log2;
  into.packed = into.packed || more.packed;
  if (more.mode) into.mode = more.mode;
}
inline uint32_t AlignmentOf(const Attributes& a) { return a.align_log2 ? 1u << (a.align_log2 - 1) : 0; }

// What a specifier stands for besides its word: a body without a tag (an anonymous member when no
// declarator follows), __builtin_va_list (one pointer more), or a type the model cannot lay out.
namespace special {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kAnonymousBody = 1;
inline constexpr uint8_t kVaList = 2;
inline constexpr uint8_t kInt128 = 3;  // this one and those after it are not modelled
inline constexpr uint8_t kFloat16 = 4;
inline constexpr uint8_t kFloat128 = 5;
inline constexpr uint8_t kTypeof = 6;
inline bool Unmodelled(uint8_t s) { return s >= kInt128; }
// The construct as the error line names it.
inline const char* Spelling(uint8_t s) {
  switch (s) {
    case kInt128: return "__int128";
    case kFloat16: return "_Float16";
    case kFloat128: return "_Float128";
    case kTypeof: return "__typeof__";
    default: return "";
  }
}
}  // namespace special

// Specifiers of a declaration: storage byte, base-type word and the tag or typedef name.
// A lone type specifier carries `is_signed` for `signed`, whose word is 0.
struct Specifier {
  uint8_t storage;
  bool is_signed;
  uint16_t word;
  Name* name;
  Attributes attrs;  // both zero when not given
  uint8_t special;
};
inline Specifier MakeSpecifier(uint8_t storage, bool is_signed, uint16_t word, Name* name) {
  return Specifier{storage, is_signed, word, name, Attributes{0, false, kModeNone}, special::kNone};
}

// A declarator, an abstract declarator, or a type name (then `type_name` and the full code are set).
struct Declarator {
  uint32_t code = 0;  // the low half while a declarator; the full type code for a type name
  Name* name = nullptr;
  Name* type_name = nullptr;
  std::vector<uint32_t> dims;
  ConstValue value{};
  bool has_value = false;
  Attributes attrs{};
  Declarator* next = nullptr;
};

struct DeclaratorList {
  Declarator* first;
  Declarator* last;
};

struct Member {
  uint32_t type;
  Attributes attrs;  // packed, aligned(N) or _Alignas on the member
  Name* type_name;
  Name* name;
  Dims dims;
};

struct Enumerator {
  Name* name;
  int32_t value;
};

struct RecordEntry {  // a structure or union of the working table; its members are in the context's store
  Name* name;
  uint32_t first_member;
  uint32_t member_count;
  Attributes attrs;  // packed or aligned(N) on the record
  uint8_t pack;      // the #pragma pack in force when the body closed (0: none)
};

struct EnumEntry {
  Name* name;
  int64_t min_value;
  int64_t max_value;
  uint32_t size;
  uint32_t align;
  uint16_t base_word;
  std::vector<Enumerator> enumerators;
  // The same three for the twin description (see ParseContext::WatchTwin), while it is watched.
  uint32_t twin_size = 0;
  uint32_t twin_align = 0;
  uint16_t twin_base_word = 0;
};

struct TypedefEntry {
  Name* name;
  uint32_t type;
  uint32_t align;  // the alignment aligned(N) gives the typedef (0: that of the aliased type)
  Name* type_name;
  Dims dims;
};

// A token as the grammar received it (recorded only when ParseContext::trace is set).
struct TracedToken {
  int token;
  std::string text;  // the name of IDENTIFIER and TYPE_NAME
  ConstValue value;  // the value of CONSTANT
};

class ParseContext : public LayoutRules<ParseContext> {
 public:
  ParseContext();
  ~ParseContext();
  ParseContext(const ParseContext&) = delete;
  ParseContext& operator=(const ParseContext&) = delete;

  // Prepares a new parse: layout from `description`, error lines appended to `errors`.
  void Reset(const PlatformDescription& description, std::vector<std::string>* errors);
  // The same, but the interned names stay (with their model names), cleared of every binding, table
  // entry and remembered layout: a parse of the same text finds them again without interning.
  void ResetKeepingNames(const PlatformDescription& description, std::vector<std::string>* errors);
  // Changes whenever the interned names are dropped; a Name* of this context taken under one value
  // stays valid while the value is the same.
  uint64_t names_epoch() const { return names_epoch_; }
  // Set by the driver when the context will serve another parse of the same text: the name table is
  // kept when the grammar's state is released.
  bool keep_names = false;

  // The byte order of the names that a store of these working tables put into each map (as indices
  // of the stored entries, and of the enumerators in storing order), kept for the next store of the
  // same tables (see AdoptTwin). Cleared by every reset.
  struct StoreOrders {
    bool valid = false;
    std::vector<uint32_t> structs, unions, enums, typedefs, enum_values;
  };
  StoreOrders store_orders;

  // --- the same text for a second platform ---
  // The grammar computes only two things from the platform description: the values of sizeof and
  // the base type of each enum. While a twin description is watched, each is also computed for it,
  // as a parse under that description would compute it at the same point. If every sizeof gives the
  // same value both ways, that parse would build exactly these working tables, except for the enums'
  // base types, and AdoptTwin turns the context into its result. Call after Reset, before the grammar.
  void WatchTwin(const PlatformDescription& twin);
  // True when a twin was watched through the whole parse and every sizeof agreed.
  bool twin_agrees() const { return twin_watched_ && twin_agrees_; }
  // Only when twin_agrees(): takes the twin description and the enums' twin base types; the working
  // tables are then those of a parse of the same text under the twin description. Messages go to
  // `errors`; what is left of the grammar's scopes is released.
  void AdoptTwin(std::vector<std::string>* errors);
  // The values sizeof and __alignof__ give for a type name, each checked against the twin.
  uint32_t SizeOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims);
  uint32_t AlignOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims);
  // The integer word of the same signedness as `word` whose size GCC's mode gives (0 when the
  // description has none); checked against the twin, as the size of a word or pointer may differ.
  uint16_t ModeWord(uint8_t mode, uint16_t word);
  // Fills an enum's base word, size and alignment (and the twin's) from its value range; a packed
  // enum takes the smallest type that holds its values whatever the description's enum mode.
  void ChooseEnumBase(EnumEntry& e, bool packed = false);

  // --- scanner state (Part of the lexer's contract with the grammar) ---
  // The position is the end of the last matched text: `token_end` in the scanned buffer, which the
  // scanner sets after every match. Line and column are counted from it only when asked for.
  const char* token_end = nullptr;
  int marker_line = 0;
  int64_t marker_base = 1;
  std::string file_name;
  bool after_paren = false;
  bool in_brackets = false;
  uint8_t pending_body = 0;  // 0 none, 1 struct or union, 2 enum: the keyword last seen before "{"
  bool type_seen = false;
  bool const_expr = false;
  int inline_depth = 0;
  // GNU syntax: the parentheses open in the current __attribute__, what the last attribute word was
  // (1 any name, whose arguments are skipped; 2 aligned), the parentheses open in aligned's
  // expression, and those open in skipped text with the start condition to return to.
  int attr_depth = 0;
  uint8_t attr_after = 0;
  int attr_expr_parens = 0;
  int skip_depth = 0;
  int skip_return = 0;
  std::vector<TracedToken>* trace = nullptr;  // not reset: set by tests before a parse
  // The full-table scanner that reads a text without NUL bytes for the grammar's scanner (made by
  // cdecl_scan_in_place); released by Reset.
  std::unique_ptr<void, void (*)(void*)> table_scanner{nullptr, nullptr};
  TokenTape* tape = nullptr;  // not reset: set by the driver to record the tokens, or to replay them instead of scanning

  // Starts the position count at the first byte of the buffer the scanner reads.
  void StartScan(const char* base);
  // Line and column of the position: the first line is 1; the column is 1 at the start of the first
  // line and 0 after a newline, each character adds 1 and a tab moves to the next multiple of 4.
  int Line();
  int Column();
  void LineMarker(const char* rest, size_t length);
  int ReportedLine();
  // Appends "FILE, line N: brix error: column C: MESSAGE" to the error list.
  void Report(std::string_view message);
  size_t ErrorCount() const { return errors_ ? errors_->size() : 0; }

  Name* Intern(std::string_view text);
  // The model's name for an interned name (empty for none), made once per name and parse.
  static Ident IdentOf(Name* name) {
    if (!name) return Ident();
    if (!name->has_ident) {
      name->ident = Ident(name->text, name->hash);
      name->has_ident = true;
    }
    return name->ident;
  }
  // Sizes the name table for a text of `bytes` bytes before its first name.
  void ExpectText(size_t bytes);

  // --- scopes ---
  void OpenScope();
  void CloseScope();
  // Declares in the current scope unless the name is already declared there (the first wins).
  void Declare(Name* name, uint8_t kind, uint32_t type, const ConstValue& value);
  // The innermost visible binding of a tag (kinds 0-2) or an ordinary name (kinds 3-5).
  Binding* FindTag(Name* name) const { return name->tag; }
  Binding* FindSymbol(Name* name) const { return name->symbol; }

  // --- grammar helpers ---
  Declarator* NewDeclarator();
  void FreeDeclarators(Declarator* first);
  std::vector<Member>* NewMembers();
  void FreeMembers(std::vector<Member>* members);
  std::vector<Enumerator>* NewEnumerators();
  void FreeEnumerators(std::vector<Enumerator>* list);
  int struct_counter = 0;
  int union_counter = 0;
  int enum_counter = 0;
  int64_t running_value = -1;
  // #pragma pack: the alignment limit in force (0: none) and those saved by push.
  uint32_t pack_current = 0;
  std::vector<uint32_t> pack_stack;

  // --- working tables ---
  std::vector<RecordEntry> structs;
  std::vector<RecordEntry> unions;
  std::vector<EnumEntry> enums;
  std::vector<TypedefEntry> typedefs;
  const RecordEntry* FindStruct(Name* name) const;
  const RecordEntry* FindUnion(Name* name) const;
  const EnumEntry* FindEnum(Name* name) const;
  const TypedefEntry* FindTypedef(Name* name) const;
  // Enter a structure or union with a copy of `members`.
  void AddStruct(Name* name, const std::vector<Member>& members);
  void AddUnion(Name* name, const std::vector<Member>& members);
  std::span<const Member> MembersOf(const RecordEntry& e) const { return {member_store_.data() + e.first_member, e.member_count}; }
  void AddEnum(EnumEntry&& e);
  void AddTypedef(TypedefEntry&& e);

  // --- layout over the working tables: the store the type model's rules (LayoutRules) read ---
  const PlatformDescription& description() const { return description_; }
  SizeAlign EnumLayout(const Name* name) const;
  bool RecordLayout(Name* name, bool is_union, SizeAlign& r);
  bool TypedefOf(const Name* name, AliasView<Name*>& alias) const;
  Dims StoreDims(const std::vector<uint32_t>& dims);
  std::span<const uint32_t> DimsOf(Dims d) const { return {dim_pool_.data() + d.offset, d.count}; }
  // Lays out a structure or union of the working table into `out` (members, offsets, size, alignment,
  // var_arrays; pointer_count is left 0). A union prints its size-change lines here; sizes computed
  // for members and sizeof print nothing.
  void LayoutRecord(const RecordEntry& entry, bool is_union, StructInfo& out);
  void ClearLayoutCache();
  // Ends the grammar's part of the parse: frees the scopes, bindings and the grammar's spare lists,
  // keeping the names and the working tables. Scope lookups find nothing afterwards; the next Intern
  // rebuilds the name table.
  void ReleaseParseState();

 private:
  SizeAlign LayoutEntry(const RecordEntry& entry, bool is_union, StructInfo* out);
  uint32_t MeasureTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool alignment);
  void ResetParseState(const PlatformDescription& description, std::vector<std::string>* errors);
  bool Cached(const Name* name, bool is_union, SizeAlign& r) const;
  void Remember(Name* name, bool is_union, SizeAlign r);
  void DropTwinLayouts();
  RecordEntry StoreMembers(Name* name, const std::vector<Member>& members);

  PlatformDescription description_{};
  // Lines are counted up to `counted_`; `line_start_` is the first byte of the line that holds it.
  // The column is known up to `column_at_` on that line.
  int line_ = 1;
  const char* scan_base_ = nullptr;
  const char* counted_ = nullptr;
  const char* line_start_ = nullptr;
  const char* column_at_ = nullptr;
  int column_ = 1;
  std::vector<std::string>* errors_ = nullptr;

  // Interned names: open addressing over a power-of-two table.
  struct NameSlot {
    uint64_t hash;
    Name* name;
  };
  struct FreeSlots {
    void operator()(NameSlot* slots) const { std::free(slots); }
  };
  void NewNameTable(size_t slots);  // empty, `slots` a power of two
  void InsertSlot(NameSlot slot);
  void RebuildNameTable();  // from the names kept, after the table was released
  std::unique_ptr<NameSlot[], FreeSlots> name_slots_;
  size_t name_mask_ = 0;  // the number of slots less one
  size_t name_count_ = 0;
  std::vector<uint32_t> dim_pool_;
  std::vector<Member> member_store_;  // the members of every working-table record, one after another
  uint64_t names_epoch_ = 0;
  std::deque<Name> name_pool_;
  std::vector<std::unique_ptr<char[]>> text_blocks_;
  size_t text_left_ = 0;
  char* text_next_ = nullptr;

  std::deque<Binding> binding_pool_;
  std::vector<Binding*> free_bindings_;
  std::vector<std::vector<Binding*>> scopes_;

  std::deque<Declarator> declarator_pool_;
  std::vector<Declarator*> free_declarators_;
  std::deque<std::vector<Member>> member_pool_;
  std::vector<std::vector<Member>*> free_members_;
  std::deque<std::vector<Enumerator>> enumerator_pool_;
  std::vector<std::vector<Enumerator>*> free_enumerators_;


  // The twin: its description, whether it is watched and still agrees, and while its layouts are being
  // computed (in_twin_: description_ holds the twin's, the records' layouts are remembered apart).
  PlatformDescription twin_description_{};
  bool twin_watched_ = false;
  bool twin_agrees_ = false;
  bool in_twin_ = false;
  std::unordered_map<const Name*, SizeAlign> twin_struct_memo_, twin_union_memo_;
};

}  // namespace brix
