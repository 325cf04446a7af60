// The layout rules of the type model, written once: size and alignment of a type code, the layout of
// a structure or union (padding, packing limit, the union size message, variable-length array
// triples), typedef resolution and pointer counts. The reader's working tables and a TypeDatabase
// each supply their records through a small store interface and run these same rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "type_database.h"

namespace brix {

// One member as the rules read it; `packed` and `align` are GCC's attributes on the member.
template <class NameRef>
struct MemberView {
  uint32_t type;
  NameRef type_name;
  std::string_view name;
  std::span<const uint32_t> dims;
  bool packed = false;
  uint32_t align = 0;  // aligned(N) or _Alignas: raises the member's alignment to N (0: none)
};

// The aliased type of a typedef name; `align`, when not 0, is the typedef's own alignment
// (aligned(N) on a typedef sets it, smaller or larger than the aliased type's).
template <class NameRef>
struct AliasView {
  uint32_t type;
  NameRef type_name;
  std::span<const uint32_t> dims;
  uint32_t align = 0;
};

// What a record's declaration says about its layout besides its members: packed and aligned(N) on
// the record, and the limit of a #pragma pack in force where its body closed (0: none).
struct RecordAttributes {
  bool packed = false;
  uint32_t align = 0;
  uint32_t pack = 0;
};

// Recognises variable-length array triples among a structure's members, fed in order: a member named
// no_X, directly followed by X_size, directly followed by X of pointer depth 1. A member that breaks
// the sequence ends it and cannot begin a new one; a member named just "no_" begins none.
class VarArrayTriples {
 public:
  // Returns true when `index` completes a triple; its first member is then first().
  bool Next(std::string_view name, uint32_t type, uint32_t index) {
    switch (state_) {
      case 0:
        if (name.size() > 3 && name.substr(0, 3) == "no_") {
          rest_ = name.substr(3);
          first_ = index;
          state_ = 1;
        }
        return false;
      case 1:
        state_ = name.size() == rest_.size() + 5 && name.substr(0, rest_.size()) == rest_ &&
                         name.substr(rest_.size()) == "_size"
                     ? 2
                     : 0;
        return false;
      default:
        state_ = 0;
        return typecode::PointerDepth(type) == 1 && name == rest_;
    }
  }
  uint32_t first() const { return first_; }

 private:
  int state_ = 0;
  std::string_view rest_;
  uint32_t first_ = 0;
};

namespace layout_detail {
inline constexpr uint32_t kSaturated = 0xFFFFFFFFu;
inline uint32_t SaturatingMul(uint32_t a, uint32_t b) {
  const uint64_t r = uint64_t{a} * b;
  return r > kSaturated ? kSaturated : static_cast<uint32_t>(r);
}
// `value` raised to a multiple of `align` (0: unchanged), saturating at 2^32-1.
inline uint32_t RoundUp(uint64_t value, uint32_t align) {
  if (align != 0 && value % align != 0) value += align - value % align;
  return static_cast<uint32_t>(std::min<uint64_t>(value, kSaturated));
}
}  // namespace layout_detail

// The rules over a store (curiously recurring: `Store` derives from LayoutRules<Store>). A store gives,
// for its type of names (which may stand for no name):
//   const PlatformDescription& description() const;
//   SizeAlign EnumLayout(NameRef);                 {0, 0} when there is no such enum
//   bool RecordLayout(NameRef, bool is_union, SizeAlign&);  false when there is no such record; may lay
//                                                  the record out through LayoutMembers (inside Nest)
//   bool TypedefOf(NameRef, AliasView<NameRef>&);  false when the name is no typedef
template <class Store>
class LayoutRules {
 public:
  // True when a layout since the last call met a chain deeper than kMaxTypeDepth. Clears the flag.
  bool TakeTooDeep() { return std::exchange(too_deep_, false); }

  // Size and alignment of a type. An array multiplies its element's size by every dimension
  // (saturating at 2^32-1) and keeps the element's alignment; unknown names give {0, 0}.
  template <class NameRef>
  SizeAlign Layout(uint32_t type, NameRef type_name, std::span<const uint32_t> dims) {
    using namespace typecode;
    if (DimCount(type) != 0) {
      const SizeAlign element = Layout(type & ~kDimMask, type_name, {});
      uint32_t size = element.size;
      for (uint32_t d : dims) size = layout_detail::SaturatingMul(size, d);
      return {size, element.align};
    }
    const PlatformDescription& d = self().description();
    if (PointerDepth(type) != 0) return {d.pointer_size, d.pointer_align};
    switch (Kind(type)) {
      case kChar: return {d.char_size, d.char_align};
      case kShort: return {d.short_size, d.short_align};
      case kInt: return {d.int_size, d.int_align};
      case kLong: return {d.long_size, d.long_align};
      case kLongLong: return {d.long_long_size, d.long_long_align};
      case kFloat: return {d.float_size, d.float_align};
      case kDouble: return {d.double_size, d.double_align};
      case kLongDouble: return {d.long_double_size, d.long_double_align};
      case kEnum: return self().EnumLayout(type_name);
      case kStruct:
      case kUnion: {
        SizeAlign r;
        if (!self().RecordLayout(type_name, Kind(type) == kUnion, r)) return {};
        return r;
      }
      case kTypedef: {
        AliasView<NameRef> alias{};
        if (!self().TypedefOf(type_name, alias)) return {};
        SizeAlign r;
        Nest([&] { r = Layout(alias.type, alias.type_name, alias.dims); });
        if (alias.align != 0) r.align = alias.align;
        return r;
      }
      default: return {};  // void, a lone "unsigned", nothing
    }
  }

