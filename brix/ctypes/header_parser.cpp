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
int cdecl_yylex_init_extra(brix::ParseRun* extra, yyscan_t* scanner);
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

// Which entry of a name becomes its record: the first entry of that name in its working table that
// passes the reference check. It is kept per name under the name's first entry (Name::struct_index
// and its kin), so equal names meet without comparing texts.
class RecordChoice {
 public:
  explicit RecordChoice(const WorkingTables& tables) : tables_(tables) {}

  // Checks every structure (kind 0) or union (kind 1) entry in table order, so the error lines come
  // as the general path gives them; returns the chosen entries in table order.
  std::vector<uint32_t> ChooseRecords(int kind, std::vector<std::string>& errors) {
    const std::vector<RecordEntry>& table = Table(kind);
    std::vector<uint32_t> chosen;
    record_[kind].assign(table.size(), -1);
    for (size_t i = 0; i < table.size(); ++i) {
      const RecordEntry& entry = table[i];
      // GNU C's empty body has no first member to check.
      if (entry.member_count != 0) {
        const Member& first = tables_.MembersOf(entry).front();
        if (!CheckReference(tables_, first.type, first.type_name, errors)) continue;
      }
      int32_t& winner = record_[kind][FirstIndex(entry.name, kind)];
      if (winner < 0) {
        winner = static_cast<int32_t>(i);
        chosen.push_back(static_cast<uint32_t>(i));
      }
    }
    return chosen;
  }
  // Typedef entries are chosen one by one, in table order, after their own check and layout.
  void StartTypedefs() { typedef_.assign(tables_.typedefs.size(), -1); }
  // Makes typedef entry `i` its name's record unless an earlier entry of the name is; false then.
  bool ChooseTypedef(uint32_t i) {
    int32_t& winner = typedef_[tables_.typedefs[i].name->typedef_index];
    if (winner >= 0) return false;
    winner = static_cast<int32_t>(i);
    return true;
  }

  // The chosen entry of a name, or null.
  const RecordEntry* Record(const Name* name, int kind) const {
    if (!name || FirstIndex(name, kind) < 0) return nullptr;
    const int32_t i = record_[kind][FirstIndex(name, kind)];
    return i < 0 ? nullptr : &Table(kind)[i];
  }
  const TypedefEntry* Typedef(const Name* name) const {
    if (!name || name->typedef_index < 0) return nullptr;
    const int32_t i = typedef_[name->typedef_index];
    return i < 0 ? nullptr : &tables_.typedefs[i];
  }

 private:
  const std::vector<RecordEntry>& Table(int kind) const { return kind ? tables_.unions : tables_.structs; }
  static int32_t FirstIndex(const Name* name, int kind) { return kind ? name->union_index : name->struct_index; }

  const WorkingTables& tables_;
  std::vector<int32_t> record_[2];  // by a name's first entry: the chosen entry, or -1
  std::vector<int32_t> typedef_;
};

// The byte order of the names of stored entries (names are distinct), kept with the working tables:
// the store of the same tables for another platform reuses the orders the last store found, which
// hold only when that store went into an empty database as well.
class NameOrders {
 public:
  NameOrders(WorkingTables::StoreOrders& orders, bool fresh) : orders_(orders), known_(fresh && orders.valid), fresh_(fresh) {}
  ~NameOrders() { orders_.valid = fresh_; }
  NameOrders(const NameOrders&) = delete;
  NameOrders& operator=(const NameOrders&) = delete;

  // The entries at `indices` in the byte order of their names: the kept order `known` when there is
  // one, else sorted now and kept there.
  template <class Entry>
  const std::vector<uint32_t>& ByName(const std::vector<Entry>& table, const std::vector<uint32_t>& indices,
                                      std::vector<uint32_t>& known) const {
    if (known_ && known.size() == indices.size()) return known;
    std::vector<std::string_view> names;
    names.reserve(indices.size());
    for (uint32_t i : indices) names.push_back(IdentOf(table[i].name).view());
    known.clear();
    known.reserve(indices.size());
    const auto by_text = [&](uint32_t k) { return names[k]; };
    for (uint32_t k : OrderByText(names.size(), by_text, [](uint32_t, uint32_t) { return false; })) known.push_back(indices[k]);
    return known;
  }
  // `count` texts in byte order, the earlier of equal texts first (the enumerator values).
  template <class Text>
  const std::vector<uint32_t>& EnumValues(size_t count, const Text& text) const {
    std::vector<uint32_t>& order = orders_.enum_values;
    if (!known_ || order.size() != count) order = OrderByText(count, text, std::less<uint32_t>());
    return order;
  }
  WorkingTables::StoreOrders& orders() const { return orders_; }

 private:
  WorkingTables::StoreOrders& orders_;
  const bool known_;  // the tables hold the name orders of an earlier store into an empty database
  const bool fresh_;
};

// Pointer counts of the structures stored into an empty database: the rules of
// TypeDatabase::UpdatePointerCounts (PointerRules) over the working tables' members and chosen
// entries instead of names looked up in maps.
class ChosenPointerCounts : public PointerRules<ChosenPointerCounts, const RecordEntry*> {
 public:
  ChosenPointerCounts(const WorkingTables& tables, const RecordChoice& choice) : tables_(tables), choice_(choice) {}

