// Decoding of message payloads, protocol-stack trace arguments and layer-1 traces with the records of
// an information file: the type model's layouts, the union tags, the trace tables and the validations.
#include "decoder.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "l1_codegen.h"
#include "l1_format.h"
#include "ps_format.h"

namespace brix::decode {
namespace {

namespace tc = typecode;

// The most values one payload may expand to: a damaged file can describe arrays far larger than any
// payload (of empty structures, say), and the decoder must stay bounded.
constexpr size_t kMaxValues = size_t{1} << 22;

// Assembles n bytes into a number with the byte at index 0 as the least significant one, reading
// from the end when big. For example, bytes 12 34 give 0x1234 when big and 0x3412 when not.
uint64_t ReadNumber(const uint8_t* p, size_t n, bool big) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t{p[big ? n - 1 - i : i]} << (8 * i);
  return v;
}

// Keeps the low `bits` bits and turns bit `bits`-1 into the sign by the xor-and-subtract trick.
// For example, with bits 8, 0xFF gives (0x7F - 0x80) = -1 and 0x7F gives 0x7F; 0 or 64 and more
// bits pass the value through unchanged.
int64_t SignExtend(uint64_t v, unsigned bits) {
  if (bits == 0 || bits >= 64) return static_cast<int64_t>(v);
  const uint64_t sign = uint64_t{1} << (bits - 1);
  v &= (sign << 1) - 1;
  return static_cast<int64_t>((v ^ sign) - sign);
}

// Parses a whole text as an unsigned 32-bit number (decimal, or hexadecimal after 0x).
std::optional<uint32_t> ParseNumber(std::string_view text) {
  // A bare "0x" keeps base 10 and then fails on the 'x'. An empty text gives nothing.
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // Checking after each digit keeps v below 2^32 before the next multiply, so it cannot wrap.
    // For example, "0x100000000" is refused at its ninth digit.
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

// Matches either the exact value or the enumerator's low 32 bits against the value. This lets a
// value read as unsigned, 4294967295, find an enumerator stored as -1. The first match in the
// enumerators' order wins; the pointer lives as long as `e`.
const char* EnumeratorName(const EnumInfo& e, int64_t value) {
  for (const auto& [name, v] : e.enumerators) {
    if (v == value || static_cast<uint32_t>(v) == static_cast<uint64_t>(value)) return name.c_str();
  }
  return nullptr;
}

// The widest argument a trace may ask printf for; a damaged file must not make it fill gigabytes.
constexpr uint32_t kMaxWidth = 4096;

// Carries a DecodeError out of the recursive walk as an exception; DecodeMessage catches it.
struct Fault {
  DecodeError error;
};

// Walks one payload by the type model of the target.
class PayloadWalker {
 public:
  // Holds `db` and the byte span by reference, so both must outlive the walker.
  PayloadWalker(const Database& db, std::span<const uint8_t> bytes, bool big)
      : db_(db), types_(db.target_types), bytes_(bytes), big_(big) {}

  // Decodes the type at `offset` into `out`; throws Fault.
  void Type(uint32_t type, std::string_view type_name, std::span<const uint32_t> dims, uint64_t offset, Value& out,
            int depth = 0, std::string_view only_member = {}) {
    // Each call to Type counts one value in values_, array elements and nested members included,
    // so the bound covers the whole payload.
    if (depth > kMaxTypeDepth) Throw(offset, "types nest deeper than " + std::to_string(kMaxTypeDepth));
    if (++values_ > kMaxValues) Throw(offset, "the message expands to more than " + std::to_string(kMaxValues) + " values");
    // Dims run outermost first. Each element of dims[0] sits one stride apart: the element size
    // times the product of the inner dims. For example, dims {3,4} of 2-byte elements put outer
    // element i at offset + 8i, and the recursion with {4} steps by 2.
    if (!dims.empty()) {
      const uint32_t element = ElementSize(tc::WithDimCount(type, 0), type_name, depth);
      out.kind = Value::Kind::kList;
      out.items.resize(0);
      // Zero-size elements never move the offset, so no read can run past the payload. A huge
      // count is refused before any element is built.
      if (element == 0 && dims[0] > kMaxValues) Throw(offset, "an array of " + std::to_string(dims[0]) + " empty elements");
      for (uint32_t i = 0; i < dims[0]; ++i) {
        out.items.emplace_back();
        Type(type, type_name, dims.subspan(1), offset + uint64_t{i} * ElementStride(element, dims.subspan(1)),
             out.items.back(), depth + 1);
      }
      return;
    }
    // A pointer shows only its address, pointer_size bytes at the offset. The memory it points to
    // is not followed here.
    if (tc::PointerDepth(type) != 0) {
      out.kind = Value::Kind::kPointer;
      out.u = Read(offset, types_.description.pointer_size);
      return;
    }
    switch (tc::Kind(type)) {
      // Resolves the alias by name and hands on its dims and only_member, so a typedef of a union
      // still honours the member that a tag selected.
      case tc::kTypedef: {
        const FieldInfo* alias = types_.FindTypedef(type_name);
        if (!alias) Throw(offset, "unknown type " + std::string(type_name));
        Type(alias->type, alias->type_name.view(), std::span<const uint32_t>(alias->dims.data(), alias->dims.size()), offset,
             out, depth + 1, only_member);
        return;
      }
      case tc::kStruct: {
        const StructInfo* s = types_.FindStruct(type_name);
        if (!s) Throw(offset, "unknown structure " + std::string(type_name));
        Struct(*s, offset, out, depth);
        return;
      }
      // Every member is decoded at the union's offset plus its own offset. When only_member is
      // set, just that member is kept; an empty selection shows them all, and a name that matches
      // no member leaves the object empty.
      case tc::kUnion: {
        const StructInfo* u = types_.FindUnion(type_name);
        if (!u) Throw(offset, "unknown union " + std::string(type_name));
        out.kind = Value::Kind::kObject;
        for (const FieldInfo& m : u->members) {
          if (!only_member.empty() && m.name.view() != only_member) continue;
          out.members.push_back(NamedValue{std::string(m.name.view()), Value()});
          Member(m, offset, out.members.back().value, depth);
        }
        return;
      }
      case tc::kEnum: {
        const EnumInfo* e = types_.FindEnum(type_name);
        if (!e) Throw(offset, "unknown enum " + std::string(type_name));
        // The enum is read with its own size and sign-extended over all of it unless its base type
        // is unsigned. Both u and s hold the result.
        const uint64_t raw = Read(offset, e->size);
        const int64_t v = tc::IsUnsigned(e->base.type) ? static_cast<int64_t>(raw) : SignExtend(raw, 8u * e->size);
        out.kind = Value::Kind::kEnum;
        out.u = static_cast<uint64_t>(v);
        out.s = v;
        if (const char* name = EnumeratorName(*e, v)) out.name = name;
        return;
      }
      default:
        Scalar(type, offset, out, 0);
        return;
    }
  }

  // DecodeMessage sets this to the carrier's size before walking. Struct advances it past each
  // variable array's data, in the order the walk meets them, and DecodeMessage compares it with
  // the payload size afterward.
  uint64_t tail = 0;  // where the data of the next variable array begins

 private:
  [[noreturn]] void Throw(uint64_t offset, std::string text) { throw Fault{DecodeError{offset, std::move(text)}}; }

  // Reads are capped at 8 bytes. The bounds check subtracts rather than adds, so a huge offset
  // cannot wrap around.
  uint64_t Read(uint64_t offset, uint32_t size) {
    if (size > 8) size = 8;
    if (offset > bytes_.size() || bytes_.size() - offset < size) {
      Throw(offset, "a field of " + std::to_string(size) + " bytes runs past the end of the payload (" +
                        std::to_string(bytes_.size()) + " bytes)");
    }
    return ReadNumber(bytes_.data() + offset, size, big_);
  }

  // A missing layout is reported as nesting too deep, at offset 0, since that is the case LayoutOf
  // gives nothing for here.
  uint32_t ElementSize(uint32_t type, std::string_view type_name, int depth) {
    const auto layout = types_.LayoutOf(type, type_name, DimList());
    if (!layout) Throw(0, "types nest deeper than " + std::to_string(kMaxTypeDepth) + " (depth " + std::to_string(depth) + ")");
    return layout->size;
  }
  static uint64_t ElementStride(uint32_t element, std::span<const uint32_t> inner) {
    uint64_t stride = element;
    for (uint32_t d : inner) stride *= d;
    return stride;
  }

  // A base type: integers, floating point, void (nothing).
  void Scalar(uint32_t type, uint64_t offset, Value& out, unsigned bit_width) {
    const PlatformDescription& d = types_.description;
    uint32_t size = 0;
    bool floating = false;
    switch (tc::Kind(type)) {
      case tc::kChar: size = d.char_size; break;
      case tc::kShort: size = d.short_size; break;
      case tc::kInt: size = d.int_size; break;
      case tc::kLong: size = d.long_size; break;
      case tc::kLongLong: size = d.long_long_size; break;
      case tc::kFloat: size = d.float_size; floating = true; break;
      case tc::kDouble: size = d.double_size; floating = true; break;
      case tc::kLongDouble: size = d.long_double_size; floating = true; break;
      default: size = 0; break;
    }
    if (size == 0) {
      out.kind = Value::Kind::kObject;  // void or a function: nothing to show
      return;
    }
    uint64_t raw = Read(offset, size);
    // Only 4- and 8-byte floats are reinterpreted as float or double. Any other floating size
    // falls through to the integer path below.
    if (floating && (size == 4 || size == 8) && bit_width == 0) {
      out.kind = Value::Kind::kFloat;
      if (size == 4) {
        uint32_t w = static_cast<uint32_t>(raw);
        float f;
        std::memcpy(&f, &w, 4);
        out.f = f;
      } else {
        std::memcpy(&out.f, &raw, 8);
      }
      return;
    }
    // A field wider than 8 bytes was read as its first 8, so bits is capped at 64.
    unsigned bits = 8 * std::min<uint32_t>(size, 8);
    // For example, a 3-bit field in a 4-byte unit takes raw >> 29 on a big-endian target and the
    // low 3 bits on a little-endian one. The sign is then taken from bit 2.
    if (bit_width != 0 && bit_width < bits) {
      // A bit-field fills a unit of its type: the low bits on a little-endian target, the high ones on a big one.
      raw = big_ ? raw >> (bits - bit_width) : raw;
      bits = bit_width;
      raw &= (uint64_t{1} << bits) - 1;
    }
    if (tc::IsUnsigned(type)) {
      out.kind = Value::Kind::kUnsigned;
      out.u = raw;
    } else {
      out.kind = Value::Kind::kSigned;
      out.s = SignExtend(raw, bits);
    }
  }

  // A member at its offset inside the record that starts at `base`.
  void Member(const FieldInfo& m, uint64_t base, Value& out, int depth, std::string_view only_member = {}) {
    // The bit-field path applies only to plain fields, neither arrays nor pointers. Everything
    // else goes through Type with the member's dims and any union selection.
    const uint64_t at = base + m.offset;
    if (tc::IsBitField(m.type) && tc::DimCount(m.type) == 0 && tc::PointerDepth(m.type) == 0) {
      // A bit-field of an enum or typedef type: its unit as that type, then the width.
      uint32_t type = m.type;
      std::string_view name = m.type_name.view();
      // Follows the typedef chain for at most kMaxTypeDepth + 1 steps. The bit-field flag and
      // width are carried over onto each resolved type.
      for (int i = 0; tc::Kind(type) == tc::kTypedef && i <= kMaxTypeDepth; ++i) {
        const FieldInfo* alias = types_.FindTypedef(name);
        if (!alias) Throw(at, "unknown type " + std::string(name));
        type = alias->type | (m.type & (tc::kBitField | tc::kBitWidthMask));
        name = alias->type_name.view();
      }
      // An enum bit-field is decoded as a whole enum of its own size, with the width dropped.
      if (tc::Kind(type) == tc::kEnum) {
        Type(type & ~(tc::kBitField | tc::kBitWidthMask), name, {}, at, out, depth + 1);
        return;
      }
      Scalar(type, at, out, tc::BitWidth(m.type));
      return;
    }
    Type(m.type, m.type_name.view(), std::span<const uint32_t>(m.dims.data(), m.dims.size()), at, out, depth + 1,
         only_member);
  }

  // An integer value of a decoded member (a tag or a size field).
  static std::optional<uint64_t> Number(const Value& v) {
    switch (v.kind) {
      case Value::Kind::kSigned: return static_cast<uint64_t>(v.s);
      case Value::Kind::kUnsigned:
      case Value::Kind::kEnum: return v.u;
      default: return std::nullopt;
    }
  }

  // Members are decoded in declaration order at offset plus each member's own offset. Variable
  // arrays are filled in afterward from the bytes at tail.
  void Struct(const StructInfo& s, uint64_t offset, Value& out, int depth) {
    out.kind = Value::Kind::kObject;
    out.members.reserve(s.members.size());
    for (const FieldInfo& m : s.members) {
      out.members.push_back(NamedValue{std::string(m.name.view()), Value()});
      // A union whose tag field is named by the union tags shows the member that the tag selects.
      const auto tag = db_.union_tags.empty()
                           ? db_.union_tags.end()
                           : db_.union_tags.find(UnionTagKey(std::string(s.name.view()), std::string(m.name.view())));
      if (tag == db_.union_tags.end()) {
        Member(m, offset, out.members.back().value, depth);
        continue;
      }
      std::string selected;
      // The tag field is decoded on its own: it may come before or after the union.
      for (const FieldInfo& t : s.members) {
        if (t.name.view() != tag->second.tag_field) continue;
        Value tag_value;
        Member(t, offset, tag_value, depth);
        if (const auto n = Number(tag_value)) {
          const auto c = db_.union_tag_fields.find(
              UnionTagCaseKey(std::string(s.name.view()), tag->second.tag_field, static_cast<uint32_t>(*n)));
          if (c != db_.union_tag_fields.end()) selected = c->second.member;
        }
        break;
      }
      Member(m, offset, out.members.back().value, depth, selected);
    }
    // Variable arrays: no_X elements of X's pointed-to type, X_size bytes after the carrier.
    for (uint32_t first : s.var_arrays) {
      if (first + 2 >= s.members.size() || first + 2 >= out.members.size()) continue;
      const FieldInfo& pointer = s.members[first + 2];
      const auto count = Number(out.members[first].value);
      const auto bytes = Number(out.members[first + 1].value);
      if (!count || !bytes) continue;
      // The element type is the pointer's type with one level of indirection removed and its dims
      // cleared.
      const uint32_t element_type =
          tc::WithDimCount((pointer.type & ~tc::kPointerMask) | (tc::PointerDepth(pointer.type) - 1), 0);
      uint32_t element = ElementSize(element_type, pointer.type_name.view(), depth);
      const bool raw = element == 0;  // void *: the bytes themselves
      if (raw) element = 1;
      // Bounding the count first keeps the product below 2^54, so it cannot wrap. For example,
      // count 3 of 4-byte elements needs a size field of 12, and the data is read from tail to
      // tail + 12.
      if (*count > kMaxValues) Throw(tail, "variable array " + std::string(pointer.name.view()) + " is too long");
      if (*count * element != *bytes) {
        Throw(tail, "variable array " + std::string(pointer.name.view()) + ": " + std::to_string(*count) + " elements of " +
                        std::to_string(element) + " bytes do not make its size field's " + std::to_string(*bytes) + " bytes");
      }
      if (tail > bytes_.size() || bytes_.size() - tail < *bytes) {
        Throw(tail, "variable array " + std::string(pointer.name.view()) + " needs " + std::to_string(*bytes) +
                        " bytes after the carrier, the payload has " +
                        std::to_string(bytes_.size() > tail ? bytes_.size() - tail : 0));
      }
      Value& v = out.members[first + 2].value;
      v.has_items = true;
      for (uint64_t i = 0; i < *count; ++i) {
        v.items.emplace_back();
        // A void pointer's array is shown byte by byte as unsigned chars.
        if (raw) Scalar(tc::kChar | tc::kUnsigned, tail + i, v.items.back(), 0);
        else Type(element_type, pointer.type_name.view(), {}, tail + i * element, v.items.back(), depth + 1);
      }
      // The next variable array, in this structure or a later one, starts right after this one's
      // data.
      tail += *bytes;
    }
  }

  const Database& db_;
  const TypeDatabase& types_;
  std::span<const uint8_t> bytes_;
  bool big_;
  // Counts every value of one payload against kMaxValues; a fresh walker starts from zero.
  size_t values_ = 0;
};

// Tries the name as an enum first. Otherwise it follows a typedef chain, at most kMaxTypeDepth + 1
// steps, until it reaches an enum or a non-typedef.
const EnumInfo* EnumOfName(const TypeDatabase& types, const std::string& name) {
  if (const EnumInfo* e = types.FindEnum(name)) return e;
  // The enum may stand under its tag while the name is a typedef of it.
  const FieldInfo* alias = types.FindTypedef(name);
  for (int i = 0; alias && i <= kMaxTypeDepth; ++i) {
    if (tc::Kind(alias->type) == tc::kEnum) return types.FindEnum(alias->type_name.view());
    if (tc::Kind(alias->type) != tc::kTypedef) break;
    alias = types.FindTypedef(alias->type_name.view());
  }
  return nullptr;
}

// printf with one argument into a string.
template <class T>
std::string Format(const std::string& conversion, T value) {
  // A first pass formats into 128 bytes. When the result is longer, a second pass writes into a
  // string with room for the terminator, which resize then drops. A negative return gives an empty
  // string.
  char small[128];
  const int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), conversion.c_str(), value);
  big.resize(static_cast<size_t>(n));
  return big;
}