  // Lays out `count` members (member_at(i) gives a MemberView) as a structure or union and returns
  // its size and alignment. placed(i, size, limited alignment, offset) is called for each member.
  // A structure limits each member's alignment to max_align and pads to its largest; a union puts
  // every member at 0 and raises its size to a multiple of its alignment after each member, printing
  // "Modify size of union NAME from OLD to NEW" when `union_name` is given. Triples go to `var_arrays`
  // when given (structures only).
  // GCC's attributes, as GCC lays them out: a packed member, or any member of a packed record, has
  // alignment 1 (its type's aligned(N) included); aligned(N) on the member then raises it to N; a
  // #pragma pack limit bounds it, in unions too. aligned(N) on the record raises the record's
  // alignment, and its size to a multiple of it, after the rules above (silently for a union).
  template <class MemberAt, class Placed>
  SizeAlign LayoutMembers(size_t count, bool is_union, MemberAt member_at, Placed placed, const char* union_name,
                          std::vector<uint32_t>* var_arrays, const RecordAttributes& record = {}) {
    using layout_detail::kSaturated;
    using layout_detail::RoundUp;
    uint64_t offset = 0;
    uint32_t size = 0;
    uint32_t align = 0;
    VarArrayTriples triples;
    const uint32_t max_align = self().description().max_align;
    for (size_t i = 0; i < count; ++i) {
      const auto m = member_at(i);
      const SizeAlign sa = Layout(m.type, m.type_name, m.dims);
      uint32_t member_align = sa.align;
      if ((m.packed || record.packed) && member_align > 1) member_align = 1;
      member_align = std::max(member_align, m.align);
      if (record.pack != 0) member_align = std::min(member_align, record.pack);
      uint32_t member_offset = 0;
      if (is_union) {
        size = std::max(size, sa.size);
        align = std::max(align, member_align);
        if (align != 0 && size % align != 0) {
          const uint32_t raised = RoundUp(size, align);
          if (union_name)
            std::printf("Modify size of union %s from %d to %d\n", union_name, static_cast<int>(size), static_cast<int>(raised));
          size = raised;
        }
      } else {
        member_align = std::min(member_align, max_align);
        member_offset = RoundUp(offset, member_align);
        offset = std::min<uint64_t>(uint64_t{member_offset} + sa.size, kSaturated);
        align = std::max(align, member_align);
        if (var_arrays && triples.Next(m.name, m.type, static_cast<uint32_t>(i))) var_arrays->push_back(triples.first());
      }
      placed(i, sa.size, member_align, member_offset);
    }
    if (!is_union) size = RoundUp(offset, align);
    if (record.align > align) {
      align = record.align;
      size = RoundUp(size, align);
    }
    return {size, align};
  }

 protected:
  // Runs `step` one level deeper; beyond kMaxTypeDepth it is skipped and the flag is set.
  template <class Step>
  bool Nest(Step step) {
    if (depth_ >= kMaxTypeDepth) {
      too_deep_ = true;
      return false;
    }
    ++depth_;
    step();
    --depth_;
    return true;
  }
  void ResetDepth() {
    depth_ = 0;
    too_deep_ = false;
  }

