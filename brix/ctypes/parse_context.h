// The state of one C declaration parse: scanner position and flags, the symbol scopes, the working
// tables that the grammar fills, and the layout of their records. One context serves one parse and
// is reset before the next; nothing is kept between parses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "const_value.h"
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

// Specifiers of a declaration: storage byte, base-type word and the tag or typedef name.
// A lone type specifier carries `is_signed` for `signed`, whose word is 0.
struct Specifier {
  uint8_t storage;
  bool is_signed;
  uint16_t word;
  Name* name;
};

// A declarator, an abstract declarator, or a type name (then `type_name` and the full code are set).
struct Declarator {
  uint32_t code = 0;  // the low half while a declarator; the full type code for a type name
  Name* name = nullptr;
  Name* type_name = nullptr;
  std::vector<uint32_t> dims;
  ConstValue value{};
  bool has_value = false;
  Declarator* next = nullptr;
};

struct DeclaratorList {
  Declarator* first;
  Declarator* last;
};

struct Member {
  uint32_t type;
  Name* type_name;
  Name* name;
  Dims dims;
};

struct Enumerator {
  Name* name;
  int32_t value;
};

struct RecordEntry {  // a structure or union of the working table
  Name* name;
  std::vector<Member> members;
};

struct EnumEntry {
  Name* name;
  int64_t min_value;
  int64_t max_value;
  uint32_t size;
  uint32_t align;
  uint16_t base_word;
  std::vector<Enumerator> enumerators;
};

struct TypedefEntry {
  Name* name;
  uint32_t type;
  Name* type_name;
  Dims dims;
};

// A token as the grammar received it (recorded only when ParseContext::trace is set).
struct TracedToken {
  int token;
  std::string text;  // the name of IDENTIFIER and TYPE_NAME
  ConstValue value;  // the value of CONSTANT
};

struct SizeAlign {
  uint32_t size;
  uint32_t align;
};

class ParseContext {
 public:
  ParseContext();
  ~ParseContext();
  ParseContext(const ParseContext&) = delete;
  ParseContext& operator=(const ParseContext&) = delete;

  // Prepares a new parse: layout from `description`, error lines appended to `errors`.
  void Reset(const PlatformDescription& description, std::vector<std::string>* errors);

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

  // --- working tables ---
  std::vector<RecordEntry> structs;
  std::vector<RecordEntry> unions;
  std::vector<EnumEntry> enums;
  std::vector<TypedefEntry> typedefs;
  const RecordEntry* FindStruct(Name* name) const;
  const RecordEntry* FindUnion(Name* name) const;
  const EnumEntry* FindEnum(Name* name) const;
  const TypedefEntry* FindTypedef(Name* name) const;
  void AddStruct(RecordEntry&& e);
  void AddUnion(RecordEntry&& e);
  void AddEnum(EnumEntry&& e);
  void AddTypedef(TypedefEntry&& e);

  // --- layout over the working tables (Part of the type model's rules) ---
  const PlatformDescription& description() const { return description_; }
  SizeAlign Layout(uint32_t type, Name* type_name, std::span<const uint32_t> dims);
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
  SizeAlign RecordSize(Name* name, bool is_union);
  SizeAlign LayoutMembers(const RecordEntry& entry, bool is_union, StructInfo* out);
  SizeAlign LayoutBase(uint32_t type, Name* type_name);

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
  std::unique_ptr<NameSlot[], FreeSlots> name_slots_;
  size_t name_mask_ = 0;  // the number of slots less one
  size_t name_count_ = 0;
  std::vector<uint32_t> dim_pool_;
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

  int layout_depth_ = 0;
};

}  // namespace brix
