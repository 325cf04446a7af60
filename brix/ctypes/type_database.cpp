// Records and layout rules of the type model of one platform.
#include "type_database.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace brix {
namespace {

using namespace typecode;

constexpr int kMaxDepth = kMaxTypeDepth;

uint64_t Saturate(uint64_t v) { return std::min<uint64_t>(v, std::numeric_limits<uint32_t>::max()); }

uint64_t DimProduct(std::span<const uint32_t> dims) {
  uint64_t product = 1;
  for (uint32_t d : dims) {
    product *= d;
    if (product > std::numeric_limits<uint32_t>::max()) return uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
  }
  return product;
}

uint32_t PadTo(uint32_t offset, uint32_t align) {
  if (align == 0) return 0;
  return (align - offset % align) % align;
}

const std::string kEmpty;
const std::string kModuleType = "module_type";
const std::string kSapType = "sap_type";
const std::string kMsgType = "msg_type";

PlatformDescription g_process_description[2];

// Whether a type of n bytes holds every value of [lo, hi].
bool Holds(uint32_t n, bool is_unsigned, int64_t lo, int64_t hi) {
  if (n == 0) return false;
  if (is_unsigned) {
    if (lo < 0) return false;
    if (n >= 8) return true;
    return static_cast<uint64_t>(hi) <= (uint64_t{1} << (8 * n)) - 1;
  }
  if (n >= 8) return true;
  const int64_t max = static_cast<int64_t>((uint64_t{1} << (8 * n - 1)) - 1);
  return lo >= -max - 1 && hi <= max;
}

}  // namespace

uint32_t& PlatformDescription::at(size_t i) {
  uint32_t* values[kCount] = {&char_size,        &short_size,        &int_size,
                              &long_size,        &long_long_size,    &float_size,
                              &double_size,      &long_double_size,  &pointer_size,
                              &char_align,       &short_align,       &int_align,
                              &long_align,       &long_long_align,   &float_align,
                              &double_align,     &long_double_align, &pointer_align,
                              &max_align,        &enum_mode,         &default_enum_type,
                              &platform_extra};
  return *values[i];
}

uint32_t PlatformDescription::at(size_t i) const { return const_cast<PlatformDescription*>(this)->at(i); }

// A structure holds many members: keep a member at seven words on 64-bit hosts.
static_assert(sizeof(void*) != 8 || sizeof(FieldInfo) == 56);

uint32_t DimList::at(size_t i) const {
  if (i >= size_) throw std::out_of_range("DimList::at");
  return data()[i];
}

void DimList::Release() noexcept {
  if (OnHeap()) delete[] Heap();
}

void DimList::Resize(size_t n) {
  if (n <= kInline) {
    if (OnHeap()) {
      uint32_t* heap = Heap();
      std::memcpy(words_, heap, n * sizeof(uint32_t));
      delete[] heap;
    }
  } else if (!OnHeap() || words_[0] < n) {
    uint32_t* bigger = new uint32_t[n];
    const size_t keep = std::min<size_t>(size_, n);
    std::memcpy(bigger, data(), keep * sizeof(uint32_t));
    Release();
    words_[0] = static_cast<uint32_t>(n);
    std::memcpy(&words_[1], &bigger, sizeof bigger);
  }
  size_ = static_cast<uint32_t>(n);
}

void DimList::push_back(uint32_t value) {
  if (OnHeap() && size_ < words_[0]) {
    Heap()[size_++] = value;
    return;
  }
  if (size_ < kInline) {
    words_[size_++] = value;
    return;
  }
  // Full: move to (or grow on) the heap with room to spare.
  const uint32_t count = size_;
  const uint32_t capacity = std::max<uint32_t>(8, count * 2);
  uint32_t* bigger = new uint32_t[capacity];
  std::memcpy(bigger, data(), count * sizeof(uint32_t));
  Release();
  bigger[count] = value;
  words_[0] = capacity;
  std::memcpy(&words_[1], &bigger, sizeof bigger);
  size_ = count + 1;
}

uint32_t* DimList::erase(const uint32_t* position) {
  const size_t at = static_cast<size_t>(position - data());
  uint32_t* values = data();
  std::memmove(values + at, values + at + 1, (size_ - at - 1) * sizeof(uint32_t));
  Resize(size_ - 1);
  return data() + at;
}