 private:
  Store& self() { return static_cast<Store&>(*this); }
  int depth_ = 0;
  bool too_deep_ = false;
};

// Follows typedefs from `name` to the record of the given kind that it names: the record itself
// when the name is its tag (find_record(name) succeeds), else the end of a chain of plain typedefs.
// A typedef that adds a pointer or a dimension on the way does not name the record. `typedef_of(name,
// alias)` and `find_record(name)` are the store's lookups (both accept a name that stands for none);
// returns what find_record returns (a pointer or an optional), empty when nothing is named. Chains
// longer than kMaxTypeDepth name nothing.
template <class NameRef, class TypedefOf, class FindRecord>
auto ResolveRecord(NameRef name, uint32_t kind, TypedefOf typedef_of, FindRecord find_record) -> decltype(find_record(name)) {
  using namespace typecode;
  if (auto r = find_record(name)) return r;
  AliasView<NameRef> alias{};
  bool found = typedef_of(name, alias);
  for (int depth = 0; found && depth < kMaxTypeDepth; ++depth) {
    if (IsPointer(alias.type) || IsArray(alias.type)) return {};
    if (Kind(alias.type) == kind) return find_record(alias.type_name);
    if (Kind(alias.type) != kTypedef) return {};
    found = typedef_of(alias.type_name, alias);
  }
  return {};
}

// The pointer count of a record, remembered per record so that shared nested records are counted
// once; a record that (in a hostile header) contains itself counts 0 inside itself.
struct PointerMemo {
  enum : uint8_t { kNotBegun, kCounting, kCounted };
  uint64_t total = 0;
  uint8_t state = kNotBegun;
};

// What a typedef name counts as a member: a pointer when any link of its chain is one, else the
// record it resolves to (a structure first, then a union).
template <class Record>
struct TypedefEnd {
  bool pointer = false;
  Record record{};
};

// The pointer-count rule over a store (curiously recurring). A store gives, for its record handle
// `Record` (converts to false for none) and its type of names:
//   Record FindRecord(NameRef, bool is_union);     the record of a tag
//   bool TypedefOf(NameRef, AliasView<NameRef>&);
//   bool IsUnion(Record); size_t MemberCount(Record); MemberView<NameRef> MemberAt(Record, size_t);
//   PointerMemo& Memo(Record);                     may move when another record's memo is made
//   TypedefEnd<Record> TypedefEndOf(NameRef);      FindTypedefEnd, or a remembered result of it
// Counts wrap modulo 2^64; the low byte, which is what a record stores, stays exact.
template <class Store, class Record>
class PointerRules {
 public:
  // True when a count since the last call met records or typedefs nested deeper than kMaxTypeDepth
  // (the count is then wrong). Clears the flag.
  bool TakeTooDeep() { return std::exchange(too_deep_, false); }

  uint64_t Pointers(Record r, int depth) {
    if (depth > kMaxTypeDepth) {
      too_deep_ = true;
      return 0;
    }
    {
      PointerMemo& memo = self().Memo(r);
      if (memo.state != PointerMemo::kNotBegun) return memo.state == PointerMemo::kCounted ? memo.total : 0;
      memo.state = PointerMemo::kCounting;
    }
    const bool is_union = self().IsUnion(r);
    uint64_t total = 0;
    for (size_t i = 0, n = self().MemberCount(r); i < n; ++i) {
      const auto m = self().MemberAt(r, i);
      uint64_t count = MemberPointers(m.type, m.type_name, depth);
      for (uint32_t dim : m.dims) count *= dim;
      total = is_union ? std::max(total, count) : total + count;
    }
    self().Memo(r) = PointerMemo{total, PointerMemo::kCounted};
    return total;
  }

  template <class NameRef>
  TypedefEnd<Record> FindTypedefEnd(NameRef name) {
    using namespace typecode;
    TypedefEnd<Record> end;
    AliasView<NameRef> alias{};
    bool found = self().TypedefOf(name, alias);
    for (int i = 0; found && Kind(alias.type) == kTypedef && !IsPointer(alias.type); ++i) {
      if (i == kMaxTypeDepth) {
        too_deep_ = true;
        return end;
      }
      found = self().TypedefOf(alias.type_name, alias);
    }
    if (found && IsPointer(alias.type)) {
      end.pointer = true;
      return end;
    }
    auto typedef_of = [&](NameRef n, AliasView<NameRef>& a) { return self().TypedefOf(n, a); };
    end.record = ResolveRecord(name, kStruct, typedef_of, [&](NameRef n) { return self().FindRecord(n, false); });
    if (!end.record) end.record = ResolveRecord(name, kUnion, typedef_of, [&](NameRef n) { return self().FindRecord(n, true); });
    return end;
  }

 private:
  // One element's count for a member of the given type.
  template <class NameRef>
  uint64_t MemberPointers(uint32_t type, NameRef type_name, int depth) {
    using namespace typecode;
    const uint32_t pointers = PointerDepth(type);
    if (pointers == 1) return 1;
    if (pointers != 0) return 0;
    switch (Kind(type)) {
      case kStruct:
      case kUnion: {
        const Record r = self().FindRecord(type_name, Kind(type) == kUnion);
        return r ? Pointers(r, depth + 1) : 0;
      }
      case kTypedef: {
        const TypedefEnd<Record> end = self().TypedefEndOf(type_name);
        if (end.pointer) return 1;
        return end.record ? Pointers(end.record, depth + 1) : 0;
      }
      default: return 0;
    }
  }
  Store& self() { return static_cast<Store&>(*this); }
  bool too_deep_ = false;
};

}  // namespace brix
