// Scanner position, symbol scopes, working tables and record layout of one C declaration parse.
#include "parse_context.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace brix {
namespace {

constexpr size_t kTextBlock = 1 << 16;
constexpr size_t kInitialNameSlots = 1 << 12;
constexpr size_t kMaxExpectedNameSlots = 1 << 22;

}  // namespace


namespace {
std::atomic<uint64_t> next_names_epoch{1};
}  // namespace

ParseContext::ParseContext() : names_epoch_(next_names_epoch.fetch_add(1, std::memory_order_relaxed)) {}
ParseContext::~ParseContext() = default;

void ParseContext::Reset(const PlatformDescription& description, std::vector<std::string>* errors) {
  ResetParseState(description, errors);
  names_epoch_ = next_names_epoch.fetch_add(1, std::memory_order_relaxed);
  NewNameTable(kInitialNameSlots);
  name_count_ = 0;
  name_pool_.clear();
  text_blocks_.clear();
  text_left_ = 0;
  text_next_ = nullptr;
}

void ParseContext::ResetKeepingNames(const PlatformDescription& description, std::vector<std::string>* errors) {
  ResetParseState(description, errors);
  for (Name& n : name_pool_) {
    n.symbol = n.tag = nullptr;
    n.struct_index = n.union_index = n.enum_index = n.typedef_index = -1;
    n.struct_cached = n.union_cached = false;
    n.in_progress = 0;
  }
  if (!name_slots_) RebuildNameTable();
}

void ParseContext::ResetParseState(const PlatformDescription& description, std::vector<std::string>* errors) {
  description_ = description;
  errors_ = errors;
  table_scanner.reset();
  StartScan(nullptr);
  marker_line = 0;
  marker_base = 1;
  file_name.clear();
  after_paren = in_brackets = type_seen = const_expr = false;
  pending_body = 0;
  inline_depth = 0;
  attr_depth = attr_expr_parens = skip_depth = skip_return = 0;
  attr_after = 0;
  struct_counter = union_counter = enum_counter = 0;
  running_value = -1;
  pack_current = 0;
  pack_stack.clear();
  twin_watched_ = twin_agrees_ = in_twin_ = false;
  store_orders = StoreOrders{};
  DropTwinLayouts();
  dim_pool_.clear();
  member_store_.clear();
  binding_pool_.clear();
  free_bindings_.clear();
  scopes_.clear();
  scopes_.emplace_back();  // the global scope
  declarator_pool_.clear();
  free_declarators_.clear();
  member_pool_.clear();
  free_members_.clear();
  enumerator_pool_.clear();
  free_enumerators_.clear();
  structs.clear();
  unions.clear();
  enums.clear();
  typedefs.clear();
  ResetDepth();
}

void ParseContext::StartScan(const char* base) {
  token_end = scan_base_ = counted_ = line_start_ = column_at_ = base;
  line_ = 1;
  column_ = 1;
}

int ParseContext::Line() {
  if (token_end > counted_) {
    const char* p = counted_;
    const char* end = token_end;
    while (const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
      ++line_;
      p = static_cast<const char*>(nl) + 1;
      line_start_ = p;
    }
    counted_ = end;
  }
  return line_;
}

int ParseContext::Column() {
  Line();
  // Continue from the column already known on this line: many reports on one long line stay linear.
  if (column_at_ < line_start_) {
    column_at_ = line_start_;
    column_ = 0;
  }
  for (const char* p = column_at_; p < token_end; ++p) column_ += *p == '\t' ? 4 - column_ % 4 : 1;
  if (token_end > column_at_) column_at_ = token_end;
  return column_;
}

namespace {

// A line number beyond the range of int saturates there: a marker never wraps to a small or negative line.
int64_t ParseDecimal(const char* p, const char* end) {
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') v = std::min(v * 10 + (*p++ - '0'), kMax);
  return v;
}

}  // namespace

// `rest` is the text of a "#" line after the "#". Two forms are followed: the preprocessor's
// `# N "file" flags` (N after the first blank, the name up to its closing quotation mark) and
// `#line N "file"` with the older rule (the number at the sixth character, the name to the line end).
void ParseContext::LineMarker(const char* rest, size_t length) {
  marker_line = Line();
  const char* end = rest + length;
  const char* quote = static_cast<const char*>(std::memchr(rest, '"', length));
  if (!quote) return;
  const char* p = rest;
  if (p < end && (*p == ' ' || *p == '\t')) {
    const char* digits = p + 1;
    const char* q = digits;
    while (q < end && *q >= '0' && *q <= '9') ++q;
    if (q > digits && q < end && (*q == ' ' || *q == '\t') && q + 1 == quote) {
      const char* close = quote + 1;
      while (close < end && *close != '"') close += (*close == '\\' && close + 1 < end) ? 2 : 1;
      if (close < end) ++close;  // the closing quotation mark belongs to the name
      file_name.assign(quote, std::min<size_t>(close - quote, 256));
      marker_base = ParseDecimal(digits, q);
      return;
    }
  }
  if (length < 12) return;
  file_name.assign(quote, std::min<size_t>(end - quote, 256));
  marker_base = ParseDecimal(rest + 5, end);
}