// Splices the arguments into a display text in which each conversion stands as one "%". A "%%" is a
// percent sign when the single "%"s after it are enough for the arguments that remain, else a slot.
std::string Splice(const std::string& display, const std::vector<std::string>& args, bool percent_pairs) {
  // With percent_pairs, percents_left counts the '%' characters not yet passed. For example, "% at
  // %%" with one argument "5" gives "5 at %", while "%%" with arguments "5" and "7" gives "57".
  // Without pairs, every '%' is a slot. Slots past the last argument print '%'.
  std::string out;
  out.reserve(display.size() + 16 * args.size());
  size_t next = 0;
  size_t percents_left = 0;
  if (percent_pairs) {
    for (char c : display) percents_left += c == '%';
  }
  for (size_t i = 0; i < display.size(); ++i) {
    const char c = display[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (percent_pairs) {
      --percents_left;
      // When the next character is '%', it is still counted, so percents_left is at least 1 here
      // and percents_left - 1 cannot wrap.
      if (i + 1 < display.size() && display[i + 1] == '%' && percents_left - 1 >= args.size() - next) {
        out += '%';
        ++i;
        --percents_left;
        continue;
      }
    }
    if (next < args.size()) out += args[next++];
    else out += '%';
  }
  return out;
}

}  // namespace