  const RecordEntry* FindRecord(const Name* name, bool is_union) const { return choice_.Record(name, is_union ? 1 : 0); }
  bool TypedefOf(const Name* name, AliasView<Name*>& alias) const {
    const TypedefEntry* t = choice_.Typedef(name);
    if (!t) return false;
    alias = {t->type, t->type_name, tables_.DimsOf(t->dims)};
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
    const std::vector<RecordEntry>& table = kind ? tables_.unions : tables_.structs;
    std::vector<PointerMemo>& memo = memo_[kind];
    if (memo.empty()) memo.resize(table.size());
    return memo[static_cast<size_t>(r - table.data())];
  }
  TypedefEnd<const RecordEntry*> TypedefEndOf(const Name* name) { return FindTypedefEnd(const_cast<Name*>(name)); }

 private:
  const WorkingTables& tables_;
  const RecordChoice& choice_;
  std::vector<PointerMemo> memo_[2];  // by entry
};

// Storing the working tables into a database, empty (the -c job) or holding records (a merge); in
// every map a name already present keeps its record. Records are found without a search by text:
// the entries are chosen by RecordChoice, each map is filled once in the byte order of the names
// (NameOrders; into an empty map with a hint at its end), and the pointer counts of an empty
// database come from ChosenPointerCounts, those of a merge from TypeDatabase::UpdatePointerCounts.
class RecordStore {
 public:
  RecordStore(WorkingTables& tables, TypeDatabase& db)
      : tables_(tables), layout_(tables, db.description), db_(db), fresh_(HoldsNoRecord(db)), choice_(tables), orders_(tables.store_orders, fresh_) {}

  void Run() {
    std::printf("Phase 1: %s\n", TimeOfDay().c_str());
    std::vector<uint32_t> stored[2];
    std::vector<StructInfo*> out[2];  // by entry: its record in the map
    for (int kind = 0; kind < 2; ++kind) {
      const std::vector<RecordEntry>& table = kind ? tables_.unions : tables_.structs;
      stored[kind] = choice_.ChooseRecords(kind, db_.errors);
      out[kind].assign(table.size(), nullptr);
      NameMap<StructInfo>& map = kind ? db_.unions : db_.structs;
      std::erase_if(stored[kind], [&](uint32_t i) { return Held(map, table[i].name); });
      WorkingTables::StoreOrders& kept = orders_.orders();
      for (uint32_t i : orders_.ByName(table, stored[kind], kind ? kept.unions : kept.structs)) out[kind][i] = &Insert(map, IdentOf(table[i].name))->second;
    }
    // Laid out in table order, structures first: a union's size-change lines keep their order.
    for (int kind = 0; kind < 2; ++kind) {
      const std::vector<RecordEntry>& table = kind ? tables_.unions : tables_.structs;
      for (uint32_t i : stored[kind]) {
        layout_.LayoutRecord(table[i], kind != 0, *out[kind][i]);
        if (layout_.TakeTooDeep()) db_.errors.push_back(TooDeepLine(kind ? typecode::kUnion : typecode::kStruct, Text(table[i].name)));
      }
    }
    StoreEnums();
    std::printf("Phase 2: %s\n", TimeOfDay().c_str());
    StoreTypedefs();
    if (fresh_) {
      ChosenPointerCounts counts(tables_, choice_);
      for (uint32_t i : orders_.orders().structs) {
        out[0][i]->pointer_count = static_cast<uint8_t>(counts.Pointers(&tables_.structs[i], 0));
        if (counts.TakeTooDeep()) db_.errors.push_back(TooDeepLine(typecode::kStruct, Text(tables_.structs[i].name)));
      }
    } else {
      // Records stored before may hold the new ones: every count is taken again.
      db_.UpdatePointerCounts();
    }
  }

 private:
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
    for (uint32_t i : orders_.ByName(tables_.enums, stored, orders_.orders().enums)) {
      Insert(db_.enums, IdentOf(tables_.enums[i].name), std::move(infos[i]));
    }
    // The values in name order, the earlier of equal names first; the first of each name is stored.
    const std::vector<uint32_t>& order = orders_.EnumValues(values.size(), [&](uint32_t k) { return values[k].text; });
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
    choice_.StartTypedefs();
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
      if (Held(db_.typedefs, entry.name) || !choice_.ChooseTypedef(static_cast<uint32_t>(i))) continue;
      stored.push_back(static_cast<uint32_t>(i));
      layouts[i] = sa;
    }
    for (uint32_t i : orders_.ByName(tables_.typedefs, stored, orders_.orders().typedefs)) {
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
  const bool fresh_;  // the database holds no record yet
  RecordChoice choice_;
  NameOrders orders_;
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
  uint32_t LargestAlignment() override {
    const uint32_t largest = first_.LargestAlignment();
    if (agree_) agree_ = second_.LargestAlignment() == largest;
    return largest;
  }
  bool agree() const { return agree_; }

 private:
  TableLayout& first_;
  TableLayout& second_;
  bool agree_ = true;
};