void FieldInfo::RemoveAllDims() {
  const uint64_t product = DimProduct(dims);
  if (product != 0) size = static_cast<uint32_t>(size / product);
  dims.clear();
  type = WithDimCount(type, 0);
}

void FieldInfo::RemoveFirstDim() {
  const uint32_t count = DimCount(type);
  if (count == 0) return;
  if (!dims.empty()) {
    if (dims.front() != 0) size /= dims.front();
    dims.erase(dims.begin());
  }
  type = WithDimCount(type, count - 1);
}

void TypeDatabase::Reset() {
  platform = kTargetPlatform;
  structs.clear();
  unions.clear();
  enums.clear();
  enum_values.clear();
  typedefs.clear();
  messages.clear();
  module_enum_name.clear();
  sap_enum_name.clear();
  msg_enum_name.clear();
  errors.clear();
}

void TypeDatabase::SetDescription(const PlatformDescription& values) {
  description = values;
  errors.clear();
  g_process_description[platform == kPcPlatform ? 1 : 0] = values;
}

const PlatformDescription& TypeDatabase::ProcessDescription(uint32_t platform) {
  return g_process_description[platform == kPcPlatform ? 1 : 0];
}

const std::string& TypeDatabase::ErrorLine(size_t i) const { return i < errors.size() ? errors[i] : kEmpty; }

const std::string& TypeDatabase::ModuleEnumName() const {
  return module_enum_name.empty() ? kModuleType : module_enum_name;
}
const std::string& TypeDatabase::SapEnumName() const { return sap_enum_name.empty() ? kSapType : sap_enum_name; }
const std::string& TypeDatabase::MsgEnumName() const { return msg_enum_name.empty() ? kMsgType : msg_enum_name; }

const StructInfo* TypeDatabase::FindStruct(std::string_view name) const {
  auto it = structs.find(name);
  return it == structs.end() ? nullptr : &it->second;
}
const StructInfo* TypeDatabase::FindUnion(std::string_view name) const {
  auto it = unions.find(name);
  return it == unions.end() ? nullptr : &it->second;
}
const EnumInfo* TypeDatabase::FindEnum(std::string_view name) const {
  auto it = enums.find(name);
  return it == enums.end() ? nullptr : &it->second;
}
const FieldInfo* TypeDatabase::FindTypedef(std::string_view name) const {
  auto it = typedefs.find(name);
  return it == typedefs.end() ? nullptr : &it->second;
}
std::optional<int32_t> TypeDatabase::FindEnumValue(std::string_view name) const {
  auto it = enum_values.find(name);
  if (it == enum_values.end()) return std::nullopt;
  return it->second;
}

namespace {
// Follows typedefs from `name` to a tagged record of the given kind. A typedef that adds a pointer or a
// dimension on the way does not name the record itself.
const StructInfo* Resolve(const TypeDatabase& db, std::string_view name, uint32_t kind,
                          const NameMap<StructInfo>& records) {
  if (auto it = records.find(name); it != records.end()) return &it->second;
  const FieldInfo* td = db.FindTypedef(name);
  for (int depth = 0; td != nullptr && depth < kMaxDepth; ++depth) {
    if (IsPointer(td->type) || IsArray(td->type)) return nullptr;
    if (Kind(td->type) == kind) {
      auto it = records.find(td->type_name);
      return it == records.end() ? nullptr : &it->second;
    }
    if (Kind(td->type) != kTypedef) return nullptr;
    td = db.FindTypedef(td->type_name);
  }
  return nullptr;
}
}  // namespace

const StructInfo* TypeDatabase::ResolveStruct(std::string_view name) const {
  return Resolve(*this, name, kStruct, structs);
}
const StructInfo* TypeDatabase::ResolveUnion(std::string_view name) const {
  return Resolve(*this, name, kUnion, unions);
}

bool TypeDatabase::AddStruct(const StructInfo& s) { return structs.emplace(s.name, s).second; }
bool TypeDatabase::AddUnion(const StructInfo& u) { return unions.emplace(u.name, u).second; }

bool TypeDatabase::AddEnum(const EnumInfo& e) {
  if (enums.count(e.name) != 0) return false;
  return AddEnum(EnumInfo(e));
}

bool TypeDatabase::AddEnum(EnumInfo&& e) {
  auto [it, inserted] = enums.try_emplace(e.name);
  if (!inserted) return false;
  if (e.name == kMsgType) {
    std::erase_if(e.enumerators, [](const auto& en) { return en.first.view().starts_with("MSG_TAG_"); });
  }
  for (const auto& [name, value] : e.enumerators) enum_values.emplace(name, value);
  it->second = std::move(e);
  return true;
}

