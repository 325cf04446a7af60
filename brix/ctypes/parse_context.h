// The state of one C declaration parse, as the scanner and grammar hold it: the position and error
// lines, the interned names, the symbol scopes and the working tables, each a part of its own, plus
// the scanner's flags and the grammar's spare lists. A context is reset before every parse; nothing
// the grammar decides is kept between parses. Only the interned names may be kept
// (ResetKeepingNames), with every binding and table index they carry cleared.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "const_value.h"
#include "name_table.h"
#include "scan_position.h"
#include "scopes.h"
#include "spare_list.h"
#include "table_layout.h"
#include "working_tables.h"

namespace brix {

class NvramBlocks;
class TokenTape;

// What a specifier stands for besides its word: a body without a tag (an anonymous member when no
// declarator follows), __builtin_va_list (one pointer more), _Bool (laid out as unsigned char, but a
// value converted to it becomes 0 or 1), or a type the model cannot lay out.
namespace special {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kAnonymousBody = 1;
inline constexpr uint8_t kVaList = 2;
inline constexpr uint8_t kBool = 3;
inline constexpr uint8_t kInt128 = 4;  // this one and those after it are not modelled
inline constexpr uint8_t kFloat16 = 5;
inline constexpr uint8_t kFloat128 = 6;
inline constexpr uint8_t kTypeof = 7;
inline bool Unmodelled(uint8_t s) { return s >= kInt128; }
// The construct as the error line names it.
inline const char* Spelling(uint8_t s) {
  static constexpr const char* kSpellings[] = {"__int128", "_Float16", "_Float128", "__typeof__"};  // from kInt128 on
  static_assert(std::size(kSpellings) == kTypeof - kInt128 + 1);
  return Unmodelled(s) && static_cast<size_t>(s - kInt128) < std::size(kSpellings) ? kSpellings[s - kInt128] : "";
}
}  // namespace special

// What _Complex and _Atomic make of the type they stand with (bits; any words may join them).
namespace modifier {
inline constexpr uint8_t kComplex = 1;  // two of the type, aligned as one
inline constexpr uint8_t kAtomic = 2;   // the type, aligned to its size where gcc raises the alignment
}  // namespace modifier

// Specifiers of a declaration: storage byte, base-type word and the tag or typedef name.
// A lone type specifier carries `is_signed` for `signed`, whose word is 0. `typed` tells that a type
// specifier stands among them (qualifiers, storage classes, attributes and modifiers alone are not).
struct Specifier {
  uint8_t storage;
  bool is_signed;
  uint16_t word;
  Name* name;
  Attributes attrs;  // all zero when not given
  uint8_t special;
  uint8_t modifiers;  // see `modifier`
  bool typed;
};
inline Specifier MakeSpecifier(uint8_t storage, bool is_signed, uint16_t word, Name* name) {
  return Specifier{storage, is_signed, word, name, Attributes{0, false, kModeNone, 0}, special::kNone, 0, false};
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
  uint8_t special = special::kNone;  // a type name's specifier's (see `special`)
  Declarator* next = nullptr;
};

struct DeclaratorList {
  Declarator* first;
  Declarator* last;
};

// A token as the grammar received it (recorded only when ParseRun::trace is set).
struct TracedToken {
  int token;
  std::string text;  // the name of IDENTIFIER and TYPE_NAME
  ConstValue value;  // the value of CONSTANT
};

class ParseContext {
 public:
  ParseContext();
  ~ParseContext();
  ParseContext(const ParseContext&) = delete;
  ParseContext& operator=(const ParseContext&) = delete;

  ScanPosition position;
  NameTable names;
  Scopes scopes;
  WorkingTables tables;

  // Prepares a new parse: error lines appended to `errors`.
  void Reset(std::vector<std::string>* errors);
  // The same, but the interned names stay (with their model names), cleared of every binding and
  // table entry: a parse of the same text finds them again without interning.
  void ResetKeepingNames(std::vector<std::string>* errors);
  // Ends the grammar's part of the parse: frees the scopes and the grammar's spare lists, keeping the
  // names and the working tables. `keep_names` when the context's next parse will scan the same text
  // again: the name lookup stays (a replay takes its names from the tape).
  void ReleaseParseState(bool keep_names);

  // The grammar's and the scanner's most frequent calls.
  void Report(std::string_view message) { position.Report(message); }
  Name* Intern(std::string_view text) { return names.Intern(text); }
  // The name of an unnamed bit-field, interned once per set of names so that a replay needs no lookup.
  Name* PaddingName() { return padding_ ? padding_ : (padding_ = Intern("Padding")); }
  void OpenScope() { scopes.Open(); }

  // --- scanner flags (the lexer's contract with the grammar) ---
  bool after_paren = false;
  bool in_brackets = false;
  uint8_t pending_body = 0;  // 0 none, 1 struct or union, 2 enum: the keyword last seen before "{"
  bool type_seen = false;
  bool const_expr = false;
  int inline_depth = 0;
  // GNU syntax: the parentheses open in the current __attribute__, what the last attribute word was
  // (1 any name, whose arguments are skipped; 2 aligned; 3 mode; 4 mode's open parenthesis), the
  // parentheses open in aligned's expression, and those open in skipped text with the start
  // condition to return to.
  int attr_depth = 0;
  uint8_t attr_after = 0;
  int attr_expr_parens = 0;
  int skip_depth = 0;
  int skip_return = 0;
  // The full-table scanner that reads a text without NUL bytes for the grammar's scanner (made by
  // cdecl_scan_in_place); released by Reset.
  std::unique_ptr<void, void (*)(void*)> table_scanner{nullptr, nullptr};

  // --- grammar helpers ---
  Declarator* NewDeclarator() { return declarators_.Take(); }
  void FreeDeclarators(Declarator* first);
  std::vector<Member>* NewMembers() { return members_.Take(); }
  void FreeMembers(std::vector<Member>* members);
  std::vector<Enumerator>* NewEnumerators() { return enumerators_.Take(); }
  void FreeEnumerators(std::vector<Enumerator>* list);
  int struct_counter = 0;
  int union_counter = 0;
  int enum_counter = 0;
  int64_t running_value = -1;
  // Set while the size of an array parameter follows a qualifier or `static` (`[__restrict n]`): a name
  // there may be an earlier parameter, whose value is not known and not needed.
  bool parameter_size = false;
  // #pragma pack: the alignment limit in force (0: none) and those saved by push.
  uint32_t pack_current = 0;
  std::vector<uint32_t> pack_stack;

 private:
  void ResetParseState(std::vector<std::string>* errors);

  SpareList<Declarator> declarators_;
  SpareList<std::vector<Member>> members_;
  SpareList<std::vector<Enumerator>> enumerators_;
  Name* padding_ = nullptr;
};

// One run of the scanner and grammar over a context: the context they fill and what the driver gives
// the run, which lives as long as the run and is no part of the context's state. The scanner holds it
// as its extra data; the grammar takes it beside the context.
struct ParseRun {
  ParseContext* ctx = nullptr;
  SizeOfAnswers* sizes = nullptr;       // where the grammar's sizeof values come from
  TokenTape* tape = nullptr;            // records the tokens, or replays them instead of scanning
  NvramBlocks* nvram_blocks = nullptr;  // notes where the skipped NVRAM blocks are
  std::vector<TracedToken>* trace = nullptr;  // a test's record of the tokens the grammar received
};

}  // namespace brix
