// The header parse driver: scanner and grammar over one file, then the two phases that turn the
// working tables into the records of a TypeDatabase.
#include "header_parser.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

#include "c_grammar.hpp"
#include "host.h"
#include "scanner_text.h"
#include "text_order.h"
#include "token_tape.h"

typedef void* yyscan_t;
struct yy_buffer_state;
int cdecl_yylex_init_extra(brix::ParseContext* extra, yyscan_t* scanner);
int cdecl_yylex_destroy(yyscan_t scanner);
void cdecl_scan_in_place(char* base, size_t size, yyscan_t scanner);
void cdecl_yyrestore_buffer(yyscan_t scanner);

namespace brix {
namespace {

std::string TimeOfDay() {
  const std::tm local = host::LocalTime(std::time(nullptr));
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string_view Text(const Name* name) { return name ? name->text() : std::string_view(); }
std::string Quoted(const Name* name) { return "\"" + std::string(Text(name)) + "\""; }

// The reference check of one type: tags must be defined; a typedef chain must end in a defined tag
// or a base type. A pointer needs nothing of its target: a pointer at any depth, also one met on the
// way along a typedef chain, passes (opaque handles). Failures append their line to `errors`.
bool CheckReference(const WorkingTables& tables, uint32_t type, Name* type_name, std::vector<std::string>& errors) {
  using namespace typecode;
  if (IsPointer(type)) return true;
  auto tag_defined = [&](uint32_t kind, Name* name) {
    if (kind == kEnum) return tables.FindEnum(name) != nullptr;
    if (kind == kStruct) return tables.FindStruct(name) != nullptr;
    if (kind == kUnion) return tables.FindUnion(name) != nullptr;
    return true;
  };
  const uint32_t kind = Kind(type);
  if (kind == kEnum || kind == kStruct || kind == kUnion) {
    if (type_name && tag_defined(kind, type_name)) return true;
    const char* word = kind == kEnum ? "enum " : kind == kStruct ? "struct " : "union ";
    errors.push_back(word + Quoted(type_name) + " is undefined.");
    return false;
  }
  if (kind != kTypedef || !type_name) return true;
  const TypedefEntry* entry = tables.FindTypedef(type_name);
  if (!entry) return true;
  auto illegal = [&] {
    errors.push_back("type " + Quoted(type_name) + " is defined as illegal type.");
    return false;
  };
  for (size_t hops = 0; Kind(entry->type) == kTypedef; ++hops) {
    if (IsPointer(entry->type)) return true;
    const TypedefEntry* next = entry->type_name ? tables.FindTypedef(entry->type_name) : nullptr;
    if (!next) return illegal();
    if (hops >= kMaxTypeDepth) {
      errors.push_back(TooDeepLine(kTypedef, Text(type_name)));
      return false;
    }
    entry = next;
  }
  const uint32_t last = Kind(entry->type);
  if (IsPointer(entry->type)) return true;
  if ((last == kEnum || last == kStruct || last == kUnion) && !(entry->type_name && tag_defined(last, entry->type_name)))
    return illegal();
  return true;
}

bool HoldsNoRecord(const TypeDatabase& db) {
  return db.structs.empty() && db.unions.empty() && db.enums.empty() && db.enum_values.empty() && db.typedefs.empty();
}

// Storing the working tables into a database, empty (the -c job) or holding records (a merge); in
// every map a name already present keeps its record. Records are found without a search by text:
// - The stored record of a name is the first entry of that name in its working table that passes
//   the reference check. It is kept per name under the name's first entry (Name::struct_index and
//   its kin), so equal names meet without comparing texts.
// - Each map is filled once, in the byte order of the names (into an empty map with a hint at its
//   end). The orders are kept with the tables: the store of the same tables for another platform
//   reuses them.
// - Pointer counts run the rules of TypeDatabase::UpdatePointerCounts (PointerRules); into an empty
//   database over the working tables' members and stored entries instead of names looked up in maps.
class RecordStore : public PointerRules<RecordStore, const RecordEntry*> {
 public:
  RecordStore(WorkingTables& tables, TypeDatabase& db) : tables_(tables), layout_(tables, db.description), db_(db), fresh_(HoldsNoRecord(db)) {}

  // --- the store the pointer-count rules read: the stored entries of the working tables ---
  const RecordEntry* FindRecord(const Name* name, bool is_union) const {
    const int kind = is_union ? 1 : 0;
    if (!name || FirstIndex(name, kind) < 0) return nullptr;
    const int32_t i = records_[kind].winner[FirstIndex(name, kind)];
    return i < 0 ? nullptr : &Table(kind)[i];
  }
  bool TypedefOf(const Name* name, AliasView<Name*>& alias) const {
    if (!name || name->typedef_index < 0) return false;
    const int32_t winner = typedef_winner_[name->typedef_index];
    if (winner < 0) return false;
    const TypedefEntry& t = tables_.typedefs[winner];
    alias = {t.type, t.type_name, tables_.DimsOf(t.dims)};
    return true;
  }
  bool IsUnion(const RecordEntry* r) const {
    return !tables_.unions.empty() && r >= tables_.unions.data() && r < tables_.unions.data() + tables_.unions.size();
  }
  size_t MemberCount(const RecordEntry* r) const { return r->member_count; }
  MemberView<Name*> MemberAt(const RecordEntry* r, size_t i) const {
    const Member& m = tables_.MembersOf(*r)[i];
    return {m.type, m.type_name, {}, tables_.DimsOf(m.dims)};
  }
  PointerMemo& Memo(const RecordEntry* r) {
    const int kind = IsUnion(r) ? 1 : 0;
    std::vector<PointerMemo>& memo = records_[kind].memo;
    if (memo.empty()) memo.resize(Table(kind).size());
    return memo[static_cast<size_t>(r - Table(kind).data())];
  }
  TypedefEnd<const RecordEntry*> TypedefEndOf(const Name* name) { return FindTypedefEnd(const_cast<Name*>(name)); }

  void Run() {
    orders_known_ = fresh_ && tables_.store_orders.valid;
    std::printf("Phase 1: %s\n", TimeOfDay().c_str());
    // Every entry is checked, in table order, so the error lines come as the general path gives them.
    for (int kind = 0; kind < 2; ++kind) {
      const std::vector<RecordEntry>& table = kind ? tables_.unions : tables_.structs;
      records_[kind].winner.assign(table.size(), -1);
      for (size_t i = 0; i < table.size(); ++i) {
        const RecordEntry& entry = table[i];
        // GNU C's empty body has no first member to check.
        if (entry.member_count != 0) {
          const Member& first = tables_.MembersOf(entry).front();
          if (!CheckReference(tables_, first.type, first.type_name, db_.errors)) continue;
        }
        int32_t& winner = records_[kind].winner[FirstIndex(entry.name, kind)];
        if (winner < 0) {
          winner = static_cast<int32_t>(i);
          records_[kind].stored.push_back(static_cast<uint32_t>(i));
        }
      }
      records_[kind].out.assign(table.size(), nullptr);
      NameMap<StructInfo>& map = kind ? db_.unions : db_.structs;
      std::erase_if(records_[kind].stored, [&](uint32_t i) { return Held(map, table[i].name); });
      records_[kind].sorted = ByName(table, records_[kind].stored, kind ? tables_.store_orders.unions : tables_.store_orders.structs);
      for (uint32_t i : records_[kind].sorted) records_[kind].out[i] = &Insert(map, IdentOf(table[i].name))->second;
    }
    // Laid out in table order, structures first: a union's size-change lines keep their order.
    for (int kind = 0; kind < 2; ++kind) {
      const std::vector<RecordEntry>& table = kind ? tables_.unions : tables_.structs;
      for (uint32_t i : records_[kind].stored) {
        layout_.LayoutRecord(table[i], kind != 0, *records_[kind].out[i]);
        if (layout_.TakeTooDeep()) db_.errors.push_back(TooDeepLine(kind ? typecode::kUnion : typecode::kStruct, Text(table[i].name)));
      }
    }
    StoreEnums();
    std::printf("Phase 2: %s\n", TimeOfDay().c_str());
    StoreTypedefs();
    if (fresh_) {
      for (uint32_t i : records_[0].sorted) {
        records_[0].out[i]->pointer_count = static_cast<uint8_t>(Pointers(&tables_.structs[i], 0));
        if (TakeTooDeep()) db_.errors.push_back(TooDeepLine(typecode::kStruct, Text(tables_.structs[i].name)));
      }
    } else {
      // Records stored before may hold the new ones: every count is taken again.
      db_.UpdatePointerCounts();
    }
    tables_.store_orders.valid = fresh_;
  }

 private:
  // The entries of one working table that became records.
  struct Records {
    std::vector<int32_t> winner;     // by a name's first entry: the stored entry, or -1
    std::vector<uint32_t> stored;    // table order
    std::vector<uint32_t> sorted;    // the same, in the byte order of their names
    std::vector<StructInfo*> out;    // by entry: its record in the map
    std::vector<PointerMemo> memo;   // by entry: its pointer count
  };

  const std::vector<RecordEntry>& Table(int kind) const { return kind ? tables_.unions : tables_.structs; }

  static int32_t FirstIndex(const Name* name, int kind) { return kind ? name->union_index : name->struct_index; }

  // The only difference between storing into an empty database and into one that holds records:
  // there, the names arrive in order and none is present, so each goes in at the end of its map; here,
  // a name already present keeps its record (Held) and the others are inserted where they belong.
  template <class Map>
  bool Held(const Map& map, const Name* name) const {
    return !fresh_ && map.find(IdentOf(name)) != map.end();
  }
  template <class Map, class... Value>
  typename Map::iterator Insert(Map& map, Ident name, Value&&... value) {
    if (fresh_) return map.try_emplace(map.end(), name, std::forward<Value>(value)...);
    return map.try_emplace(name, std::forward<Value>(value)...).first;
  }

  // The entries at `indices` in the byte order of their names (names are distinct): the order the
  // last store of these tables found (`known`) when there was one, else sorted now and kept there.
  template <class Entry>
  const std::vector<uint32_t>& ByName(const std::vector<Entry>& table, const std::vector<uint32_t>& indices,
                                      std::vector<uint32_t>& known) const {
    if (orders_known_ && known.size() == indices.size()) return known;
    std::vector<std::string_view> names;
    names.reserve(indices.size());
    for (uint32_t i : indices) names.push_back(IdentOf(table[i].name).view());
    known.clear();
    known.reserve(indices.size());
    const auto by_text = [&](uint32_t k) { return names[k]; };
    for (uint32_t k : OrderByText(names.size(), by_text, [](uint32_t, uint32_t) { return false; })) known.push_back(indices[k]);
    return known;
  }

  // The first enum of a name wins; its enumerators enter enum_values unless an earlier one has the
  // same name. In the enum named "msg_type" enumerators beginning with "MSG_TAG_" are left out.
  void StoreEnums() {
    std::vector<uint32_t> stored;
    for (size_t i = 0; i < tables_.enums.size(); ++i) {
      const Name* name = tables_.enums[i].name;
      if (name->enum_index == static_cast<int32_t>(i) && !Held(db_.enums, name)) stored.push_back(static_cast<uint32_t>(i));
    }
    struct Value {
      std::string_view text;
      Ident name;
      int32_t value;
    };
    std::vector<Value> values;
    std::vector<EnumInfo> infos(tables_.enums.size());
    for (uint32_t i : stored) {
      const EnumEntry& entry = tables_.enums[i];
      EnumInfo& info = infos[i];
      info.name = IdentOf(entry.name);
      const bool msg_type = info.name == "msg_type";
      info.enumerators.reserve(entry.enumerators.size());
      for (const Enumerator& e : entry.enumerators) {
        const Ident name = IdentOf(e.name);
        if (msg_type && name.view().starts_with("MSG_TAG_")) continue;
        info.enumerators.emplace_back(name, e.value);
        values.push_back({name.view(), name, e.value});
      }
      const EnumBase base = layout_.EnumOf(entry);
      info.base.type = static_cast<uint32_t>(base.word) << 16;
      info.base.size = base.size;
      info.base.align = static_cast<uint8_t>(base.align);
      info.size = static_cast<uint8_t>(base.size);
      info.align = static_cast<uint8_t>(base.align);
    }
    for (uint32_t i : ByName(tables_.enums, stored, tables_.store_orders.enums)) {
      Insert(db_.enums, IdentOf(tables_.enums[i].name), std::move(infos[i]));
    }
    // The values in name order, the earlier of equal names first; the first of each name is stored.
    std::vector<uint32_t>& order = tables_.store_orders.enum_values;
    if (!orders_known_ || order.size() != values.size()) {
      order = OrderByText(values.size(), [&](uint32_t k) { return values[k].text; }, std::less<uint32_t>());
    }
    {
      std::vector<Value> sorted;
      sorted.reserve(order.size());
      for (uint32_t k : order) sorted.push_back(values[k]);
      values.swap(sorted);
    }
    for (size_t i = 0; i < values.size(); ++i) {
      if (i == 0 || values[i].name != values[i - 1].name) {
        Insert(db_.enum_values, values[i].name, values[i].value);
      }
    }
  }

  void StoreTypedefs() {
    typedef_winner_.assign(tables_.typedefs.size(), -1);
    std::vector<uint32_t> stored;
    std::vector<SizeAlign> layouts(tables_.typedefs.size());
    for (size_t i = 0; i < tables_.typedefs.size(); ++i) {
      const TypedefEntry& entry = tables_.typedefs[i];
      // A typedef is checked through its own name, so a missing tag at the end of its chain is
      // reported as an illegal type of the typedef.
      if (!CheckReference(tables_, typecode::kTypedef, entry.name, db_.errors)) continue;
      // Laid out even when an earlier typedef of the name wins: the layout remembers records.
      SizeAlign sa = layout_.Layout(entry.type, entry.type_name, tables_.DimsOf(entry.dims));
      if (entry.align != 0) sa.align = entry.align;  // aligned(N) on the typedef
      if (layout_.TakeTooDeep()) {
        db_.errors.push_back(TooDeepLine(typecode::kTypedef, Text(entry.name)));
        continue;
      }
      int32_t& winner = typedef_winner_[entry.name->typedef_index];
      if (winner >= 0 || Held(db_.typedefs, entry.name)) continue;
      winner = static_cast<int32_t>(i);
      stored.push_back(static_cast<uint32_t>(i));
      layouts[i] = sa;
    }
    for (uint32_t i : ByName(tables_.typedefs, stored, tables_.store_orders.typedefs)) {
      const TypedefEntry& entry = tables_.typedefs[i];
      const Ident name = IdentOf(entry.name);
      FieldInfo& f = Insert(db_.typedefs, name)->second;
      f.type = entry.type;
      f.type_name = IdentOf(entry.type_name);
      f.name = name;
      const std::span<const uint32_t> dims = tables_.DimsOf(entry.dims);
      f.dims.assign(dims.begin(), dims.end());
      f.size = layouts[i].size;
      f.align = static_cast<uint8_t>(layouts[i].align);
      f.offset = 0;
    }
  }

  WorkingTables& tables_;
  TableLayout layout_;
  TypeDatabase& db_;
  const bool fresh_;           // the database holds no record yet
  bool orders_known_ = false;  // the context holds the name orders of an earlier store of its tables
  Records records_[2];
  std::vector<int32_t> typedef_winner_;  // by a name's first typedef entry: the stored entry, or -1
};

// Every sizeof, __alignof__ and mode answered under two descriptions: under the first for the
// grammar, and under the second while the two still agree.
class TwinSizes : public SizeOfAnswers {
 public:
  TwinSizes(TableLayout& first, TableLayout& second) : first_(first), second_(second) {}
  uint32_t Measure(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool alignment, bool& too_deep) override {
    const uint32_t value = first_.Measure(type, type_name, dims, alignment, too_deep);
    if (agree_) {
      bool second_too_deep = false;
      agree_ = second_.Measure(type, type_name, dims, alignment, second_too_deep) == value && !second_too_deep;
    }
    return value;
  }
  uint16_t ModeWord(uint8_t mode, uint16_t word) override {
    const uint16_t moded = first_.ModeWord(mode, word);
    if (agree_) agree_ = second_.ModeWord(mode, word) == moded;
    return moded;
  }
  bool agree() const { return agree_; }

 private:
  TableLayout& first_;
  TableLayout& second_;
  bool agree_ = true;
};

// The scanner and grammar over the text (a failed read is "Input failure."), the tokens recorded on
// `tape` when given; or, with `replay`, the grammar over the tokens `tape` recorded for this context.
// Returns 0 when the grammar accepted.
int RunGrammar(ParseContext& ctx, ScannerText& text, bool read_ok, TokenTape* tape, bool replay = false) {
  yyscan_t raw = nullptr;
  if (cdecl_yylex_init_extra(&ctx, &raw) != 0) {
    ctx.Report("Insufficient Memory.");
    return 1;
  }
  const std::unique_ptr<void, int (*)(yyscan_t)> scanner(raw, cdecl_yylex_destroy);
  if (!replay && !read_ok) {
    ctx.Report("Input failure.");
    return 1;
  }
  ctx.tape = tape;
  if (replay)
    tape->Rewind(ctx);
  else
    cdecl_scan_in_place(text.data.get(), text.size, raw);
  const int result = cdecl_yyparse(raw, &ctx);
  if (replay)
    tape->StopReplay();
  else
    cdecl_yyrestore_buffer(raw);
  ctx.tape = nullptr;
  return result == 0 ? 0 : 1;
}

void StartParse(TypeDatabase& types) {
  types.errors.clear();
  std::printf("Start Parsing: %s\n", TimeOfDay().c_str());
}

// Stores the records when the parse produced no error line; the count of error lines.
int FinishParse(ParseContext& ctx, TypeDatabase& types) {
  if (types.errors.empty()) {
    ctx.ReleaseParseState();
    RecordStore(ctx.tables, types).Run();
  }
  return static_cast<int>(types.errors.size());
}

}  // namespace

int RunDeclarationParser(ParseContext& ctx, const PlatformDescription& description, std::FILE* file, TokenTape* record) {
  ScannerText text;
  const bool read_ok = text.Read(file);
  TableLayout sizes(ctx.tables, description);
  ctx.sizes = &sizes;
  const int result = RunGrammar(ctx, text, read_ok, record);
  ctx.sizes = nullptr;
  return result;
}

const char* RouteName(SecondParse route) {
  switch (route) {
    case SecondParse::kNotRun: return "not run";
    case SecondParse::kSharedTables: return "tables shared";
    case SecondParse::kReplayed: return "replayed";
    case SecondParse::kRescanned: return "rescanned";
  }
  return "";
}

SecondParse ParseForTwoPlatforms(std::FILE* file, TypeDatabase& first, TypeDatabase& second,
                                 const std::function<bool(TypeDatabase& types, int error_count)>& done, bool replay,
                                 NvramBlocks* nvram_blocks) {
  const long start = std::ftell(file);  // -1 for a stream that cannot be read again (a pipe)
  ScannerText text;
  bool read_ok = text.Read(file);
  // One context serves both parses: the second keeps the first one's names, which a replay hands out
  // without interning them again.
  auto ctx = std::make_unique<ParseContext>();
  TokenTape tape;

  StartParse(first);
  ctx->Reset(&first.errors);
  TableLayout first_sizes(ctx->tables, first.description);
  TableLayout second_sizes(ctx->tables, second.description);
  TwinSizes sizes(first_sizes, second_sizes);
  ctx->sizes = &sizes;
  if (read_ok && replay) tape.Reserve(text.size);
  ctx->nvram_blocks = nvram_blocks;
  const bool accepted = RunGrammar(*ctx, text, read_ok, replay ? &tape : nullptr) == 0 && first.errors.empty();
  ctx->nvram_blocks = nullptr;
  if (nvram_blocks) nvram_blocks->Finish(accepted);
  ctx->sizes = nullptr;
  const bool share = accepted && sizes.agree();
  // A replay is sound only for a scan that reported nothing and whose tokens were kept exactly.
  const bool recorded = replay && accepted && tape.exact() && !share;
  if (recorded) {
    tape.Finish(*ctx);
  } else {
    tape.Clear();
  }
  // Beyond the first scan the text serves only a rescan. A replay seldom fails, so the text is freed
  // before the records take their memory and read again for a rescan, where the file allows that.
  if (share || (recorded && start >= 0)) text.Clear();
  // Only a rescan looks names up again: otherwise their lookup goes before the records are stored.
  ctx->keep_names = !share && !recorded;
  if (!done(first, FinishParse(*ctx, first))) return SecondParse::kNotRun;

  StartParse(second);
  SecondParse route = SecondParse::kSharedTables;
  ctx->keep_names = false;
  if (share) {
    ctx->position.SetErrors(&second.errors);
  } else {
    TableLayout layout(ctx->tables, second.description);
    ctx->sizes = &layout;
    route = SecondParse::kRescanned;
    if (recorded) {
      ctx->ResetKeepingNames(&second.errors);
      // A replay's lines would carry no position: they only tell that this parse must be scanned.
      if (RunGrammar(*ctx, text, read_ok, &tape, true) == 0 && second.errors.empty()) route = SecondParse::kReplayed;
      second.errors.clear();
    }
    if (route == SecondParse::kRescanned) {
      if (!text.data && read_ok) read_ok = std::fseek(file, start, SEEK_SET) == 0 && text.Read(file);
      ctx->ResetKeepingNames(&second.errors);
      RunGrammar(*ctx, text, read_ok, nullptr);
    }
    ctx->sizes = nullptr;
  }
  // The text and tokens are freed before the records are stored.
  tape.Clear();
  text.Clear();
  const int count = FinishParse(*ctx, second);
  ctx.reset();
  done(second, count);
  return route;
}

}  // namespace brix

int brix::TypeDatabase::ParseHeader(std::FILE* file) {
  StartParse(*this);
  ParseContext ctx;
  ctx.Reset(&errors);
  RunDeclarationParser(ctx, description, file);
  return FinishParse(ctx, *this);
}