// The scanner and grammar over the text (a failed read is "Input failure."), the tokens recorded on
// `run.tape` when given; or, with `replay`, the grammar over the tokens that tape recorded for this
// context. Returns 0 when the grammar accepted.
int RunGrammar(ParseRun run, ScannerText& text, bool read_ok, bool replay = false) {
  ParseContext& ctx = *run.ctx;
  yyscan_t raw = nullptr;
  if (cdecl_yylex_init_extra(&run, &raw) != 0) {
    ctx.Report("Insufficient Memory.");
    return 1;
  }
  const std::unique_ptr<void, int (*)(yyscan_t)> scanner(raw, cdecl_yylex_destroy);
  if (!replay && !read_ok) {
    ctx.Report("Input failure.");
    return 1;
  }
  if (replay)
    run.tape->Rewind(ctx);
  else
    cdecl_scan_in_place(text.data.get(), text.size, raw);
  const int result = cdecl_yyparse(raw, &ctx, &run);
  if (replay)
    run.tape->StopReplay();
  else
    cdecl_yyrestore_buffer(raw);
  return result == 0 ? 0 : 1;
}

void StartParse(TypeDatabase& types) {
  types.errors.clear();
  std::printf("Start Parsing: %s\n", TimeOfDay().c_str());
}

// Stores the records when the parse produced no error line; the count of error lines. `keep_names`
// when the context's next parse scans the same text again (see ReleaseParseState).
int FinishParse(ParseContext& ctx, TypeDatabase& types, bool keep_names = false) {
  if (types.errors.empty()) {
    ctx.ReleaseParseState(keep_names);
    RecordStore(ctx.tables, types).Run();
  }
  return static_cast<int>(types.errors.size());
}

// The second platform's route as the first parse decides it: the tables shared when the parse was
// accepted and every sizeof agreed; else a replay of the recorded tokens when they were kept exactly
// (a replay that reports anything still falls back to a rescan); else a rescan.
SecondParse PlanSecondParse(bool accepted, bool sizes_agree, bool replay, const TokenTape& tape) {
  if (accepted && sizes_agree) return SecondParse::kSharedTables;
  // A replay is sound only for a scan that reported nothing and whose tokens were kept exactly.
  if (replay && accepted && tape.exact()) return SecondParse::kReplayed;
  return SecondParse::kRescanned;
}

}  // namespace

int RunDeclarationParser(ParseContext& ctx, const PlatformDescription& description, std::FILE* file, TokenTape* record,
                         std::vector<TracedToken>* trace) {
  ScannerText text;
  const bool read_ok = text.Read(file);
  TableLayout sizes(ctx.tables, description);
  return RunGrammar(ParseRun{.ctx = &ctx, .sizes = &sizes, .tape = record, .nvram_blocks = nullptr, .trace = trace}, text, read_ok);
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
  if (read_ok && replay) tape.Reserve(text.size);
  const ParseRun first_run{.ctx = ctx.get(), .sizes = &sizes, .tape = replay ? &tape : nullptr, .nvram_blocks = nvram_blocks, .trace = nullptr};
  const bool accepted = RunGrammar(first_run, text, read_ok) == 0 && first.errors.empty();
  if (nvram_blocks) nvram_blocks->Finish(accepted);
  const SecondParse plan = PlanSecondParse(accepted, sizes.agree(), replay, tape);
  if (plan == SecondParse::kReplayed) {
    tape.Finish(*ctx);
  } else {
    tape.Clear();
  }
  // Beyond the first scan the text serves only a rescan. A replay seldom fails, so the text is freed
  // before the records take their memory and read again for a rescan, where the file allows that.
  if (plan == SecondParse::kSharedTables || (plan == SecondParse::kReplayed && start >= 0)) text.Clear();
  // Only a rescan looks names up again: otherwise their lookup goes before the records are stored.
  if (!done(first, FinishParse(*ctx, first, plan == SecondParse::kRescanned))) return SecondParse::kNotRun;

  StartParse(second);
  SecondParse route = plan;
  if (plan == SecondParse::kSharedTables) {
    ctx->position.SetErrors(&second.errors);
  } else {
    TableLayout layout(ctx->tables, second.description);
    if (plan == SecondParse::kReplayed) {
      ctx->ResetKeepingNames(&second.errors);
      // A replay's lines would carry no position: they only tell that this parse must be scanned.
      const ParseRun replay_run{.ctx = ctx.get(), .sizes = &layout, .tape = &tape, .nvram_blocks = nullptr, .trace = nullptr};
      if (RunGrammar(replay_run, text, read_ok, true) != 0 || !second.errors.empty()) route = SecondParse::kRescanned;
      second.errors.clear();
    }
    if (route == SecondParse::kRescanned) {
      if (!text.data && read_ok) read_ok = std::fseek(file, start, SEEK_SET) == 0 && text.Read(file);
      ctx->ResetKeepingNames(&second.errors);
      RunGrammar(ParseRun{.ctx = ctx.get(), .sizes = &layout, .tape = nullptr, .nvram_blocks = nullptr, .trace = nullptr}, text, read_ok);
    }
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
