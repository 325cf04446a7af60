// The type model of one platform: type codes, the platform description, the records of members,
// structures, unions, enums and typedefs, and the layout rules (size, alignment, offset) that fill them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ident.h"

namespace brix {

// A type code: bits 0-3 pointer depth, 4-7 array dimension count, 8-13 bit-field width (with bit 14),
// 14 bit-field, 15 function declarator, 16-28 the base-type word (exactly one bit), 31 unsigned.
namespace typecode {
inline constexpr uint32_t kPointerMask = 0x0000000Fu;
inline constexpr uint32_t kDimMask = 0x000000F0u;
inline constexpr uint32_t kDimShift = 4;
inline constexpr uint32_t kBitWidthMask = 0x00003F00u;
inline constexpr uint32_t kBitWidthShift = 8;
inline constexpr uint32_t kBitField = 1u << 14;
inline constexpr uint32_t kFunction = 1u << 15;
inline constexpr uint32_t kVoid = 1u << 16;
inline constexpr uint32_t kChar = 1u << 17;
inline constexpr uint32_t kShort = 1u << 18;
inline constexpr uint32_t kInt = 1u << 19;
inline constexpr uint32_t kLong = 1u << 20;
inline constexpr uint32_t kLongLong = 1u << 21;
inline constexpr uint32_t kFloat = 1u << 22;
inline constexpr uint32_t kDouble = 1u << 23;
inline constexpr uint32_t kLongDouble = 1u << 24;
inline constexpr uint32_t kEnum = 1u << 25;
inline constexpr uint32_t kStruct = 1u << 26;
inline constexpr uint32_t kUnion = 1u << 27;
inline constexpr uint32_t kTypedef = 1u << 28;
inline constexpr uint32_t kUnsigned = 1u << 31;
// Bits 16-28: the kind of the base type, without the unsigned bit.
inline constexpr uint32_t kKindMask = 0x1FFF0000u;
// The upper half: the base-type word including the unsigned bit.
inline constexpr uint32_t kBaseMask = 0xFFFF0000u;

constexpr uint32_t PointerDepth(uint32_t code) { return code & kPointerMask; }
constexpr uint32_t DimCount(uint32_t code) { return (code & kDimMask) >> kDimShift; }
constexpr uint32_t BitWidth(uint32_t code) { return (code & kBitWidthMask) >> kBitWidthShift; }
constexpr bool IsBitField(uint32_t code) { return (code & kBitField) != 0; }
constexpr uint32_t Kind(uint32_t code) { return code & kKindMask; }
constexpr bool IsUnsigned(uint32_t code) { return (code & kUnsigned) != 0; }
constexpr bool IsPointer(uint32_t code) { return PointerDepth(code) != 0; }
constexpr bool IsArray(uint32_t code) { return DimCount(code) != 0; }
// True when the type refers to a tag or typedef name (bits 25-28).
constexpr bool HasTypeName(uint32_t code) {
  return (code & (kEnum | kStruct | kUnion | kTypedef)) != 0;
}
constexpr uint32_t WithDimCount(uint32_t code, uint32_t count) {
  return (code & ~kDimMask) | ((count << kDimShift) & kDimMask);
}
}  // namespace typecode

// The twenty-two values that describe one platform's type sizes and alignments, in file order.
struct PlatformDescription {
  uint32_t char_size = 0;
  uint32_t short_size = 0;
  uint32_t int_size = 0;
  uint32_t long_size = 0;
  uint32_t long_long_size = 0;
  uint32_t float_size = 0;
  uint32_t double_size = 0;
  uint32_t long_double_size = 0;
  uint32_t pointer_size = 0;
  uint32_t char_align = 0;
  uint32_t short_align = 0;
  uint32_t int_align = 0;
  uint32_t long_align = 0;
  uint32_t long_long_align = 0;
  uint32_t float_align = 0;
  uint32_t double_align = 0;
  uint32_t long_double_align = 0;
  uint32_t pointer_align = 0;
  uint32_t max_align = 0;        // the packing limit for structure members
  uint32_t enum_mode = 0;        // 1: every enum takes default_enum_type; else the smallest fitting type
  uint32_t default_enum_type = 0;  // a base-type word (upper half of a type code), e.g. 8 for int
  uint32_t platform_extra = 0;   // byte order: 1 big-endian, 0 little-endian; no layout rule reads it

  static constexpr size_t kCount = 22;
  // Value i (0-based, file order); out-of-range indices are a programming error.
  uint32_t& at(size_t i);
  uint32_t at(size_t i) const;
  bool operator==(const PlatformDescription&) const = default;
};

// The dimensions of a member, outermost first. Up to three live inside the object; a longer list is
// kept on the heap.
class DimList {
 public:
  using value_type = uint32_t;
  using iterator = uint32_t*;
  using const_iterator = const uint32_t*;

