// Layout of the working tables' records under one platform description.
#include "table_layout.h"

#include <algorithm>

#include "const_value.h"

namespace brix {

// Lays the type out once and returns either its alignment or its size, with the too-deep flag read
// straight after that layout.
uint32_t TableLayout::Measure(uint32_t type, Name* type_name, std::span<const uint32_t> dims, bool alignment, bool& too_deep) {
  const SizeAlign r = Layout(type, type_name, dims);
  too_deep = TakeTooDeep();
  return alignment ? r.align : r.size;
}

// Picks the first integer word, in the order char, short, int, long, long long, whose size matches
// the mode's byte count, keeping only the unsigned bit of `w`. On Target32, kModeSI (4 bytes)
// gives int rather than long, and kModeDI (8 bytes) gives long long; an unknown mode or a size
// with no matching integer gives 0.
uint16_t TableLayout::ModeWord(uint8_t mode, uint16_t w) {
  uint32_t bytes = 0;
  switch (mode) {
    case kModeQI: bytes = 1; break;
    case kModeHI: bytes = 2; break;
    case kModeSI: bytes = 4; break;
    case kModeDI: bytes = 8; break;
    // Word and pointer modes both take the pointer size.
    case kModeWord:
    case kModePointer: bytes = description_.pointer_size; break;
    default: return 0;
  }
  const PlatformDescription& d = description_;
  const struct {
    uint16_t word;
    uint32_t size;
  } integers[] = {{word::kChar, d.char_size}, {word::kShort, d.short_size}, {word::kInt, d.int_size},
                  {word::kLong, d.long_size}, {word::kLongLong, d.long_long_size}};
  for (const auto& i : integers)
    if (i.size == bytes) return static_cast<uint16_t>(i.word | (w & word::kUnsigned));
  return 0;
}

// The maximum of the nine alignments of the description; `max_align` is not consulted.
uint32_t TableLayout::LargestAlignment() {
  const PlatformDescription& d = description_;
  return std::max({d.char_align, d.short_align, d.int_align, d.long_align, d.long_long_align, d.float_align, d.double_align,
                   d.long_double_align, d.pointer_align});
}

EnumBase TableLayout::EnumOf(const EnumEntry& e) {
  // The chosen word goes into the upper 16 bits of a type code, where a base word sits, and is
  // laid out like any other type.
  const auto word = static_cast<uint16_t>(ChooseEnumBaseWord(description_, e.min_value, e.max_value, e.packed));
  const SizeAlign sa = Layout<Name*>(static_cast<uint32_t>(word) << 16, nullptr, {});
  return {word, sa.size, sa.align};
}

SizeAlign TableLayout::EnumLayout(const Name* name) {
  // A missing name or one that is not an enum gives size and alignment 0.
  if (!name || name->enum_index < 0) return {};
  const EnumBase base = EnumOf(tables_.enums[name->enum_index]);
  return {base.size, base.align};
}

bool TableLayout::TypedefOf(const Name* name, AliasView<Name*>& alias) const {
  const TypedefEntry* t = name ? tables_.FindTypedef(name) : nullptr;
  if (!t) return false;
  alias = {t->type, t->type_name, tables_.DimsOf(t->dims), t->align};
  return true;
}

TableLayout::Memo& TableLayout::MemoOf(const Name* name, bool is_union) {
  std::vector<Memo>& memos = memos_[is_union ? 1 : 0];
  // The index comes from the name's struct or union table index; the memo vector grows to the
  // table's current size when that index is beyond it.
  const size_t index = static_cast<size_t>(is_union ? name->union_index : name->struct_index);
  if (index >= memos.size()) memos.resize((is_union ? tables_.unions : tables_.structs).size());
  return memos[index];
}

// A record's layout, remembered once computed. A record that contains itself (through members or
// typedefs) counts as size 0 inside itself.
bool TableLayout::RecordLayout(Name* name, bool is_union, SizeAlign& r) {
  if (!name) return false;
  const RecordEntry* entry = is_union ? tables_.FindUnion(name) : tables_.FindStruct(name);
  if (!entry) return false;
  if (const Memo& memo = MemoOf(name, is_union); memo.known) {
    r = memo.layout;
    return true;
  }
  // Starts at zero, so a record reached again while it is still in progress lays out as size 0.
  r = {};
  Nest([&] {
    // Already being laid out further up: the record contains itself, and `r` stays zero.
    if (MemoOf(name, is_union).in_progress) return;
    MemoOf(name, is_union).in_progress = true;
    r = LayoutEntry(*entry, is_union, nullptr);
    // Looked up again because the nested layouts may have resized the memo vector and moved any
    // earlier reference.
    Memo& memo = MemoOf(name, is_union);
    memo.in_progress = false;
    memo.known = true;
    memo.layout = r;
  });
  return true;
}

void TableLayout::LayoutRecord(const RecordEntry& entry, bool is_union, StructInfo& out) {
  // Marked in progress so that members reaching this record again see size 0.
  MemoOf(entry.name, is_union).in_progress = true;
  const SizeAlign r = LayoutEntry(entry, is_union, &out);
  Memo& memo = MemoOf(entry.name, is_union);
  memo.in_progress = false;
  // A layout already remembered is kept; only an unknown one is stored.
  if (!memo.known) {
    memo.known = true;
    memo.layout = r;
  }
}

SizeAlign TableLayout::LayoutEntry(const RecordEntry& entry, bool is_union, StructInfo* out) {
  const std::span<const Member> members = tables_.MembersOf(entry);
  auto member_at = [&](size_t i) {
    const Member& m = members[i];
    return MemberView<Name*>{m.type, m.type_name, m.name.view(), tables_.DimsOf(m.dims),
                             m.attrs.packed, AlignmentOf(m.attrs)};
  };
  const RecordAttributes record = tables_.AttributesOf(entry, is_union);
  // Without an output record, the per-member callback does nothing and only the size and alignment
  // come back.
  if (!out)
    return LayoutMembers(members.size(), is_union, member_at, [](size_t, uint32_t, uint32_t, uint32_t) {}, nullptr, nullptr, record);
  out->name = IdentOf(entry.name);
  out->is_union = is_union ? 1 : 0;
  out->members.clear();
  out->members.reserve(members.size());
  out->pointer_count = 0;
  out->var_arrays.clear();
  // The callback appends one field per member with the size, alignment and offset the layout gave
  // it; a union passes its name, a struct its variable-array list.
  const SizeAlign r = LayoutMembers(
      members.size(), is_union, member_at,
      [&](size_t i, uint32_t size, uint32_t align, uint32_t offset) {
        const Member& m = members[i];
        FieldInfo& f = out->members.emplace_back();
        f.type = m.type;
        f.type_name = IdentOf(m.type_name);
        f.name = m.name;
        const std::span<const uint32_t> dims = tables_.DimsOf(m.dims);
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
