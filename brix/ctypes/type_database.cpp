// Records and layout rules of the type model of one platform.
#include "type_database.h"

#include "flat_table.h"
#include "layout_rules.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace brix {
namespace {

using namespace typecode;


// A static empty string, so that ErrorLine can return a reference that stays valid for an index
// past the end.
const std::string kEmpty;
const std::string kModuleType = "module_type";
const std::string kSapType = "sap_type";
// Besides being the default msg enum name, kMsgType selects the enum whose "MSG_TAG_" enumerators
// AddEnum drops.
const std::string kMsgType = "msg_type";

// Two process-wide slots: index 1 for kPcPlatform and index 0 for every other platform value.
PlatformDescription g_process_description[2];

// Whether a type of n bytes holds every value of [lo, hi].
bool Holds(uint32_t n, bool is_unsigned, int64_t lo, int64_t hi) {
  // A zero size holds nothing, so a description that leaves a size at 0 never selects that
  // candidate.
  if (n == 0) return false;
  if (is_unsigned) {
    if (lo < 0) return false;
    // Sizes of eight bytes or more return early, because shifting a uint64_t by 64 bits would be
    // undefined. An unsigned type already holds any hi once lo is non-negative.
    if (n >= 8) return true;
    // Example: with n = 1 the limit is 255, so hi = 255 fits and hi = 256 does not.
    return static_cast<uint64_t>(hi) <= (uint64_t{1} << (8 * n)) - 1;
  }
  if (n >= 8) return true;
  // Example: with n = 2, max is 32767, so the range [-32768, 32767] fits and -32769 does not.
  const int64_t max = static_cast<int64_t>((uint64_t{1} << (8 * n - 1)) - 1);
  return lo >= -max - 1 && hi <= max;
}

}  // namespace