int ParseContext::ReportedLine() {
  const int64_t line = marker_base + (Line() - marker_line) - 1;
  return static_cast<int>(std::clamp<int64_t>(line, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void ParseContext::Report(std::string_view message) {
  if (!errors_) return;
  std::string text = file_name;
  text += ", line ";
  text += std::to_string(ReportedLine());
  text += ": brix error: column ";
  text += std::to_string(Column());
  text += ": ";
  text += message;
  errors_->push_back(std::move(text));
}

void ParseContext::NewNameTable(size_t slots) {
  // Zeroed on request: pages of a large table that no name reaches are never touched.
  NameSlot* table = static_cast<NameSlot*>(std::calloc(slots, sizeof(NameSlot)));
  if (!table) throw std::bad_alloc();
  name_slots_.reset(table);
  name_mask_ = slots - 1;
}

void ParseContext::RebuildNameTable() {
  size_t slots = kInitialNameSlots;
  while (slots * 3 < (name_pool_.size() + 1) * 4) slots *= 2;
  NewNameTable(slots);
  for (Name& n : name_pool_) InsertSlot(NameSlot{n.hash, &n});
}

void ParseContext::InsertSlot(NameSlot slot) {
  size_t j = slot.hash & name_mask_;
  while (name_slots_[j].name) j = (j + 1) & name_mask_;
  name_slots_[j] = slot;
}

void ParseContext::ExpectText(size_t bytes) {
  if (name_count_ != 0 || !name_slots_) return;
  // Firmware headers hold about one distinct name (anonymous ones included) per 80 bytes; the table
  // keeps at most three quarters of its slots in use, so this size is seldom doubled.
  size_t slots = kInitialNameSlots;
  while (slots < bytes / 64 && slots < kMaxExpectedNameSlots) slots *= 2;
  if (slots > name_mask_ + 1) NewNameTable(slots);
}

Name* ParseContext::Intern(std::string_view text) {
  if (!name_slots_) RebuildNameTable();  // released after the grammar finished
  const uint64_t hash = HashText(text);
  size_t i = hash & name_mask_;
  // The slots keep the hash beside the name, so a probe touches a name only when the hashes agree.
  for (; name_slots_[i].name; i = (i + 1) & name_mask_) {
    if (name_slots_[i].hash == hash && name_slots_[i].name->text == text) return name_slots_[i].name;
  }
  if ((name_count_ + 1) * 4 > (name_mask_ + 1) * 3) {
    std::unique_ptr<NameSlot[], FreeSlots> old = std::move(name_slots_);
    const size_t old_slots = name_mask_ + 1;
    NewNameTable(old_slots * 2);
    for (size_t k = 0; k < old_slots; ++k)
      if (old[k].name) InsertSlot(old[k]);
    i = hash & name_mask_;
    while (name_slots_[i].name) i = (i + 1) & name_mask_;
  }
  if (text.size() > text_left_) {
    const size_t block = std::max(kTextBlock, text.size());
    text_blocks_.emplace_back(new char[block]);
    text_next_ = text_blocks_.back().get();
    text_left_ = block;
  }
  std::memcpy(text_next_, text.data(), text.size());
  std::string_view stored(text_next_, text.size());
  text_next_ += text.size();
  text_left_ -= text.size();
  Name& n = name_pool_.emplace_back();
  n.text = stored;
  n.hash = hash;
  name_slots_[i] = NameSlot{hash, &n};
  ++name_count_;
  return &n;
}

void ParseContext::OpenScope() { scopes_.emplace_back(); }

void ParseContext::CloseScope() {
  if (scopes_.size() <= 1) return;  // the global scope stays
  std::vector<Binding*>& scope = scopes_.back();
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    Binding* b = *it;
    if (b->kind <= kEnumTag)
      b->name->tag = b->outer;
    else
      b->name->symbol = b->outer;
    free_bindings_.push_back(b);
  }
  scopes_.pop_back();
}

void ParseContext::Declare(Name* name, uint8_t kind, uint32_t type, const ConstValue& value) {
  const uint32_t depth = static_cast<uint32_t>(scopes_.size() - 1);
  Binding*& top = kind <= kEnumTag ? name->tag : name->symbol;
  if (top && top->depth == depth) return;
  Binding* b;
  if (!free_bindings_.empty()) {
    b = free_bindings_.back();
    free_bindings_.pop_back();
  } else {
    b = &binding_pool_.emplace_back();
  }
  *b = Binding{name, top, depth, kind, type, value};
  top = b;
  scopes_.back().push_back(b);
}

Declarator* ParseContext::NewDeclarator() {
  if (free_declarators_.empty()) return &declarator_pool_.emplace_back();
  Declarator* d = free_declarators_.back();
  free_declarators_.pop_back();
  return d;
}

void ParseContext::FreeDeclarators(Declarator* d) {
  while (d) {
    Declarator* next = d->next;
    d->code = 0;
    d->name = d->type_name = nullptr;
    d->dims.clear();
    d->has_value = false;
    d->attrs = Attributes{};
    d->value = NoValue();
    d->next = nullptr;
    free_declarators_.push_back(d);
    d = next;
  }
}

std::vector<Member>* ParseContext::NewMembers() {
  if (free_members_.empty()) return &member_pool_.emplace_back();
  std::vector<Member>* m = free_members_.back();
  free_members_.pop_back();
  return m;
}

void ParseContext::FreeMembers(std::vector<Member>* m) {
  if (!m) return;
  m->clear();
  free_members_.push_back(m);
}

std::vector<Enumerator>* ParseContext::NewEnumerators() {
  if (free_enumerators_.empty()) return &enumerator_pool_.emplace_back();
  std::vector<Enumerator>* e = free_enumerators_.back();
  free_enumerators_.pop_back();
  return e;
}

void ParseContext::FreeEnumerators(std::vector<Enumerator>* e) {
  if (!e) return;
  e->clear();
  free_enumerators_.push_back(e);
}

const RecordEntry* ParseContext::FindStruct(Name* name) const { return name->struct_index < 0 ? nullptr : &structs[name->struct_index]; }
const RecordEntry* ParseContext::FindUnion(Name* name) const { return name->union_index < 0 ? nullptr : &unions[name->union_index]; }
const EnumEntry* ParseContext::FindEnum(Name* name) const { return name->enum_index < 0 ? nullptr : &enums[name->enum_index]; }
const TypedefEntry* ParseContext::FindTypedef(Name* name) const {
  return name->typedef_index < 0 ? nullptr : &typedefs[name->typedef_index];
}

RecordEntry ParseContext::StoreMembers(Name* name, const std::vector<Member>& members) {
  RecordEntry e{name, static_cast<uint32_t>(member_store_.size()), static_cast<uint32_t>(members.size()), Attributes{0, false, kModeNone}, 0};
  member_store_.insert(member_store_.end(), members.begin(), members.end());
  return e;
}
void ParseContext::AddStruct(Name* name, const std::vector<Member>& members) {
  if (name->struct_index < 0) name->struct_index = static_cast<int32_t>(structs.size());
  structs.push_back(StoreMembers(name, members));
}
void ParseContext::AddUnion(Name* name, const std::vector<Member>& members) {
  if (name->union_index < 0) name->union_index = static_cast<int32_t>(unions.size());
  unions.push_back(StoreMembers(name, members));
}
void ParseContext::AddEnum(EnumEntry&& e) {
  if (e.name->enum_index < 0) e.name->enum_index = static_cast<int32_t>(enums.size());
  enums.push_back(std::move(e));
}
void ParseContext::AddTypedef(TypedefEntry&& e) {
  if (e.name->typedef_index < 0) e.name->typedef_index = static_cast<int32_t>(typedefs.size());
  typedefs.push_back(std::move(e));
}

Dims ParseContext::StoreDims(const std::vector<uint32_t>& dims) {
  Dims d{static_cast<uint32_t>(dim_pool_.size()), static_cast<uint32_t>(dims.size())};
  dim_pool_.insert(dim_pool_.end(), dims.begin(), dims.end());
  return d;
}

void ParseContext::ClearLayoutCache() {
  for (Name& n : name_pool_) {
    n.struct_cached = n.union_cached = false;
    n.in_progress = 0;
  }
  ResetDepth();
}

void ParseContext::ReleaseParseState() {
  for (Name& n : name_pool_) n.symbol = n.tag = nullptr;
  if (!keep_names) {
    name_slots_.reset();
    name_mask_ = 0;
  }
  std::deque<Binding>().swap(binding_pool_);
  std::vector<Binding*>().swap(free_bindings_);
  scopes_.assign(1, {});
  std::deque<Declarator>().swap(declarator_pool_);
  std::vector<Declarator*>().swap(free_declarators_);
  std::deque<std::vector<Member>>().swap(member_pool_);
  std::vector<std::vector<Member>*>().swap(free_members_);
  std::deque<std::vector<Enumerator>>().swap(enumerator_pool_);
  std::vector<std::vector<Enumerator>*>().swap(free_enumerators_);
}

SizeAlign ParseContext::EnumLayout(const Name* name) const {
  if (!name || name->enum_index < 0) return {};
  const EnumEntry& e = enums[name->enum_index];
  return in_twin_ ? SizeAlign{e.twin_size, e.twin_align} : SizeAlign{e.size, e.align};
}

bool ParseContext::TypedefOf(const Name* name, AliasView<Name*>& alias) const {
  const TypedefEntry* t = name ? FindTypedef(const_cast<Name*>(name)) : nullptr;
  if (!t) return false;
  alias = {t->type, t->type_name, DimsOf(t->dims), t->align};
  return true;
}

bool ParseContext::Cached(const Name* name, bool is_union, SizeAlign& r) const {
  if (in_twin_) {
    const auto& memo = is_union ? twin_union_memo_ : twin_struct_memo_;
    const auto it = memo.find(name);
    if (it == memo.end()) return false;
    r = it->second;
    return true;
  }
  if (!(is_union ? name->union_cached : name->struct_cached)) return false;
  r = is_union ? SizeAlign{name->union_size, name->union_align} : SizeAlign{name->struct_size, name->struct_align};
  return true;
}

void ParseContext::Remember(Name* name, bool is_union, SizeAlign r) {
  if (in_twin_) {
    (is_union ? twin_union_memo_ : twin_struct_memo_)[name] = r;
  } else if (is_union) {
    name->union_cached = true;
    name->union_size = r.size;
    name->union_align = r.align;
  } else {
    name->struct_cached = true;
    name->struct_size = r.size;
    name->struct_align = r.align;
  }
}

// A record's layout, remembered once computed. A record that contains itself (through members or
// typedefs) counts as size 0 inside itself.
bool ParseContext::RecordLayout(Name* name, bool is_union, SizeAlign& r) {
  if (!name) return false;
  if (Cached(name, is_union, r)) return true;
  const RecordEntry* entry = is_union ? FindUnion(name) : FindStruct(name);
  if (!entry) return false;
  r = {};
  Nest([&] {
    const uint8_t flag = is_union ? 2 : 1;
    if (name->in_progress & flag) return;
    name->in_progress |= flag;
    r = LayoutEntry(*entry, is_union, nullptr);
    name->in_progress &= static_cast<uint8_t>(~flag);
    Remember(name, is_union, r);
  });
  return true;
}

void ParseContext::LayoutRecord(const RecordEntry& entry, bool is_union, StructInfo& out) {
  const uint8_t flag = is_union ? 2 : 1;
  entry.name->in_progress |= flag;
  SizeAlign r = LayoutEntry(entry, is_union, &out);
  entry.name->in_progress &= static_cast<uint8_t>(~flag);
  if (SizeAlign cached; !Cached(entry.name, is_union, cached)) Remember(entry.name, is_union, r);
}

uint32_t ParseContext::SizeOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims) {
  return MeasureTypeName(type, type_name, dims, false);
}

uint32_t ParseContext::AlignOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims) {
  return MeasureTypeName(type, type_name, dims, true);
}