  DimList() noexcept = default;
  DimList(std::initializer_list<uint32_t> values) { assign(values.begin(), values.end()); }
  DimList(const DimList& other) { assign(other.begin(), other.end()); }
  DimList(DimList&& other) noexcept : size_(other.size_) {
    std::memcpy(words_, other.words_, sizeof words_);
    other.size_ = 0;
  }
  DimList& operator=(const DimList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  DimList& operator=(DimList&& other) noexcept {
    if (this != &other) {
      Release();
      size_ = other.size_;
      std::memcpy(words_, other.words_, sizeof words_);
      other.size_ = 0;
    }
    return *this;
  }
  ~DimList() { Release(); }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  uint32_t* data() noexcept { return OnHeap() ? Heap() : words_; }
  const uint32_t* data() const noexcept { return OnHeap() ? Heap() : words_; }
  uint32_t* begin() noexcept { return data(); }
  uint32_t* end() noexcept { return data() + size_; }
  const uint32_t* begin() const noexcept { return data(); }
  const uint32_t* end() const noexcept { return data() + size_; }
  uint32_t& front() { return data()[0]; }
  uint32_t front() const { return data()[0]; }
  uint32_t& operator[](size_t i) { return data()[i]; }
  uint32_t operator[](size_t i) const { return data()[i]; }
  // Value i; throws std::out_of_range past the end, as std::vector::at.
  uint32_t at(size_t i) const;

  void push_back(uint32_t value);
  template <class It>
  void assign(It first, It last) {
    const size_t n = static_cast<size_t>(std::distance(first, last));
    Resize(n);
    std::copy(first, last, data());
  }
  void clear() noexcept {
    Release();
    size_ = 0;
  }
  // Removes one value; returns the position after it.
  uint32_t* erase(const uint32_t* position);

  friend bool operator==(const DimList& a, const DimList& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const DimList& a, std::span<const uint32_t> b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr uint32_t kInline = 3;
  // Inline: words_ hold the values. On the heap (size_ > kInline): words_[0] is the capacity and
  // words_[1..2] the address of the values.
  bool OnHeap() const noexcept { return size_ > kInline; }
  uint32_t* Heap() const noexcept {
    uint32_t* p;
    std::memcpy(&p, &words_[1], sizeof p);
    return p;
  }
  void Release() noexcept;
  // Sets the size to n, keeping the first min(n, size) values; new values are unspecified.
  void Resize(size_t n);

  uint32_t size_ = 0;
  uint32_t words_[kInline] = {};
};

// One member, one typedef (the aliased type, named by the new name), an enum's underlying type,
// or a message's carrier.
struct FieldInfo {
  // The numbers come first and share one 16-byte block: a structure holds many members.
  uint32_t type = 0;
  uint32_t size = 0;    // element size times all dimensions
  uint32_t offset = 0;  // 0 for union members, typedefs and enums
  uint8_t align = 0;
  Ident type_name;  // the tag or typedef name for bits 25-28; empty for base types
  Ident name;
  Ident note;
  DimList dims;  // outermost first, as many as bits 4-7 say

  // Drops the outermost dimension: size divided by it, the count in bits 4-7 reduced by one.
  void RemoveFirstDim();
  bool operator==(const FieldInfo&) const = default;
};

struct StructInfo {
  Ident name;
  std::vector<FieldInfo> members;
  uint32_t is_union = 0;
  uint32_t size = 0;
  uint8_t pointer_count = 0;
  uint8_t align = 0;
  std::vector<uint32_t> var_arrays;  // index of the "no_" member of each variable-length array triple
  bool operator==(const StructInfo&) const = default;
};

struct EnumInfo {
  Ident name;
  uint8_t size = 0;
  uint8_t align = 0;
  FieldInfo base;
  std::vector<std::pair<Ident, int32_t>> enumerators;
  bool operator==(const EnumInfo&) const = default;
};

// The model's maps, in the byte order of their names; lookups take any text.
template <class V>
using NameMap = std::map<Ident, V, std::less<>>;

// The deepest chain of typedefs and nested records that the layout rules, pointer counts and lookups
// follow. A deeper one is an error line (see TooDeepLine), never a size: a well-formed header never
// comes near it, a hostile one must not exhaust the stack.
inline constexpr int kMaxTypeDepth = 500;

// The error line of a record (kind kStruct or kUnion) or typedef (any other kind) whose layout or
// pointer count met a chain deeper than kMaxTypeDepth.
std::string TooDeepLine(uint32_t kind, std::string_view name);

struct SizeAlign {
  uint32_t size = 0;
  uint32_t align = 0;
};

inline constexpr uint32_t kTargetPlatform = 0;
inline constexpr uint32_t kPcPlatform = 1;

class TypeDatabase {
 public:
  uint32_t platform = kTargetPlatform;
  PlatformDescription description;
  NameMap<StructInfo> structs;
  NameMap<StructInfo> unions;
  NameMap<EnumInfo> enums;
  NameMap<int32_t> enum_values;
  NameMap<FieldInfo> typedefs;
  std::map<uint32_t, FieldInfo> messages;
  std::string module_enum_name;  // empty stands for "module_type"
  std::string sap_enum_name;     // empty stands for "sap_type"
  std::string msg_enum_name;     // empty stands for "msg_type"
  std::vector<std::string> errors;  // error lines of the last header parse; never stored in a file

  // Clears every map and list, platform 0, the three enum names empty.
  void Reset();
  // Takes the description (set `platform` first), clears `errors`, and keeps the values as the
  // process-wide description of this platform (see ProcessDescription).
  void SetDescription(const PlatformDescription& values);
  // The description last set for a platform (kTargetPlatform or kPcPlatform) by any TypeDatabase;
  // all zeros before that.
  static const PlatformDescription& ProcessDescription(uint32_t platform);

  // Reads one preprocessed header (open, positioned at its start) into this database and returns the
  // number of lines in `errors`. Defined by the C declaration reader (library brix_ctypes_reader).
  int ParseHeader(std::FILE* file);
  // Line i (0-based) of `errors`; empty text when out of range.
  const std::string& ErrorLine(size_t i) const;

  // The enum type names, with their defaults when empty.
  const std::string& ModuleEnumName() const;
  const std::string& SapEnumName() const;
  const std::string& MsgEnumName() const;

  // Lookups by name; nullptr / nullopt when absent.
  const StructInfo* FindStruct(std::string_view name) const;
  const StructInfo* FindUnion(std::string_view name) const;
  const EnumInfo* FindEnum(std::string_view name) const;
  const FieldInfo* FindTypedef(std::string_view name) const;
  std::optional<int32_t> FindEnumValue(std::string_view name) const;
  // Accept a tag or a typedef name and follow typedefs to the tagged structure (union).
  const StructInfo* ResolveStruct(std::string_view name) const;
  const StructInfo* ResolveUnion(std::string_view name) const;

  // Storing: a name (or id) already present keeps its first record and the call returns false.
  bool AddStruct(const StructInfo& s);
  bool AddUnion(const StructInfo& u);
  // Also enters the enumerators into enum_values (earlier values win). In the enum named "msg_type"
  // enumerators beginning with "MSG_TAG_" are dropped from both.
  bool AddEnum(EnumInfo e);
  bool AddTypedef(const FieldInfo& f);
  bool AddMessage(uint32_t id, const FieldInfo& f);

  // Layout rules, using `description` and the records stored so far. Unknown tags and typedef names
  // give {0, 0}. An array's alignment is its element's; a structure's alignment is limited by
  // max_align, a union's is not. Nothing (LayoutOf) or false (the others) when a chain of the type or
  // of a member is deeper than kMaxTypeDepth.
  std::optional<SizeAlign> LayoutOf(uint32_t type, std::string_view type_name, const DimList& dims) const;

  // Lays out a structure whose members carry type, type_name, name and dims: fills each member's size,
  // limited alignment and offset, the structure's size and alignment, and var_arrays. Sets is_union 0.
  bool LayoutStruct(StructInfo& s) const;
  // Lays out a union: offsets 0, no max_align limit; prints "Modify size of union %s from %d to %d\n"
  // each time the running size is raised to a multiple of the running alignment. Sets is_union 1.
  bool LayoutUnion(StructInfo& u) const;
  // Chooses the underlying type from the enumerators: fills size, align and base.
  void LayoutEnum(EnumInfo& e) const;
  // Fills size and align of a typedef's FieldInfo (offset 0).
  bool LayoutTypedef(FieldInfo& f) const;
  // The pointer count of a stored or laid-out record (a union's is the largest among its members),
  // modulo 2^64; it is truncated to one byte when stored. Nothing when records nest deeper than
  // kMaxTypeDepth.
  std::optional<uint64_t> PointerCount(const StructInfo& s) const;
  // Computes and stores pointer_count for every record in `structs` (not the unions); a structure
  // whose count meets records nested too deeply adds its TooDeepLine to `errors`.
  void UpdatePointerCounts();

  bool operator==(const TypeDatabase& other) const;  // compares everything but `errors`
};

// The base-type word (upper 16 bits) that the enum rule chooses for the given value range. A packed
// enum (GCC's attribute) takes the smallest fitting type even when the description's enum mode is 1.
uint32_t ChooseEnumBaseWord(const PlatformDescription& d, int64_t min_value, int64_t max_value, bool packed = false);

}  // namespace brix
