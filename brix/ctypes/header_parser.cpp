// The header parse driver: scanner and grammar over one file, then the two phases that turn the
// working tables into the records of a TypeDatabase.
#include "header_parser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "c_grammar.hpp"
#include "heap.h"
#include "host.h"

typedef void* yyscan_t;
struct yy_buffer_state;
int cdecl_yylex_init_extra(brix::ParseContext* extra, yyscan_t* scanner);
int cdecl_yylex_destroy(yyscan_t scanner);
void cdecl_scan_in_place(char* base, size_t size, yyscan_t scanner);
void cdecl_yyrestore_buffer(yyscan_t scanner);

namespace brix {
namespace {

// The whole file, followed by the two zero bytes that end a scanner buffer. Scanning it in place
// keeps a token of any length (a 10 MB identifier) linear: a streamed buffer rescans a long token
// after every refill.
bool ReadWhole(std::FILE* file, std::unique_ptr<char[]>& data, size_t& size) {
  struct stat st {};
  size_t capacity = 1 << 16;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) capacity = static_cast<size_t>(st.st_size) + 1;
  data.reset(new char[capacity + 2]);
  host::AdviseLargePages(data.get(), capacity + 2);
  size_t used = 0;
  for (;;) {
    if (used == capacity) {
      std::unique_ptr<char[]> bigger(new char[capacity * 2 + 2]);
      std::memcpy(bigger.get(), data.get(), used);
      data = std::move(bigger);
      capacity *= 2;
    }
    const size_t n = std::fread(data.get() + used, 1, capacity - used, file);
    used += n;
    if (n == 0) break;
  }
  if (std::ferror(file)) return false;
  data[used] = data[used + 1] = 0;
  size = used + 2;
  return true;
}

std::string TimeOfDay() {
  const std::tm local = host::LocalTime(std::time(nullptr));
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string Quoted(const Name* name) { return "\"" + std::string(name ? name->text : std::string_view()) + "\""; }

// The reference check of one type: tags must be defined; a typedef chain must end in a defined tag
// or a base type. Failures append their line to `errors`.
bool CheckReference(const ParseContext& ctx, uint32_t type, Name* type_name, std::vector<std::string>& errors) {
  using namespace typecode;
  auto tag_defined = [&](uint32_t kind, Name* name) {
    if (kind == kEnum) return ctx.FindEnum(name) != nullptr;
    if (kind == kStruct) return ctx.FindStruct(name) != nullptr;
    if (kind == kUnion) return ctx.FindUnion(name) != nullptr;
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
  const TypedefEntry* entry = ctx.FindTypedef(type_name);
  if (!entry) return true;
  auto illegal = [&] {
    errors.push_back("type " + Quoted(type_name) + " is defined as illegal type.");
    return false;
  };
  for (size_t hops = 0; Kind(entry->type) == kTypedef; ++hops) {
    const TypedefEntry* next = entry->type_name ? ctx.FindTypedef(entry->type_name) : nullptr;
    if (!next || hops > ctx.typedefs.size()) return illegal();
    entry = next;
  }
  const uint32_t last = Kind(entry->type);
  if ((last == kEnum || last == kStruct || last == kUnion) && !(entry->type_name && tag_defined(last, entry->type_name)))
    return illegal();
  return true;
}

// Storing into a database that holds no record yet (the normal case). The records are the same as
// the general path's, found without a search by text:
// - The stored record of a name is the first entry of that name in its working table that passes
//   the reference check. It is kept per name under the name's first entry (Name::struct_index and
//   its kin), so equal names meet without comparing texts.
// - Each map is filled once, in the byte order of the names, with a hint at its end. The orders are
//   kept in the context: a parse that takes the same tables (ParseContext::AdoptTwin) reuses them.
// - Pointer counts follow the working tables' members and the stored entries instead of looking
//   names up in the maps; they give what TypeDatabase::UpdatePointerCounts gives, record for record.
class FreshStore {
 public:
  FreshStore(ParseContext& ctx, TypeDatabase& db) : ctx_(ctx), db_(db) {}

  void Run() {
    orders_known_ = ctx_.store_orders.valid;
    std::printf("Phase 1: %s\n", TimeOfDay().c_str());
    // Every entry is checked, in table order, so the error lines come as the general path gives them.
    for (int kind = 0; kind < 2; ++kind) {
      const std::vector<RecordEntry>& table = kind ? ctx_.unions : ctx_.structs;
      records_[kind].winner.assign(table.size(), -1);
      for (size_t i = 0; i < table.size(); ++i) {
        const RecordEntry& entry = table[i];
        const Member& first = ctx_.MembersOf(entry).front();
        if (!CheckReference(ctx_, first.type, first.type_name, db_.errors)) continue;
        int32_t& winner = records_[kind].winner[FirstIndex(entry.name, kind)];
        if (winner < 0) {
          winner = static_cast<int32_t>(i);
          records_[kind].stored.push_back(static_cast<uint32_t>(i));
        }
      }
      records_[kind].out.assign(table.size(), nullptr);
      NameMap<StructInfo>& map = kind ? db_.unions : db_.structs;
      records_[kind].sorted = ByName(table, records_[kind].stored, kind ? ctx_.store_orders.unions : ctx_.store_orders.structs);
      for (uint32_t i : records_[kind].sorted) {
        records_[kind].out[i] = &map.try_emplace(map.end(), ParseContext::IdentOf(table[i].name))->second;
      }
    }
    // Laid out in table order, structures first: a union's size-change lines keep their order.
    for (int kind = 0; kind < 2; ++kind) {
      const std::vector<RecordEntry>& table = kind ? ctx_.unions : ctx_.structs;
      for (uint32_t i : records_[kind].stored) ctx_.LayoutRecord(table[i], kind != 0, *records_[kind].out[i]);
    }
    StoreEnums();
    std::printf("Phase 2: %s\n", TimeOfDay().c_str());
    StoreTypedefs();
    for (uint32_t i : records_[0].sorted) {
      records_[0].out[i]->pointer_count = static_cast<uint8_t>(Pointers(0, i, 0));
    }
    ctx_.store_orders.valid = true;
  }

 private:
  // The entries of one working table that became records.
  struct Records {
    std::vector<int32_t> winner;     // by a name's first entry: the stored entry, or -1
    std::vector<uint32_t> stored;    // table order
    std::vector<uint32_t> sorted;    // the same, in the byte order of their names
    std::vector<StructInfo*> out;    // by entry: its record in the map
    std::vector<uint64_t> count;     // by entry: its pointer count, once counted
    std::vector<uint8_t> state;      // by entry: kNotBegun, kCounting or kCounted
  };
  enum : uint8_t { kNotBegun, kCounting, kCounted };

  static int32_t FirstIndex(const Name* name, int kind) { return kind ? name->union_index : name->struct_index; }

  struct NameKey {
    std::string_view text;
    uint32_t index;  // in the working table
  };
  // The entries at `indices` in the byte order of their names (names are distinct): the order the
  // last store of these tables found (`known`) when there was one, else sorted now and kept there.
  template <class Entry>
  const std::vector<uint32_t>& ByName(const std::vector<Entry>& table, const std::vector<uint32_t>& indices,
                                      std::vector<uint32_t>& known) const {
    if (orders_known_ && known.size() == indices.size()) return known;
    std::vector<NameKey> keys;
    keys.reserve(indices.size());
    for (uint32_t i : indices) keys.push_back({ParseContext::IdentOf(table[i].name).view(), i});
    std::sort(keys.begin(), keys.end(), [](const NameKey& a, const NameKey& b) { return a.text < b.text; });
    known.clear();
    known.reserve(keys.size());
    for (const NameKey& key : keys) known.push_back(key.index);
    return known;
  }

  // The first enum of a name wins; its enumerators enter enum_values unless an earlier one has the
  // same name. In the enum named "msg_type" enumerators beginning with "MSG_TAG_" are left out.
  void StoreEnums() {
    std::vector<uint32_t> stored;
    for (size_t i = 0; i < ctx_.enums.size(); ++i) {
      if (ctx_.enums[i].name->enum_index == static_cast<int32_t>(i)) stored.push_back(static_cast<uint32_t>(i));
    }
    struct Value {
      std::string_view text;
      uint32_t sequence;
      Ident name;
      int32_t value;
    };
    std::vector<Value> values;
    std::vector<EnumInfo> infos(ctx_.enums.size());
    for (uint32_t i : stored) {
      const EnumEntry& entry = ctx_.enums[i];
      EnumInfo& info = infos[i];
      info.name = ParseContext::IdentOf(entry.name);
      const bool msg_type = info.name == "msg_type";
      info.enumerators.reserve(entry.enumerators.size());
      for (const Enumerator& e : entry.enumerators) {
        const Ident name = ParseContext::IdentOf(e.name);
        if (msg_type && name.view().starts_with("MSG_TAG_")) continue;
        info.enumerators.emplace_back(name, e.value);
        values.push_back({name.view(), static_cast<uint32_t>(values.size()), name, e.value});
      }
      info.base.type = static_cast<uint32_t>(entry.base_word) << 16;
      info.base.size = entry.size;
      info.base.align = static_cast<uint8_t>(entry.align);
      info.size = static_cast<uint8_t>(entry.size);
      info.align = static_cast<uint8_t>(entry.align);
    }
    for (uint32_t i : ByName(ctx_.enums, stored, ctx_.store_orders.enums)) {
      db_.enums.try_emplace(db_.enums.end(), ParseContext::IdentOf(ctx_.enums[i].name), std::move(infos[i]));
    }
    // The values in name order, the earlier of equal names first; the first of each name is stored.
    std::vector<uint32_t>& order = ctx_.store_orders.enum_values;
    if (!orders_known_ || order.size() != values.size()) {
      std::sort(values.begin(), values.end(), [](const Value& a, const Value& b) {
        return a.text != b.text ? a.text < b.text : a.sequence < b.sequence;
      });
      order.clear();
      order.reserve(values.size());
      for (const Value& v : values) order.push_back(v.sequence);
    } else {
      std::vector<Value> sorted;
      sorted.reserve(order.size());
      for (uint32_t k : order) sorted.push_back(values[k]);
      values.swap(sorted);
    }
    for (size_t i = 0; i < values.size(); ++i) {
      if (i == 0 || values[i].name != values[i - 1].name) {
        db_.enum_values.try_emplace(db_.enum_values.end(), values[i].name, values[i].value);
      }
    }
  }

  void StoreTypedefs() {
    typedef_winner_.assign(ctx_.typedefs.size(), -1);
    std::vector<uint32_t> stored;
    std::vector<SizeAlign> layouts(ctx_.typedefs.size());
    for (size_t i = 0; i < ctx_.typedefs.size(); ++i) {
      const TypedefEntry& entry = ctx_.typedefs[i];
      // A typedef is checked through its own name, so a missing tag at the end of its chain is
      // reported as an illegal type of the typedef.
      if (!CheckReference(ctx_, typecode::kTypedef, entry.name, db_.errors)) continue;
      // Laid out even when an earlier typedef of the name wins: the layout remembers records.
      const SizeAlign sa = ctx_.Layout(entry.type, entry.type_name, ctx_.DimsOf(entry.dims));
      int32_t& winner = typedef_winner_[entry.name->typedef_index];
      if (winner >= 0) continue;
      winner = static_cast<int32_t>(i);
      stored.push_back(static_cast<uint32_t>(i));
      layouts[i] = sa;
    }
    for (uint32_t i : ByName(ctx_.typedefs, stored, ctx_.store_orders.typedefs)) {
      const TypedefEntry& entry = ctx_.typedefs[i];
      const Ident name = ParseContext::IdentOf(entry.name);
      FieldInfo& f = db_.typedefs.try_emplace(db_.typedefs.end(), name)->second;
      f.type = entry.type;
      f.type_name = ParseContext::IdentOf(entry.type_name);
      f.name = name;
      const std::span<const uint32_t> dims = ctx_.DimsOf(entry.dims);
      f.dims.assign(dims.begin(), dims.end());
      f.size = layouts[i].size;
      f.align = static_cast<uint8_t>(layouts[i].align);
      f.offset = 0;
    }
  }

  // --- pointer counts, the rules of TypeDatabase::UpdatePointerCounts over the stored entries ---

  // The stored structure (kind 0) or union (1) of a name: its entry, or -1.
  int32_t RecordOf(const Name* name, int kind) const {
    if (!name) return -1;
    const int32_t first = FirstIndex(name, kind);
    return first < 0 ? -1 : records_[kind].winner[first];
  }
  const TypedefEntry* TypedefOf(const Name* name) const {
    if (!name || name->typedef_index < 0) return nullptr;
    const int32_t winner = typedef_winner_[name->typedef_index];
    return winner < 0 ? nullptr : &ctx_.typedefs[winner];
  }

  uint64_t Pointers(int kind, uint32_t i, int depth) {
    if (depth > kMaxTypeDepth) return 0;
    Records& r = records_[kind];
    if (r.state.empty()) {
      const size_t n = (kind ? ctx_.unions : ctx_.structs).size();
      r.state.assign(n, kNotBegun);
      r.count.assign(n, 0);
    }
    if (r.state[i] != kNotBegun) return r.state[i] == kCounted ? r.count[i] : 0;
    r.state[i] = kCounting;
    uint64_t total = 0;
    for (const Member& m : ctx_.MembersOf((kind ? ctx_.unions : ctx_.structs)[i])) {
      // Wrapping arithmetic keeps the low byte, which is what gets stored, exact.
      uint64_t count = MemberPointers(m, depth);
      for (uint32_t dim : ctx_.DimsOf(m.dims)) count *= dim;
      total = kind ? std::max(total, count) : total + count;
    }
    r.count[i] = total;
    r.state[i] = kCounted;
    return total;
  }

  uint64_t MemberPointers(const Member& m, int depth) {
    using namespace typecode;
    const uint32_t pointers = PointerDepth(m.type);
    if (pointers == 1) return 1;
    if (pointers != 0) return 0;
    switch (Kind(m.type)) {
      case kStruct:
      case kUnion: {
        const int kind = Kind(m.type) == kUnion ? 1 : 0;
        const int32_t i = RecordOf(m.type_name, kind);
        return i < 0 ? 0 : Pointers(kind, static_cast<uint32_t>(i), depth + 1);
      }
      case kTypedef: {
        // A typedef that is a pointer at any link of its chain counts 1; else the record that the name
        // resolves to (TypeDatabase::ResolveStruct, then ResolveUnion).
        const TypedefEntry* td = TypedefOf(m.type_name);
        for (int i = 0; td != nullptr && i < kMaxTypeDepth; ++i) {
          if (IsPointer(td->type)) return 1;
          if (Kind(td->type) != kTypedef) break;
          td = TypedefOf(td->type_name);
        }
        for (int kind = 0; kind < 2; ++kind) {
          const int32_t i = Resolve(m.type_name, kind);
          if (i >= 0) return Pointers(kind, static_cast<uint32_t>(i), depth + 1);
        }
        return 0;
      }
      default: return 0;
    }
  }

  // The stored record of the kind that a tag or typedef name leads to, or -1; a typedef that adds a
  // pointer or a dimension on the way does not name the record itself.
  int32_t Resolve(const Name* name, int kind) const {
    using namespace typecode;
    if (const int32_t i = RecordOf(name, kind); i >= 0) return i;
    const uint32_t wanted = kind ? kUnion : kStruct;
    const TypedefEntry* td = TypedefOf(name);
    for (int depth = 0; td != nullptr && depth < kMaxTypeDepth; ++depth) {
      if (IsPointer(td->type) || IsArray(td->type)) return -1;
      if (Kind(td->type) == wanted) return RecordOf(td->type_name, kind);
      if (Kind(td->type) != kTypedef) return -1;
      td = TypedefOf(td->type_name);
    }
    return -1;
  }

  ParseContext& ctx_;
  TypeDatabase& db_;
  bool orders_known_ = false;  // the context holds the name orders of an earlier store of its tables
  Records records_[2];
  std::vector<int32_t> typedef_winner_;  // by a name's first typedef entry: the stored entry, or -1
};

bool HoldsNoRecord(const TypeDatabase& db) {
  return db.structs.empty() && db.unions.empty() && db.enums.empty() && db.enum_values.empty() && db.typedefs.empty();
}

void StoreRecords(ParseContext& ctx, TypeDatabase& db) {
  ctx.ReleaseParseState();
  ctx.ClearLayoutCache();
  if (HoldsNoRecord(db)) {
    FreshStore(ctx, db).Run();
    return;
  }
  std::printf("Phase 1: %s\n", TimeOfDay().c_str());
  for (int is_union = 0; is_union < 2; ++is_union) {
    for (const RecordEntry& entry : is_union ? ctx.unions : ctx.structs) {
      const Member& first = ctx.MembersOf(entry).front();
      if (!CheckReference(ctx, first.type, first.type_name, db.errors)) continue;
      // The first record of a name wins, as in TypeDatabase::AddStruct; it is laid out in place.
      auto& stored = is_union ? db.unions : db.structs;
      auto [it, inserted] = stored.try_emplace(ParseContext::IdentOf(entry.name));
      if (inserted) ctx.LayoutRecord(entry, is_union != 0, it->second);
    }
  }
  for (const EnumEntry& entry : ctx.enums) {
    EnumInfo info;
    info.name = ParseContext::IdentOf(entry.name);
    info.enumerators.reserve(entry.enumerators.size());
    for (const Enumerator& e : entry.enumerators) info.enumerators.emplace_back(ParseContext::IdentOf(e.name), e.value);
    info.base.type = static_cast<uint32_t>(entry.base_word) << 16;
    info.base.size = entry.size;
    info.base.align = static_cast<uint8_t>(entry.align);
    info.size = static_cast<uint8_t>(entry.size);
    info.align = static_cast<uint8_t>(entry.align);
    db.AddEnum(std::move(info));
  }
  std::printf("Phase 2: %s\n", TimeOfDay().c_str());
  for (const TypedefEntry& entry : ctx.typedefs) {
    // A typedef is checked through its own name, so a missing tag at the end of its chain is
    // reported as an illegal type of the typedef.
    if (!CheckReference(ctx, typecode::kTypedef, entry.name, db.errors)) continue;
    FieldInfo f;
    f.type = entry.type;
    f.type_name = ParseContext::IdentOf(entry.type_name);
    f.name = ParseContext::IdentOf(entry.name);
    const std::span<const uint32_t> dims = ctx.DimsOf(entry.dims);
    f.dims.assign(dims.begin(), dims.end());
    const SizeAlign sa = ctx.Layout(entry.type, entry.type_name, dims);
    f.size = sa.size;
    f.align = static_cast<uint8_t>(sa.align);
    f.offset = 0;
    const Ident name = f.name;
    db.typedefs.try_emplace(name, std::move(f));
  }
  db.UpdatePointerCounts();
}

}  // namespace

namespace {

// The scanner and grammar over a text that ends in the scanner's two zero bytes. With a tape the
// tokens are recorded as the grammar receives them.
int ScanText(ParseContext& ctx, yyscan_t scanner, char* data, size_t size, TokenTape* tape) {
  ctx.tape = tape;
  cdecl_scan_in_place(data, size, scanner);
  const int result = cdecl_yyparse(scanner, &ctx);
  cdecl_yyrestore_buffer(scanner);
  ctx.tape = nullptr;
  return result == 0 ? 0 : 1;
}

}  // namespace

int RunDeclarationParser(ParseContext& ctx, std::FILE* file) {
  yyscan_t scanner = nullptr;
  if (cdecl_yylex_init_extra(&ctx, &scanner) != 0) {
    ctx.Report("Insufficient Memory.");
    return 1;
  }
  std::unique_ptr<char[]> data;
  size_t size = 0;
  if (!ReadWhole(file, data, size)) {
    ctx.Report("Input failure.");
    cdecl_yylex_destroy(scanner);
    return 1;
  }
  const int result = ScanText(ctx, scanner, data.get(), size, nullptr);
  cdecl_yylex_destroy(scanner);
  return result;
}

PreparedHeader::PreparedHeader(std::FILE* file, int parses) : parses_left_(parses) {
  read_ok_ = parses > 0 && ReadWhole(file, text_, size_);
}

void PreparedHeader::Release() {
  text_.reset();
  size_ = 0;
  read_ok_ = false;
  recorded_ = false;
  tape_.Clear();
}

int PreparedHeader::Run(ParseContext& ctx, const PlatformDescription& description, std::vector<std::string>* errors) {
  const int result = RunOnce(ctx, description, errors);
  ++parses_done_;
  if (--parses_left_ <= 0) Release();
  return result;
}

ParseContext& PreparedHeader::context() {
  if (!context_) context_ = std::make_unique<ParseContext>();
  return *context_;
}

void PreparedHeader::ReleaseContextIfDone() {
  if (parses_left_ <= 0) context_.reset();
}

int PreparedHeader::RunOnce(ParseContext& ctx, const PlatformDescription& description, std::vector<std::string>* errors) {
  // The shared context keeps its names from one parse to the next; any other starts afresh.
  const bool shared = &ctx == context_.get();
  const bool shareable = std::exchange(tables_shareable_, false);
  ctx.keep_names = shared && parses_left_ > 1;
  const size_t at = static_cast<size_t>(parses_done_);
  if (shared && shareable && at < plan_.size() && plan_[at] == description) {
    ctx.AdoptTwin(errors);
    ++shared_tables_;
    return 0;
  }
  // Whether the next planned parse may take this one's tables is watched for the shared context.
  const bool planned = at + 1 < plan_.size() && plan_[at] == description;
  const PlatformDescription* next = shared && parses_left_ > 1 && planned ? &plan_[at + 1] : nullptr;
  const size_t errors_before = errors->size();
  const int result = RunGrammar(ctx, description, errors, next);
  tables_shareable_ = next && result == 0 && errors->size() == errors_before && ctx.twin_agrees();
  // The last parse takes these tables: its tokens are not needed. The text stays for a caller that
  // does not follow the plan.
  if (tables_shareable_ && parses_left_ == 2) {
    tape_.Clear();
    recorded_ = false;
  }
  return result;
}

int PreparedHeader::RunGrammar(ParseContext& ctx, const PlatformDescription& description, std::vector<std::string>* errors,
                               const PlatformDescription* twin) {
  const bool shared = &ctx == context_.get();
  auto reset = [&] {
    if (shared)
      ctx.ResetKeepingNames(description, errors);
    else
      ctx.Reset(description, errors);
    if (twin) ctx.WatchTwin(*twin);
  };
  if (recorded_) {
    // A replay's lines would carry no position: they only tell that this parse must be scanned.
    const size_t before = errors->size();
    reset();
    if (Replay(ctx) == 0 && errors->size() == before) {
      ++replays_;
      return 0;
    }
    errors->resize(before);
    ++dropped_replays_;
  }
  reset();
  ++scans_;
  return Scan(ctx);
}

int PreparedHeader::Scan(ParseContext& ctx) {
  yyscan_t scanner = nullptr;
  if (cdecl_yylex_init_extra(&ctx, &scanner) != 0) {
    ctx.Report("Insufficient Memory.");
    return 1;
  }
  if (!read_ok_) {
    ctx.Report("Input failure.");
    cdecl_yylex_destroy(scanner);
    return 1;
  }
  // The first scan that reports nothing is kept for the parses that follow; the last parse keeps none.
  const bool record = !recorded_ && parses_left_ > 1;
  const size_t errors_before = ctx.ErrorCount();
  if (record) {
    tape_.Clear();
    tape_.Reserve(size_);
  }
  const int result = ScanText(ctx, scanner, text_.get(), size_, record ? &tape_ : nullptr);
  cdecl_yylex_destroy(scanner);
  if (record) {
    recorded_ = result == 0 && ctx.ErrorCount() == errors_before && tape_.exact();
    if (recorded_)
      tape_.Finish(ctx);
    else
      tape_.Clear();
  }
  return result;
}

int PreparedHeader::Replay(ParseContext& ctx) {
  yyscan_t scanner = nullptr;
  if (cdecl_yylex_init_extra(&ctx, &scanner) != 0) return 1;
  tape_.Rewind(ctx);
  ctx.tape = &tape_;
  const int result = cdecl_yyparse(scanner, &ctx);
  ctx.tape = nullptr;
  tape_.StopReplay();
  cdecl_yylex_destroy(scanner);
  return result == 0 ? 0 : 1;
}

}  // namespace brix

int brix::TypeDatabase::ParseHeader(std::FILE* file) {
  PreparedHeader header(file, 1);
  return ParseHeader(header);
}

int brix::TypeDatabase::ParseHeader(PreparedHeader& header) {
  errors.clear();
  std::printf("Start Parsing: %s\n", TimeOfDay().c_str());
  ParseContext& ctx = header.context();
  header.Run(ctx, description, &errors);
  if (errors.empty()) StoreRecords(ctx, *this);
  header.ReleaseContextIfDone();
  return static_cast<int>(errors.size());
}