// The target counts as big-endian only when platform_extra is 1.
Decoder::Decoder(const Database& db) : db_(db), big_endian_(db.target_types.description.platform_extra == 1) {}

// A number is tried first, so an enumerator whose name parses as a number is never looked up by
// name. Otherwise the message enum's enumerators are searched, and the value is cut to 32 bits.
std::optional<uint32_t> Decoder::MessageId(std::string_view text) const {
  if (auto n = ParseNumber(text)) return n;
  const TypeDatabase& t = db_.target_types;
  if (const EnumInfo* e = EnumOfName(t, t.MsgEnumName())) {
    for (const auto& [name, v] : e->enumerators) {
      if (name.view() == text) return static_cast<uint32_t>(v);
    }
  }
  return std::nullopt;
}

// A linear search over every trace, returning the first whose name matches in the map's order.
std::optional<uint32_t> Decoder::TraceId(std::string_view text) const {
  if (auto n = ParseNumber(text)) return n;
  for (const auto& [id, trace] : db_.ps_traces) {
    if (trace.name == text) return id;
  }
  return std::nullopt;
}

bool Decoder::DecodeMessage(uint32_t id, std::span<const uint8_t> bytes, DecodedMessage& out, DecodeError& error) const {
  const TypeDatabase& t = db_.target_types;
  // A failing call still leaves out filled with the id, name, carrier and validations when the
  // failure comes after they are set.
  const auto carrier = t.messages.find(id);
  // An id whose carrier the header did not define is stored with an empty type name.
  if (carrier == t.messages.end() || (tc::HasTypeName(carrier->second.type) && carrier->second.type_name.empty())) {
    error = {0, "message id " + std::to_string(id) + " has no carrier structure in the information file"};
    return false;
  }
  out = DecodedMessage();
  out.id = id;
  if (const EnumInfo* e = EnumOfName(t, t.MsgEnumName())) {
    // The id is cast to int32, so ids of 2^31 and above compare as negative. EnumeratorName's
    // 32-bit match then finds enumerators stored either way.
    if (const char* name = EnumeratorName(*e, static_cast<int32_t>(id))) out.name = name;
  }
  const FieldInfo& f = carrier->second;
  out.carrier = f.type_name.empty() ? std::string("(unnamed)") : std::string(f.type_name.view());
  out.carrier_size = f.size;
  for (const L1PointGroup& g : db_.module_table.l1_points) {
    if (g.msg_id == id) out.validations.push_back(&g);
  }
  // A payload shorter than the carrier fails before walking. Variable-array data beyond the
  // carrier is checked inside the walk.
  if (bytes.size() < f.size) {
    error = {bytes.size(), "truncated payload: " + out.carrier + " takes " + std::to_string(f.size) + " bytes, the payload ends after " +
                               std::to_string(bytes.size())};
    return false;
  }
  PayloadWalker walker(db_, bytes, big_endian_);
  walker.tail = f.size;
  try {
    walker.Type(f.type, f.type_name.view(), std::span<const uint32_t>(f.dims.data(), f.dims.size()), 0, out.fields);
  } catch (const Fault& fault) {
    error = fault.error;
    return false;
  }
  // Bytes past the carrier and all its variable arrays make the decode fail.
  if (walker.tail < bytes.size()) {
    error = {walker.tail, std::to_string(bytes.size() - walker.tail) + " bytes left over after the message"};
    return false;
  }
  return true;
}