uint32_t ParseContext::MeasureTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool alignment) {
  auto measure = [&] {
    const SizeAlign sa = Layout(type, type_name, dims);
    return alignment ? sa.align : sa.size;
  };
  const uint32_t value = measure();
  if (TakeTooDeep()) Report("Type is nested too deeply.");
  if (twin_watched_ && twin_agrees_) {
    std::swap(description_, twin_description_);
    in_twin_ = true;
    const uint32_t twin_value = measure();
    in_twin_ = false;
    std::swap(description_, twin_description_);
    if (TakeTooDeep() || twin_value != value) {
      // The parses part here; nothing more of the twin is needed.
      twin_agrees_ = false;
      DropTwinLayouts();
    }
  }
  return value;
}

namespace {

uint16_t ModeWordFor(const PlatformDescription& d, uint8_t mode, uint16_t w) {
  uint32_t bytes = 0;
  switch (mode) {
    case kModeQI: bytes = 1; break;
    case kModeHI: bytes = 2; break;
    case kModeSI: bytes = 4; break;
    case kModeDI: bytes = 8; break;
    case kModeWord:
    case kModePointer: bytes = d.pointer_size; break;
    default: return 0;
  }
  const struct {
    uint16_t word;
    uint32_t size;
  } integers[] = {{word::kChar, d.char_size}, {word::kShort, d.short_size}, {word::kInt, d.int_size},
                  {word::kLong, d.long_size}, {word::kLongLong, d.long_long_size}};
  for (const auto& i : integers)
    if (i.size == bytes) return static_cast<uint16_t>(i.word | (w & word::kUnsigned));
  return 0;
}

}  // namespace

