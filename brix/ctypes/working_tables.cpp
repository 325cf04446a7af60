// Filling the working tables of a declaration parse, laying out their records, and watching a
// second platform's sizeof values.
#include "working_tables.h"

#include <algorithm>
#include <utility>

#include "const_value.h"

namespace brix {

void WorkingTables::Reset(const PlatformDescription& description) {
  // Only the names of entries carry table fields.
  for (const RecordEntry& e : structs) {
    e.name->struct_index = -1;
    e.name->struct_cached = false;
    e.name->in_progress = 0;
  }
  for (const RecordEntry& e : unions) {
    e.name->union_index = -1;
    e.name->union_cached = false;
    e.name->in_progress = 0;
  }
  for (const EnumEntry& e : enums) e.name->enum_index = -1;
  for (const TypedefEntry& e : typedefs) e.name->typedef_index = -1;
  structs.clear();
  unions.clear();
  enums.clear();
  typedefs.clear();
  dim_pool_.clear();
  member_store_.clear();
  struct_extras_.clear();
  union_extras_.clear();
  store_orders = StoreOrders{};
  description_ = description;
  twin_watched_ = twin_agrees_ = in_twin_ = false;
  DropTwinLayouts();
  ResetDepth();
}

RecordEntry WorkingTables::StoreMembers(Name* name, const std::vector<Member>& members) {
  RecordEntry e{name, static_cast<uint32_t>(member_store_.size()), static_cast<uint32_t>(members.size())};
  member_store_.insert(member_store_.end(), members.begin(), members.end());
  return e;
}
void WorkingTables::AddStruct(Name* name, const std::vector<Member>& members) {
  if (name->struct_index < 0) name->struct_index = static_cast<int32_t>(structs.size());
  structs.push_back(StoreMembers(name, members));
}
void WorkingTables::AddUnion(Name* name, const std::vector<Member>& members) {
  if (name->union_index < 0) name->union_index = static_cast<int32_t>(unions.size());
  unions.push_back(StoreMembers(name, members));
}
void WorkingTables::AddEnum(EnumEntry&& e) {
  if (e.name->enum_index < 0) e.name->enum_index = static_cast<int32_t>(enums.size());
  enums.push_back(std::move(e));
}
void WorkingTables::AddTypedef(TypedefEntry&& e) {
  if (e.name->typedef_index < 0) e.name->typedef_index = static_cast<int32_t>(typedefs.size());
  typedefs.push_back(std::move(e));
}

Dims WorkingTables::StoreDims(const std::vector<uint32_t>& dims) {
  Dims d{static_cast<uint32_t>(dim_pool_.size()), static_cast<uint32_t>(dims.size())};
  dim_pool_.insert(dim_pool_.end(), dims.begin(), dims.end());
  return d;
}

void WorkingTables::ClearLayoutCache() {
  for (const RecordEntry& e : structs) {
    e.name->struct_cached = false;
    e.name->in_progress = 0;
  }
  for (const RecordEntry& e : unions) {
    e.name->union_cached = false;
    e.name->in_progress = 0;
  }
  ResetDepth();
}

SizeAlign WorkingTables::EnumLayout(const Name* name) const {
  if (!name || name->enum_index < 0) return {};
  const EnumEntry& e = enums[name->enum_index];
  return in_twin_ ? SizeAlign{e.twin_size, e.twin_align} : SizeAlign{e.size, e.align};
}

bool WorkingTables::TypedefOf(const Name* name, AliasView<Name*>& alias) const {
  const TypedefEntry* t = name ? FindTypedef(name) : nullptr;
  if (!t) return false;
  alias = {t->type, t->type_name, DimsOf(t->dims), t->align};
  return true;
}

bool WorkingTables::Cached(const Name* name, bool is_union, SizeAlign& r) const {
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

void WorkingTables::Remember(Name* name, bool is_union, SizeAlign r) {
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
bool WorkingTables::RecordLayout(Name* name, bool is_union, SizeAlign& r) {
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

void WorkingTables::LayoutRecord(const RecordEntry& entry, bool is_union, StructInfo& out) {
  const uint8_t flag = is_union ? 2 : 1;
  entry.name->in_progress |= flag;
  SizeAlign r = LayoutEntry(entry, is_union, &out);
  entry.name->in_progress &= static_cast<uint8_t>(~flag);
  if (SizeAlign cached; !Cached(entry.name, is_union, cached)) Remember(entry.name, is_union, r);
}

WorkingTables::RecordExtras& WorkingTables::LastExtras(bool is_union) {
  std::vector<RecordExtras>& extras = is_union ? union_extras_ : struct_extras_;
  const uint32_t index = static_cast<uint32_t>((is_union ? unions : structs).size() - 1);
  if (extras.empty() || extras.back().index != index) extras.push_back(RecordExtras{index, Attributes{0, false, kModeNone}, 0});
  return extras.back();
}

void WorkingTables::SetLastRecordAttributes(bool is_union, const Attributes& attrs) {
  if (attrs.packed || attrs.align_log2) LastExtras(is_union).attrs = attrs;
}

void WorkingTables::SetLastRecordPack(bool is_union, uint8_t pack) {
  if (pack) LastExtras(is_union).pack = pack;
}

RecordAttributes WorkingTables::AttributesOf(const RecordEntry& entry, bool is_union) const {
  const std::vector<RecordExtras>& extras = is_union ? union_extras_ : struct_extras_;
  if (extras.empty()) return {};
  const uint32_t index = static_cast<uint32_t>(&entry - (is_union ? unions : structs).data());
  const auto it = std::lower_bound(extras.begin(), extras.end(), index, [](const RecordExtras& e, uint32_t i) { return e.index < i; });
  if (it == extras.end() || it->index != index) return {};
  return RecordAttributes{it->attrs.packed, AlignmentOf(it->attrs), it->pack};
}

uint32_t WorkingTables::SizeOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool& too_deep) {
  return MeasureTypeName(type, type_name, dims, too_deep, false);
}

uint32_t WorkingTables::AlignOfTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool& too_deep) {
  return MeasureTypeName(type, type_name, dims, too_deep, true);
}

uint32_t WorkingTables::MeasureTypeName(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool& too_deep,
                                        bool alignment) {
  auto measure = [&] {
    const SizeAlign sa = Layout(type, type_name, dims);
    return alignment ? sa.align : sa.size;
  };
  const uint32_t value = measure();
  too_deep = TakeTooDeep();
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

uint16_t WorkingTables::ModeWord(uint8_t mode, uint16_t w) {
  const uint16_t result = ModeWordFor(description_, mode, w);
  if (twin_watched_ && twin_agrees_ && ModeWordFor(twin_description_, mode, w) != result) {
    twin_agrees_ = false;
    DropTwinLayouts();
  }
  return result;
}

void WorkingTables::ChooseEnumBase(EnumEntry& e, bool packed) {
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

void WorkingTables::DropTwinLayouts() {
  std::unordered_map<const Name*, SizeAlign>().swap(twin_struct_memo_);
  std::unordered_map<const Name*, SizeAlign>().swap(twin_union_memo_);
}

void WorkingTables::WatchTwin(const PlatformDescription& twin) {
  twin_description_ = twin;
  twin_watched_ = twin_agrees_ = true;
}

void WorkingTables::AdoptTwin() {
  description_ = twin_description_;
  for (EnumEntry& e : enums) {
    e.base_word = e.twin_base_word;
    e.size = e.twin_size;
    e.align = e.twin_align;
  }
  twin_watched_ = twin_agrees_ = false;
  DropTwinLayouts();
  ClearLayoutCache();
}

SizeAlign WorkingTables::LayoutEntry(const RecordEntry& entry, bool is_union, StructInfo* out) {
  const std::span<const Member> members = MembersOf(entry);
  auto member_at = [&](size_t i) {
    const Member& m = members[i];
    return MemberView<Name*>{m.type, m.type_name, m.name ? m.name->text : std::string_view(), DimsOf(m.dims),
                             m.attrs.packed, AlignmentOf(m.attrs)};
  };
  const RecordAttributes record = AttributesOf(entry, is_union);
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