bool Decoder::DecodePsTrace(uint32_t id, std::span<const uint8_t> bytes, DecodedPsTrace& out, DecodeError& error) const {
  const auto it = db_.ps_traces.find(id);
  if (it == db_.ps_traces.end()) {
    error = {0, "trace id " + std::to_string(id) + " is not in the information file"};
    return false;
  }
  const PsTrace& trace = it->second;
  out = DecodedPsTrace();
  out.trace = &trace;
  if (const auto m = db_.module_table.modules.find(trace.module_id); m != db_.module_table.modules.end()) {
    out.module = m->second.name;
  }
  const PsTypeSizes sizes;
  uint64_t at = 0;
  // Arguments are packed back to back, each PsArgSize bytes. Every step checks that the bytes
  // remain, so `at` never exceeds bytes.size() and the subtraction cannot wrap.
  for (const PsArgSpec& a : trace.args) {
    if (a.width > kMaxWidth) {
      error = {0, "argument width " + std::to_string(a.width) + " of " + trace.name + " is beyond " + std::to_string(kMaxWidth)};
      return false;
    }
    const uint32_t size = PsArgSize(a.type, sizes);
    if (bytes.size() - at < size) {
      error = {bytes.size(), "truncated arguments: " + trace.name + " takes " + std::to_string(trace.argument_bytes) +
                                 " bytes, they end after " + std::to_string(bytes.size())};
      return false;
    }
    const uint64_t raw = ReadNumber(bytes.data() + at, size, big_endian_);
    at += size;
    // The flags are rebuilt in printf's order after '%': '-', '+', '#', '0', then the width.
    std::string conversion = "%";
    if (a.left_justify) conversion += '-';
    if (a.plus) conversion += '+';
    if (a.alternate) conversion += '#';
    if (a.zero_pad) conversion += '0';
    if (a.width) conversion += std::to_string(a.width);
    // Types 10 to 14 get the 'h' modifier, so printf shows only the value's low 16 bits.
    const bool half = a.type >= 10 && a.type <= 14;
    if (half) conversion += 'h';
    static const char kLetters[] = "cduoXx??s?duoXx";  // by type code; 6, 7, 8, 15, 16 apart
    switch (a.type) {
      case 0:
        out.args.push_back(Format(conversion + 'c', static_cast<int>(static_cast<unsigned char>(raw))));
        break;
      case 8:
        // A string travels without its characters.
        out.args.push_back(Format(conversion + 's', "(str)"));
        break;
      case 9:
        out.args.push_back(Format(conversion + 'u', static_cast<unsigned>(raw & 0xFF)));
        break;
      // Codes 6, 15 and 16 print the enumerator's name through %s, keeping width and flags, or
      // else the signed number. The number is sign-extended over the argument's size unless the
      // enum's base is unsigned.
      case 6: case 15: case 16: {
        const EnumInfo* e = a.enum_type.empty() ? nullptr : EnumOfName(db_.target_types, a.enum_type);
        const int64_t v = e && tc::IsUnsigned(e->base.type) ? static_cast<int64_t>(raw) : SignExtend(raw, 8 * size);
        const char* name = e ? EnumeratorName(*e, v) : nullptr;
        out.args.push_back(name ? Format(conversion + 's', name) : Format(conversion + PRId64, v));
        break;
      }
      default:
        // Codes without a letter (7 and beyond the table) print as plain hex of the raw bytes,
        // ignoring the flags.
        if (a.type < sizeof kLetters - 1 && kLetters[a.type] != '?') {
          const char letter = kLetters[a.type];
          const bool is_signed = letter == 'd';
          // Signed codes are sign-extended over the argument size; the others pass their low 32
          // bits as unsigned.
          const int value = is_signed ? static_cast<int>(SignExtend(raw, 8 * size)) : static_cast<int>(static_cast<unsigned>(raw));
          out.args.push_back(is_signed ? Format(conversion + letter, value) : Format(conversion + letter, static_cast<unsigned>(value)));
        } else {
          out.args.push_back(Format("0x%" PRIx64, raw));
        }
        break;
    }
  }
  // Argument bytes beyond the spec list make the decode fail, so a text is spliced only from a
  // complete and exact argument set.
  if (at < bytes.size()) {
    error = {at, std::to_string(bytes.size() - at) + " bytes left over after the arguments of " + trace.name};
    return false;
  }
  out.text = Splice(trace.display_text, out.args, true);
  return true;
}