uint16_t ParseContext::ModeWord(uint8_t mode, uint16_t w) {
  const uint16_t result = ModeWordFor(description_, mode, w);
  if (twin_watched_ && twin_agrees_ && ModeWordFor(twin_description_, mode, w) != result) {
    twin_agrees_ = false;
    DropTwinLayouts();
  }
  return result;
}

void ParseContext::ChooseEnumBase(EnumEntry& e, bool packed) {
  e.base_word = static_cast<uint16_t>(ChooseEnumBaseWord(description_, e.min_value, e.max_value, packed));
  const SizeAlign sa = Layout<Name*>(static_cast<uint32_t>(e.base_word) << 16, nullptr, {});
  e.size = sa.size;
  e.align = sa.align;
  if (twin_watched_ && twin_agrees_) {
    e.twin_base_word = static_cast<uint16_t>(ChooseEnumBaseWord(twin_description_, e.min_value, e.max_value, packed));
    std::swap(description_, twin_description_);
    const SizeAlign twin = Layout<Name*>(static_cast<uint32_t>(e.twin_base_word) << 16, nullptr, {});
    std::swap(description_, twin_description_);
    e.twin_size = twin.size;
    e.twin_align = twin.align;
  }
}

void ParseContext::DropTwinLayouts() {
  std::unordered_map<const Name*, SizeAlign>().swap(twin_struct_memo_);
  std::unordered_map<const Name*, SizeAlign>().swap(twin_union_memo_);
}

