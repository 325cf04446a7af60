// The header parse driver: scanner and grammar over one file, then the two phases that turn the
// working tables into the records of a TypeDatabase.
#include "header_parser.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "c_grammar.hpp"

typedef void* yyscan_t;
struct yy_buffer_state;
int cdecl_yylex_init_extra(brix::ParseContext* extra, yyscan_t* scanner);
int cdecl_yylex_destroy(yyscan_t scanner);
void cdecl_scan_in_place(char* base, size_t size, yyscan_t scanner);
void cdecl_yyrestore_buffer(yyscan_t scanner);

namespace brix {
namespace {

// A large buffer is backed by large pages where the system offers them on request: a header of
// tens of megabytes then costs a few page faults instead of thousands.
void AskForLargePages(char* data, size_t size) {
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The whole file, followed by the two zero bytes that end a scanner buffer. Scanning it in place
// keeps a token of any length (a 10 MB identifier) linear: a streamed buffer rescans a long token
// after every refill.
bool ReadWhole(std::FILE* file, std::unique_ptr<char[]>& data, size_t& size) {
  struct stat st {};
  size_t capacity = 1 << 16;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) capacity = static_cast<size_t>(st.st_size) + 1;
  data.reset(new char[capacity + 2]);
  AskForLargePages(data.get(), capacity + 2);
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
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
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
  const std::string illegal = "type " + Quoted(type_name) + " is defined as illegal type.";
  for (size_t hops = 0; Kind(entry->type) == kTypedef; ++hops) {
    const TypedefEntry* next = entry->type_name ? ctx.FindTypedef(entry->type_name) : nullptr;
    if (!next || hops > ctx.typedefs.size()) {
      errors.push_back(illegal);
      return false;
    }
    entry = next;
  }
  const uint32_t last = Kind(entry->type);
  if ((last == kEnum || last == kStruct || last == kUnion) && !(entry->type_name && tag_defined(last, entry->type_name))) {
    errors.push_back(illegal);
    return false;
  }
  return true;
}

void StoreRecords(ParseContext& ctx, TypeDatabase& db) {
  ctx.ReleaseParseState();
  ctx.ClearLayoutCache();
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