// Every output list is cleared first, so reusing one DecodedL1Trace never mixes records. Error
// offsets point into the capture: base for the opening word, base + 4 for the trace's bytes.
bool Decoder::DecodeL1Trace(std::span<const uint8_t> record, uint64_t base, DecodedL1Trace& out, DecodeError& error) const {
  out.offset = base;
  out.buffer = record[1];
  out.module = nullptr;
  out.message = nullptr;
  out.args.clear();
  out.texts.clear();
  out.numbers.clear();
  out.arg_is_text.clear();
  out.validations.clear();
  // Bytes 2 and 3 of the opening word give n in the target's order. For example, 10 00 on a
  // little-endian target gives 16.
  const size_t n = big_endian_ ? (size_t(record[2]) << 8 | record[3]) : (size_t(record[3]) << 8 | record[2]);
  const uint8_t* bytes = record.data() + 4;
  uint32_t position = 0, index = 0;
  int count = 0;
  // The header yields the module position, the message index and `count`, the number of header
  // bytes before the arguments.
  if (!l1::ReadMessageHeader(bytes, n, position, index, count)) {
    error = {n == 0 ? base : base + 4, n == 0 ? std::string("the trace holds no bytes, not even a message header")
                                              : std::string("no message header of a known form in the trace's first bytes")};
    return false;
  }
  if (position >= db_.l1_modules.size()) {
    error = {base + 4, "module position " + std::to_string(position) + " is not in the information file (it has " +
                           std::to_string(db_.l1_modules.size()) + " layer-1 modules)"};
    return false;
  }
  const L1Module& module = db_.l1_modules[position];
  if (index >= module.messages.size()) {
    error = {base + 4, "module " + module.name + " has no message " + std::to_string(index) + " (it has " +
                           std::to_string(module.messages.size()) + ")"};
    return false;
  }
  const L1Message& message = module.messages[index];
  out.module = &module;
  out.message = &message;
  // The trace must hold exactly the header plus the message's argument bytes; the arguments are
  // then read from just after the header.
  if (n != static_cast<size_t>(count) + message.argument_bytes) {
    error = {base, "the trace holds " + std::to_string(n) + " bytes, " + message.name + " takes " +
                       std::to_string(count + message.argument_bytes)};
    return false;
  }
  size_t at = static_cast<size_t>(count);
  for (const L1ArgSpec& a : message.args) {
    const uint32_t size = l1::ArgSize(a.type);
    const uint64_t raw = ReadNumber(bytes + at, size, big_endian_);
    at += size;
    std::string shown;
    bool text = false;
    int64_t number = static_cast<int64_t>(raw);
    // A string argument is an index into its module's string table. A string takes precedence over
    // any display mode.
    if (a.type == l1::kArgString) {
      if (raw >= module.strings.size()) {
        // The offset points at the start of the bad argument: base plus the opening word plus
        // where the argument began.
        error = {base + 4 + at - size, "string " + std::to_string(raw) + " of " + message.name + " is not among the " +
                                           std::to_string(module.strings.size()) + " strings of module " + module.name};
        return false;
      }
      shown = module.strings[raw];
      text = true;
    } else if (a.display_mode == 2) {
      shown = Format("%" PRIx64, raw);
    } else if (a.display_mode == 1 || a.type == l1::kArgFrame) {
      shown = Format("%" PRIu64, raw);
    } else if (a.type == l1::kArgChar) {
      shown.assign(1, static_cast<char>(raw));
      text = true;
    } else {
      number = SignExtend(raw, 8 * size);
      shown = Format("%" PRId64, number);
    }
    // Texts and numbers hold the unpadded value of every argument, with empty texts for numeric
    // ones. numbers keeps the raw bits except for signed decimals.
    out.texts.push_back(text ? shown : std::string());
    out.numbers.push_back(number);
    // Padding with spaces only widens the value, on the right when left-justified. A value wider
    // than its width is kept whole.
    if (a.width > shown.size()) {
      const std::string pad(a.width - shown.size(), ' ');
      shown = a.left_justify ? shown + pad : pad + shown;
    }
    out.args.push_back(std::move(shown));
    out.arg_is_text.push_back(text);
  }
  // Layer-1 display texts have no "%%" pairs, so each '%' takes the next argument.
  out.text = Splice(message.display_text, out.args, false);
  // Validations are matched by message name, while DecodeMessage matches them by id.
  for (const L1PointGroup& g : db_.module_table.l1_points) {
    if (g.msg_name == message.name) out.validations.push_back(&g);
  }
  return true;
}

}  // namespace brix::decode