bool TypeDatabase::AddTypedef(const FieldInfo& f) { return typedefs.emplace(f.name, f).second; }
bool TypeDatabase::AddMessage(uint32_t id, const FieldInfo& f) { return messages.emplace(id, f).second; }

namespace {

// Open addressing keyed by address, for the lookups of one run over many records. Nothing is allocated
// until the first insertion.
template <class V>
class AddressMap {
 public:
  void Reserve(size_t count) {
    if (count * 2 > slots_.size()) Rehash(std::bit_ceil(std::max<size_t>(count * 2, 64)));
  }
  // The value of `key` and whether it was inserted now (then value-initialised). The address stays
  // valid until the next insertion.
  std::pair<V*, bool> Insert(const void* key) {
    if ((count_ + 1) * 2 > slots_.size()) Rehash(std::max<size_t>(64, slots_.size() * 2));
    size_t i = Home(key);
    for (; slots_[i].key != nullptr; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return {&slots_[i].value, false};
    }
    slots_[i].key = key;
    ++count_;
    return {&slots_[i].value, true};
  }
  V* Find(const void* key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key); slots_[i].key != nullptr; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return &slots_[i].value;
    }
    return nullptr;
  }

 private:
  struct Slot {
    const void* key = nullptr;
    V value{};
  };
  size_t Home(const void* key) const {
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }
  void Rehash(size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (Slot& slot : old) {
      if (slot.key == nullptr) continue;
      size_t i = Home(slot.key);
      while (slots_[i].key != nullptr) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

struct Layout {
  Layout(const TypeDatabase& database, const PlatformDescription& description) : db(database), d(description) {}

  const TypeDatabase& db;
  const PlatformDescription& d;

  uint64_t Size(uint32_t type, std::string_view type_name, std::span<const uint32_t> dims, int depth) const {
    if (depth > kMaxDepth) return 0;
    if (IsArray(type)) return Saturate(Size(WithDimCount(type, 0), type_name, {}, depth + 1) * DimProduct(dims));
    if (IsPointer(type)) return d.pointer_size;
    switch (Kind(type)) {
      case kVoid: return 0;
      case kChar: return d.char_size;
      case kShort: return d.short_size;
      case kInt: return d.int_size;
      case kLong: return d.long_size;
      case kLongLong: return d.long_long_size;
      case kFloat: return d.float_size;
      case kDouble: return d.double_size;
      case kLongDouble: return d.long_double_size;
      case kEnum: {
        const EnumInfo* e = db.FindEnum(type_name);
        return e ? e->size : 0;
      }
      case kStruct: {
        const StructInfo* s = db.FindStruct(type_name);
        return s ? s->size : 0;
      }
      case kUnion: {
        const StructInfo* u = db.FindUnion(type_name);
        return u ? u->size : 0;
      }
      case kTypedef: {
        const FieldInfo* td = db.FindTypedef(type_name);
        return td ? Size(td->type, td->type_name, td->dims, depth + 1) : 0;
      }
      default: return 0;
    }
  }

  uint32_t Align(uint32_t type, std::string_view type_name, int depth) const {
    if (depth > kMaxDepth) return 0;
    if (IsArray(type)) return Align(WithDimCount(type, 0), type_name, depth + 1);
    if (IsPointer(type)) return d.pointer_align;
    switch (Kind(type)) {
      case kVoid: return 0;
      case kChar: return d.char_align;
      case kShort: return d.short_align;
      case kInt: return d.int_align;
      case kLong: return d.long_align;
      case kLongLong: return d.long_long_align;
      case kFloat: return d.float_align;
      case kDouble: return d.double_align;
      case kLongDouble: return d.long_double_align;
      case kEnum: {
        const EnumInfo* e = db.FindEnum(type_name);
        return e ? e->align : 0;
      }
      case kStruct: {
        const StructInfo* s = db.FindStruct(type_name);
        return s ? s->align : 0;
      }
      case kUnion: {
        const StructInfo* u = db.FindUnion(type_name);
        return u ? u->align : 0;
      }
      case kTypedef: {
        const FieldInfo* td = db.FindTypedef(type_name);
        return td ? Align(td->type, td->type_name, depth + 1) : 0;
      }
      default: return 0;
    }
  }

  // Counts are remembered per record so that shared nested records are counted once; a record that
  // (in a hostile header) contains itself counts 0 inside itself.
  struct Count {
    uint64_t total = 0;
    bool done = false;  // false while the record is being counted
  };
  mutable AddressMap<Count> counts;

  // Name lookups remembered for a run over many records: a record name's structure (union) and what
  // a typedef name's chain ends in, by the address of the interned name.
  struct TypedefEnd {
    bool pointer = false;
    const StructInfo* record = nullptr;
  };
  mutable AddressMap<const StructInfo*> struct_memo, union_memo;
  mutable AddressMap<TypedefEnd> typedef_memo;

  const StructInfo* FindRecord(Ident name, bool is_union) const {
    auto& memo = is_union ? union_memo : struct_memo;
    auto [value, inserted] = memo.Insert(name.id());
    if (inserted) *value = is_union ? db.FindUnion(name) : db.FindStruct(name);
    return *value;
  }

  // A typedef that is a pointer at any link of its chain counts 1; else the record it names.
  TypedefEnd FindTypedefEnd(Ident name) const {
    auto [value, inserted] = typedef_memo.Insert(name.id());
    if (!inserted) return *value;
    TypedefEnd end;
    const FieldInfo* td = db.FindTypedef(name);
    for (int i = 0; td != nullptr && i < kMaxDepth; ++i) {
      if (IsPointer(td->type)) {
        end.pointer = true;
        return *value = end;
      }
      if (Kind(td->type) != kTypedef) break;
      td = db.FindTypedef(td->type_name);
    }
    const StructInfo* s = db.ResolveStruct(name);
    end.record = s ? s : db.ResolveUnion(name);
    return *value = end;
  }

  uint64_t Pointers(const StructInfo& s, int depth) const {
    if (depth > kMaxDepth) return 0;
    {
      auto [count, inserted] = counts.Insert(&s);
      if (!inserted) return count->done ? count->total : 0;
    }
    uint64_t total = 0;
    for (const FieldInfo& m : s.members) {
      // Wrapping arithmetic keeps the low byte, which is what gets stored, exact.
      uint64_t count = MemberPointers(m, depth);
      for (uint32_t dim : m.dims) count *= dim;
      total = s.is_union ? std::max(total, count) : total + count;
    }
    // Looked up again: counting the members may have moved the table.
    *counts.Find(&s) = Count{total, true};
    return total;
  }

  // One element's pointer count for a member.
  uint64_t MemberPointers(const FieldInfo& m, int depth) const {
    const uint32_t pointers = PointerDepth(m.type);
    if (pointers == 1) return 1;
    if (pointers != 0) return 0;
    switch (Kind(m.type)) {
      case kStruct:
      case kUnion: {
        const StructInfo* s = FindRecord(m.type_name, Kind(m.type) == kUnion);
        return s ? Pointers(*s, depth + 1) : 0;
      }
      case kTypedef: {
        const TypedefEnd end = FindTypedefEnd(m.type_name);
        if (end.pointer) return 1;
        return end.record ? Pointers(*end.record, depth + 1) : 0;
      }
      default: return 0;
    }
  }
};

}  // namespace

uint32_t TypeDatabase::SizeOf(uint32_t type, std::string_view type_name, const DimList& dims) const {
  return static_cast<uint32_t>(Saturate(Layout{*this, description}.Size(type, type_name, dims, 0)));
}

uint32_t TypeDatabase::AlignOf(uint32_t type, std::string_view type_name, const DimList&) const {
  return Layout{*this, description}.Align(type, type_name, 0);
}

void TypeDatabase::LayoutStruct(StructInfo& s) const {
  s.is_union = 0;
  s.var_arrays.clear();
  uint64_t offset = 0;
  uint32_t max_member_align = 0;
  // Variable-length array recognition: no_X, then X_size, then a single pointer X.
  int state = 0;
  std::string rest;
  uint32_t first = 0;
  for (size_t i = 0; i < s.members.size(); ++i) {
    FieldInfo& m = s.members[i];
    m.size = SizeOf(m);
    const uint32_t align = std::min(AlignOf(m), description.max_align);
    m.align = static_cast<uint8_t>(align);
    const uint32_t at = static_cast<uint32_t>(Saturate(offset));
    m.offset = static_cast<uint32_t>(Saturate(uint64_t{at} + PadTo(at, align)));
    offset = uint64_t{m.offset} + m.size;
    max_member_align = std::max(max_member_align, align);

    if (state == 1 && m.name == rest + "_size") {
      state = 2;
    } else if (state == 2 && PointerDepth(m.type) == 1 && m.name == rest) {
      s.var_arrays.push_back(first);
      state = 0;
    } else if (state == 0 && m.name.view().starts_with("no_")) {
      rest = m.name.view().substr(3);
      first = static_cast<uint32_t>(i);
      state = 1;
    } else {
      state = 0;  // this member broke the sequence and cannot begin a new one
    }
  }
  s.align = static_cast<uint8_t>(max_member_align);
  const uint32_t end = static_cast<uint32_t>(Saturate(offset));
  s.size = static_cast<uint32_t>(Saturate(uint64_t{end} + PadTo(end, max_member_align)));
}

void TypeDatabase::LayoutUnion(StructInfo& u) const {
  u.is_union = 1;
  uint32_t size = 0;
  uint32_t align = 0;
  for (FieldInfo& m : u.members) {
    m.size = SizeOf(m);
    m.align = static_cast<uint8_t>(AlignOf(m));
    m.offset = 0;
    size = std::max(size, m.size);
    align = std::max<uint32_t>(align, AlignOf(m));
    if (align != 0 && size % align != 0) {
      const uint32_t raised = static_cast<uint32_t>(Saturate(uint64_t{size} + PadTo(size, align)));
      std::printf("Modify size of union %s from %d to %d\n", u.name.c_str(), static_cast<int>(size),
                  static_cast<int>(raised));
      size = raised;
    }
  }
  u.size = size;
  u.align = static_cast<uint8_t>(align);
}

uint32_t ChooseEnumBaseWord(const PlatformDescription& d, int64_t lo, int64_t hi) {
  const uint32_t fallback = d.default_enum_type & 0xFFFFu;
  if (d.enum_mode == 1) return fallback;
  const uint32_t u = kUnsigned >> 16;
  const struct {
    uint32_t word;
    uint32_t size;
    bool is_unsigned;
  } candidates[] = {
      {u | (kChar >> 16), d.char_size, true},   {kChar >> 16, d.char_size, false},
      {u | (kShort >> 16), d.short_size, true}, {kShort >> 16, d.short_size, false},
      {kInt >> 16, d.int_size, false},
  };
  for (const auto& c : candidates) {
    if (Holds(c.size, c.is_unsigned, lo, hi)) return c.word;
  }
  return fallback;
}

void TypeDatabase::LayoutEnum(EnumInfo& e) const {
  int64_t lo = 0;
  int64_t hi = 0;
  for (size_t i = 0; i < e.enumerators.size(); ++i) {
    const int64_t v = e.enumerators[i].second;
    lo = i == 0 ? v : std::min(lo, v);
    hi = i == 0 ? v : std::max(hi, v);
  }
  const uint32_t code = ChooseEnumBaseWord(description, lo, hi) << 16;
  e.base = FieldInfo{};
  e.base.type = code;
  e.base.size = SizeOf(code, "", {});
  e.base.align = static_cast<uint8_t>(AlignOf(code, "", {}));
  e.size = static_cast<uint8_t>(e.base.size);
  e.align = e.base.align;
}

void TypeDatabase::LayoutTypedef(FieldInfo& f) const {
  f.size = SizeOf(f);
  f.align = static_cast<uint8_t>(AlignOf(f));
  f.offset = 0;
}

uint64_t TypeDatabase::PointerCount(const StructInfo& s) const { return Layout{*this, description}.Pointers(s, 0); }

void TypeDatabase::UpdatePointerCounts() {
  const Layout layout{*this, description};
  layout.counts.Reserve(structs.size() + unions.size());
  for (auto& [name, s] : structs) s.pointer_count = static_cast<uint8_t>(layout.Pointers(s, 0));
}

bool TypeDatabase::operator==(const TypeDatabase& o) const {
  return platform == o.platform && description == o.description && structs == o.structs && unions == o.unions &&
         enums == o.enums && enum_values == o.enum_values && typedefs == o.typedefs && messages == o.messages &&
         module_enum_name == o.module_enum_name && sap_enum_name == o.sap_enum_name &&
         msg_enum_name == o.msg_enum_name;
}

}  // namespace brix