uint32_t& PlatformDescription::at(size_t i) {
  // The pointers are listed in the same order as the fields are declared, so index i is the i-th
  // value in file order. There is no bounds check.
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

// The const overload reuses the mutable one by casting away const; it only reads through the
// returned reference.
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

// A heap buffer is kept when it already has room for n, so shrinking to a size above kInline does
// not reallocate.
void DimList::Resize(size_t n) {
  if (n <= kInline) {
    if (OnHeap()) {
      uint32_t* heap = Heap();
      // The values are copied from the heap into the inline words before size_ drops to n or
      // below, because data() switches to words_ from then on.
      std::memcpy(words_, heap, n * sizeof(uint32_t));
      delete[] heap;
    }
  } else if (!OnHeap() || words_[0] < n) {
    uint32_t* bigger = new uint32_t[n];
    const size_t keep = std::min<size_t>(size_, n);
    std::memcpy(bigger, data(), keep * sizeof(uint32_t));
    // data() was read before Release, and Release still sees the old size_. So an inline list
    // frees nothing, and only an old heap buffer is deleted.
    Release();
    words_[0] = static_cast<uint32_t>(n);
    std::memcpy(&words_[1], &bigger, sizeof bigger);
  }
  // size_ is updated last: OnHeap(), and therefore data() and Release(), decide by size_.
  size_ = static_cast<uint32_t>(n);
}

void DimList::push_back(uint32_t value) {
  // A heap list with spare capacity takes the value in place.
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
  // Example: the fourth value moves a full inline list (3) onto 8 slots; a full heap list of 8
  // grows to 16.
  const uint32_t capacity = std::max<uint32_t>(8, count * 2);
  uint32_t* bigger = new uint32_t[capacity];
  std::memcpy(bigger, data(), count * sizeof(uint32_t));
  Release();
  bigger[count] = value;
  words_[0] = capacity;
  std::memcpy(&words_[1], &bigger, sizeof bigger);
  // size_ goes above kInline only after the capacity and address have been written, so OnHeap()
  // never reads a half-written heap header.
  size_ = count + 1;
}

uint32_t* DimList::erase(const uint32_t* position) {
  const size_t at = static_cast<size_t>(position - data());
  uint32_t* values = data();
  // The tail after the position shifts down by one. Resize then shrinks the size, and moves the
  // values back inline when the size reaches kInline.
  std::memmove(values + at, values + at + 1, (size_ - at - 1) * sizeof(uint32_t));
  Resize(size_ - 1);
  // The position is recomputed from data(), because Resize may have moved the values from the heap
  // into words_.
  return data() + at;
}

void FieldInfo::RemoveFirstDim() {
  const uint32_t count = DimCount(type);
  if (count == 0) return;
  if (!dims.empty()) {
    // A zero outer dimension leaves size unchanged instead of dividing by zero. Example: int[4][5]
    // with size 80 becomes int[5] with size 20.
    if (dims.front() != 0) size /= dims.front();
    dims.erase(dims.begin());
  }
  // The dimension count in the type code drops even when dims is empty.
  type = WithDimCount(type, count - 1);
}

void TypeDatabase::Reset() {
  TypeDatabase empty;
  // The description survives a reset; platform and everything else return to the defaults of a new
  // TypeDatabase.
  empty.description = description;
  *this = std::move(empty);
}

void TypeDatabase::SetDescription(const PlatformDescription& values) {
  description = values;
  errors.clear();
  // Every later TypeDatabase of the same platform slot sees these values through
  // ProcessDescription, until another SetDescription overwrites them.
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

namespace {

// NameMap's std::less<> comparator is transparent, so a string_view looks up an Ident key without
// building one.
template <class V>
const V* Find(const NameMap<V>& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

const StructInfo* TypeDatabase::FindStruct(std::string_view name) const { return Find(structs, name); }
const StructInfo* TypeDatabase::FindUnion(std::string_view name) const { return Find(unions, name); }
const EnumInfo* TypeDatabase::FindEnum(std::string_view name) const { return Find(enums, name); }
const FieldInfo* TypeDatabase::FindTypedef(std::string_view name) const { return Find(typedefs, name); }
std::optional<int32_t> TypeDatabase::FindEnumValue(std::string_view name) const {
  const int32_t* value = Find(enum_values, name);
  return value ? std::optional<int32_t>(*value) : std::nullopt;
}

namespace {

std::span<const uint32_t> Span(const DimList& dims) { return {dims.data(), dims.size()}; }

// The layout rules over the records stored so far: a record's layout is the one it was stored with.
class StoredLayout : public LayoutRules<StoredLayout> {
 public:
  // Holds a reference: the layout reads the database's current maps and must not outlive it.
  explicit StoredLayout(const TypeDatabase& db) : db_(db) {}
  const PlatformDescription& description() const { return db_.description; }
  SizeAlign EnumLayout(std::string_view name) const {
    const EnumInfo* e = db_.FindEnum(name);
    // An unknown enum name gives {0, 0}.
    return e ? SizeAlign{e->size, e->align} : SizeAlign{};
  }
  bool RecordLayout(std::string_view name, bool is_union, SizeAlign& r) const {
    const StructInfo* s = is_union ? db_.FindUnion(name) : db_.FindStruct(name);
    if (!s) return false;
    r = {s->size, s->align};
    return true;
  }
  bool TypedefOf(std::string_view name, AliasView<std::string_view>& alias) const {
    const FieldInfo* td = db_.FindTypedef(name);
    if (!td) return false;
    // A stored typedef keeps the alignment its declaration gave it (aligned(N) may change it).
    alias = {td->type, td->type_name.view(), Span(td->dims), td->align};
    return true;
  }
  // Lays out the members of `s` in place; returns its size and alignment.
  SizeAlign Members(StructInfo& s, bool is_union) {
    // Each member's size, alignment and offset are written back into s.members by the second
    // callback. Only a union passes its name, and only a structure passes var_arrays to be filled.
    return LayoutMembers(
        s.members.size(), is_union,
        [&](size_t i) {
          const FieldInfo& m = s.members[i];
          return MemberView<std::string_view>{m.type, m.type_name.view(), m.name.view(), Span(m.dims)};
        },
        [&](size_t i, uint32_t size, uint32_t align, uint32_t offset) {
          FieldInfo& m = s.members[i];
          m.size = size;
          m.align = static_cast<uint8_t>(align);
          m.offset = offset;
        },
        is_union ? s.name.c_str() : nullptr, is_union ? nullptr : &s.var_arrays);
  }

 private:
  const TypeDatabase& db_;
};

const StructInfo* Resolve(const TypeDatabase& db, std::string_view name, uint32_t kind, const NameMap<StructInfo>& records) {
  return ResolveRecord(
      name, kind, [&](std::string_view n, AliasView<std::string_view>& alias) { return StoredLayout(db).TypedefOf(n, alias); },
      [&](std::string_view n) { return Find(records, n); });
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

bool TypeDatabase::AddEnum(EnumInfo e) {
  // try_emplace reserves the name first, so a duplicate enum returns before any of its enumerators
  // reach enum_values.
  auto [it, inserted] = enums.try_emplace(e.name);
  if (!inserted) return false;
  if (e.name == kMsgType) {
    std::erase_if(e.enumerators, [](const auto& en) { return en.first.view().starts_with("MSG_TAG_"); });
  }
  // emplace keeps an existing name, so an enumerator already defined by an earlier enum keeps its
  // earlier value.
  for (const auto& [name, value] : e.enumerators) enum_values.emplace(name, value);
  // The record is moved in only after the loop, because the loop reads e.enumerators.
  it->second = std::move(e);
  return true;
}

bool TypeDatabase::AddTypedef(const FieldInfo& f) { return typedefs.emplace(f.name, f).second; }
bool TypeDatabase::AddMessage(uint32_t id, const FieldInfo& f) { return messages.emplace(id, f).second; }

namespace {

// Values by address, for the lookups of one run over many records. A new value starts as zero bytes,
// which is the value-initialised value of every type kept here.
template <class V>
class AddressMap {
 public:
  void Reserve(size_t count) { slots_.Reserve(count); }
  // The value of `key` and whether it was inserted now. The address stays valid until the next insertion.
  std::pair<V*, bool> Insert(const void* key) {
    // A slot with a null key counts as empty, so a null address must never be used as a key.
    const auto [slot, added] = slots_.FindOrAdd(HashAddress(key), [&](const Slot& s) { return s.key == key; });
    if (added) slot->key = key;
    return {&slot->value, added};
  }
  V* Find(const void* key) {
    Slot* slot = slots_.Find(HashAddress(key), [&](const Slot& s) { return s.key == key; });
    return slot ? &slot->value : nullptr;
  }

 private:
  struct Slot {
    const void* key;
    V value;
    bool empty() const { return key == nullptr; }
    uint64_t hash() const { return HashAddress(key); }
  };
  FlatTable<Slot> slots_;
};

// Pointer counts of stored records, with the name lookups of a run over many records remembered by
// the address of the interned name.
class PointerCounter : public PointerRules<PointerCounter, const StructInfo*> {
 public:
  explicit PointerCounter(const TypeDatabase& db) : db_(db) {}
  void Reserve(size_t records) { counts_.Reserve(records); }

  const StructInfo* FindRecord(Ident name, bool is_union) {
    auto& memo = is_union ? union_memo_ : struct_memo_;
    auto [value, inserted] = memo.Insert(name.id());
    // A missing record is cached as nullptr too, so repeated misses on the same name do not search
    // the map again.
    if (inserted) *value = is_union ? db_.FindUnion(name) : db_.FindStruct(name);
    return *value;
  }
  bool TypedefOf(Ident name, AliasView<Ident>& alias) const {
    const FieldInfo* td = db_.FindTypedef(name);
    if (!td) return false;
    alias = {td->type, td->type_name, Span(td->dims)};
    return true;
  }
  bool IsUnion(const StructInfo* s) const { return s->is_union != 0; }
  size_t MemberCount(const StructInfo* s) const { return s->members.size(); }
  MemberView<Ident> MemberAt(const StructInfo* s, size_t i) const {
    const FieldInfo& m = s->members[i];
    return {m.type, m.type_name, m.name.view(), Span(m.dims)};
  }
  // Memos are keyed by record address. std::map nodes do not move while the map is left unchanged,
  // so the addresses stay stable for the counter's lifetime.
  PointerMemo& Memo(const StructInfo* s) { return *counts_.Insert(s).first; }
  TypedefEnd<const StructInfo*> TypedefEndOf(Ident name) {
    auto [value, inserted] = typedef_memo_.Insert(name.id());
    if (inserted) {
      const TypedefEnd<const StructInfo*> end = FindTypedefEnd(name);
      // Looked up again: resolving may have moved the table.
      *typedef_memo_.Find(name.id()) = end;
      return end;
    }
    return *value;
  }

 private:
  const TypeDatabase& db_;
  AddressMap<PointerMemo> counts_;
  AddressMap<const StructInfo*> struct_memo_, union_memo_;
  AddressMap<TypedefEnd<const StructInfo*>> typedef_memo_;
};

}  // namespace

std::optional<SizeAlign> TypeDatabase::LayoutOf(uint32_t type, std::string_view type_name, const DimList& dims) const {
  StoredLayout layout(*this);
  const SizeAlign r = layout.Layout(type, type_name, Span(dims));
  if (layout.TakeTooDeep()) return std::nullopt;
  return r;
}

bool TypeDatabase::LayoutStruct(StructInfo& s) const {
  // The flag is set and var_arrays emptied before layout, so a repeated layout starts without
  // earlier entries.
  s.is_union = 0;
  s.var_arrays.clear();
  StoredLayout layout(*this);
  const SizeAlign r = layout.Members(s, false);
  s.size = r.size;
  s.align = static_cast<uint8_t>(r.align);
  return !layout.TakeTooDeep();
}

bool TypeDatabase::LayoutUnion(StructInfo& u) const {
  u.is_union = 1;
  StoredLayout layout(*this);
  const SizeAlign r = layout.Members(u, true);
  u.size = r.size;
  u.align = static_cast<uint8_t>(r.align);
  return !layout.TakeTooDeep();
}

uint32_t ChooseEnumBaseWord(const PlatformDescription& d, int64_t lo, int64_t hi, bool packed) {
  // Only the low 16 bits of default_enum_type are used, since the result is an upper-half word.
  const uint32_t fallback = d.default_enum_type & 0xFFFFu;
  // Mode 1 forces the default type unless the enum is packed.
  if (d.enum_mode == 1 && !packed) return fallback;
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
    // Example: [0, 200] with char_size 1 picks unsigned char; [-1, 100] picks signed char; [0,
    // 70000] with short_size 2 and int_size 4 passes both shorts and picks int.
    if (Holds(c.size, c.is_unsigned, lo, hi)) return c.word;
  }
  // If even int cannot hold the range, the default type is used.
  return fallback;
}

void TypeDatabase::LayoutEnum(EnumInfo& e) const {
  int64_t lo = 0;
  int64_t hi = 0;
  for (size_t i = 0; i < e.enumerators.size(); ++i) {
    const int64_t v = e.enumerators[i].second;
    // The first enumerator seeds both bounds; an enum with no enumerators keeps [0, 0], which the
    // first non-zero-size candidate holds.
    lo = i == 0 ? v : std::min(lo, v);
    hi = i == 0 ? v : std::max(hi, v);
  }
  // The chosen word is shifted back into the upper half to form a type code with no pointers or
  // dimensions.
  const uint32_t code = ChooseEnumBaseWord(description, lo, hi) << 16;
  const SizeAlign r = StoredLayout(*this).Layout(code, std::string_view(), {});  // a base type: no chain
  e.base = FieldInfo{};
  e.base.type = code;
  e.base.size = r.size;
  e.base.align = static_cast<uint8_t>(r.align);
  // The enum size is narrowed to one byte.
  e.size = static_cast<uint8_t>(e.base.size);
  e.align = e.base.align;
}

bool TypeDatabase::LayoutTypedef(FieldInfo& f) const {
  const std::optional<SizeAlign> r = LayoutOf(f.type, f.type_name, f.dims);
  // A failed layout leaves size and align at 0.
  f.size = r ? r->size : 0;
  f.align = static_cast<uint8_t>(r ? r->align : 0);
  f.offset = 0;
  return r.has_value();
}

std::optional<uint64_t> TypeDatabase::PointerCount(const StructInfo& s) const {
  PointerCounter counter{*this};
  const uint64_t count = counter.Pointers(&s, 0);
  if (counter.TakeTooDeep()) return std::nullopt;
  return count;
}

void TypeDatabase::UpdatePointerCounts() {
  // One counter is shared by all records, so name lookups and record memos found for one structure
  // are reused by the next.
  PointerCounter counter{*this};
  counter.Reserve(structs.size() + unions.size());
  for (auto& [name, s] : structs) {
    // The count is truncated to one byte; only structures are updated, so unions keep whatever
    // pointer_count they had.
    s.pointer_count = static_cast<uint8_t>(counter.Pointers(&s, 0));
    if (counter.TakeTooDeep()) errors.push_back(TooDeepLine(kStruct, name));
  }
}

std::string TooDeepLine(uint32_t kind, std::string_view name) {
  // Example: kind kUnion and name u give: union "u" is nested too deeply. Any kind other than
  // kStruct or kUnion says type.
  const char* word = kind == kStruct ? "struct \"" : kind == kUnion ? "union \"" : "type \"";
  return word + std::string(name) + "\" is nested too deeply.";
}

bool TypeDatabase::operator==(const TypeDatabase& o) const {
  // errors is left out, so two databases built from the same input compare equal even if their
  // parse messages differ.
  return platform == o.platform && description == o.description && structs == o.structs && unions == o.unions &&
         enums == o.enums && enum_values == o.enum_values && typedefs == o.typedefs && messages == o.messages &&
         module_enum_name == o.module_enum_name && sap_enum_name == o.sap_enum_name &&
         msg_enum_name == o.msg_enum_name;
}

}  // namespace brix