void ParseContext::WatchTwin(const PlatformDescription& twin) {
  twin_description_ = twin;
  twin_watched_ = twin_agrees_ = true;
}

void ParseContext::AdoptTwin(std::vector<std::string>* errors) {
  ReleaseParseState();
  description_ = twin_description_;
  errors_ = errors;
  for (EnumEntry& e : enums) {
    e.base_word = e.twin_base_word;
    e.size = e.twin_size;
    e.align = e.twin_align;
  }
  twin_watched_ = twin_agrees_ = false;
  DropTwinLayouts();
  ClearLayoutCache();
}

SizeAlign ParseContext::LayoutEntry(const RecordEntry& entry, bool is_union, StructInfo* out) {
  const std::span<const Member> members = MembersOf(entry);
  auto member_at = [&](size_t i) {
    const Member& m = members[i];
    return MemberView<Name*>{m.type, m.type_name, m.name ? m.name->text : std::string_view(), DimsOf(m.dims),
                             m.attrs.packed, AlignmentOf(m.attrs)};
  };
  const RecordAttributes record{entry.attrs.packed, AlignmentOf(entry.attrs), entry.pack};
  if (!out)
    return LayoutMembers(members.size(), is_union, member_at, [](size_t, uint32_t, uint32_t, uint32_t) {}, nullptr, nullptr, record);
  out->name = IdentOf(entry.name);
  out->is_union = is_union ? 1 : 0;
  out->members.clear();
  out->members.reserve(members.size());
  out->pointer_count = 0;
  out->var_arrays.clear();
  const SizeAlign r = LayoutMembers(
      members.size(), is_union, member_at,
      [&](size_t i, uint32_t size, uint32_t align, uint32_t offset) {
        const Member& m = members[i];
        FieldInfo& f = out->members.emplace_back();
        f.type = m.type;
        f.type_name = IdentOf(m.type_name);
        f.name = IdentOf(m.name);
        const std::span<const uint32_t> dims = DimsOf(m.dims);
        f.dims.assign(dims.begin(), dims.end());
        f.size = size;
        f.align = static_cast<uint8_t>(align);
        f.offset = offset;
      },
      is_union ? out->name.c_str() : nullptr, is_union ? nullptr : &out->var_arrays, record);
  out->size = r.size;
  out->align = static_cast<uint8_t>(r.align);
  return r;
}

}  // namespace brix
