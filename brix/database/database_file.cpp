// The information file.
//
// Little-endian, no padding. A string is a u32 n = length + 1, then the text and a zero byte; a list is a
// u32 count and the elements; a map is a u32 count and key, value pairs in ascending key order; a chunk is
// "LLEN", a u32 L and L bytes of content.
//
//   header          "ORVD", u32 version (4), u32 revision (0)
//   target_types    TypeDatabase block
//   pc_types        TypeDatabase block
//   trace_classes   list of string
//   module_table    map u32 -> ModuleInfo (u32 id, u8 flag1 [v3+], string name, u8 flag2, 16 class bytes),
//                   map u32 -> SapInfo (u32 id, u8 kind, string name),
//                   chunk: list of L1ModuleEntry (u32 index, string name, u8 enabled,
//                          list of (u32 index, string name, u8 enabled)) -- older files lack the chunk,
//                   [v4] chunk: list of L1PointGroup (string title, string msg_name, u32 msg_id,
//                          string module_name, u32 module_id, list of L1Point ("L1P1", string field,
//                          string description, u32 kind, u32 default,
//                          list of (string name, u32 value, u32 min, u32 max))),
//                   [v3+] map string -> NVRAM record (u32 lid_value, u32 record_count, u16 version,
//                          u8 multiple, u8 has_structure, u8 reserved, string lid_name, string type_name,
//                          [ext] map u32 -> list of (u8 width, u8 position, string name,
//                          string description, list of (u32 number, string text)))
//   l1_modules      [v4: in a chunk] list of L1Module (string name, u32 task_buffer, 5 filter bytes,
//                   list of L1Message (string name, u32 class, string text, u32 level, u16 bytes,
//                   list of (u8 left, u8 width, u32 mode, u32 type)), list of string, list of string,
//                   list of (string name, u32 count))
//   ps_traces       map u32 -> PsTrace (u32 id, u32 module, string name, string text, u32 bytes,
//                   list of (u8 left, u8 plus, u8 alt, u8 zero, u32 width, u32 type, [ext] string enum))
//   global_vars     map string -> GvRecord (u32 index, u8 flag, u32 offset, u32 size, [v3+] u32 module,
//                   list of u32 path, FieldInfo)
//   [v3+] union_tags        u32 count, (string struct, string union field, string tag field)...
//   [v3+] union_tag_fields  u32 count, (string struct, string tag field, u32 value, string member)...
//
// TypeDatabase block: description values 1-20 as u32, default_enum_type as u16, platform_extra as u32;
// module/sap/msg enum names; u32 platform; structs; unions; enum_values (string -> i32); enums; typedefs;
// messages (u32 -> FieldInfo).
// StructInfo: u32 size, u8 align, u32 is_union, u8 pointer_count, string name, list of u32 var_arrays,
// list of FieldInfo. FieldInfo: u32 size, u8 align, u32 offset, u32 type, string type_name, string name,
// [ext] string note, list of u32 dims. EnumInfo: u8 size, u8 align, FieldInfo base,
// list of (string, i32).
//
// [ext] parts are present from version 4, or version 3 revision 1.
#include "database_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <string_view>
#include <exception>
#include <ostream>

#include "host.h"

namespace brix {
namespace {

constexpr char kMagic[4] = {'O', 'R', 'V', 'D'};
constexpr char kChunkTag[4] = {'L', 'L', 'E', 'N'};
constexpr char kPointTag[4] = {'L', '1', 'P', '1'};

struct Format {
  uint32_t version;
  uint32_t revision;
  bool Extended() const { return version >= 4 || (version == 3 && revision >= 1); }
  bool V3() const { return version >= 3; }
  bool V4() const { return version >= 4; }
};

// Encodes into a buffer that goes to the stream whenever it fills up, so a large database never exists
// twice in memory. A chunk stays in the buffer until its length has been patched in, which keeps the
// writer usable on streams that cannot seek. The records that make up most of a file (members,
// typedefs, enumerators) are sized first and written with one check for room.
class Writer {
 public:
  Writer(Format f, std::ostream& out) : f_(f), out_(out), buffer_(kFlushSize) {}

  void U8(uint8_t v) { *Room(1) = static_cast<char>(v); }
  void U16(uint16_t v) { PutLe(Room(2), v, 2); }
  void U32(uint32_t v) { PutU32(Room(4), v); }
  void Bytes(const void* p, size_t n) {
    if (n != 0) std::memcpy(Room(n), p, n);
  }
  void Str(std::string_view s) { PutStr(Room(StrSize(s)), s); }
  template <class Seq, class F>
  void List(const Seq& v, F each) {
    U32(static_cast<uint32_t>(v.size()));
    for (const auto& e : v) each(e);
  }
  // Writes "LLEN", a placeholder, the content, then patches the length.
  template <class F>
  void Chunk(F content) {
    Bytes(kChunkTag, 4);
    const size_t at = used_;
    U32(0);
    ++open_chunks_;
    content();
    --open_chunks_;
    PutLe(buffer_.data() + at, static_cast<uint32_t>(used_ - at - 4), 4);
  }

  // Hands what is left in the buffer to the stream.
  void Flush() {
    if (used_ != 0) out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

  // A FieldInfo, preceded by the name it is stored under when `key` is given.
  void Field(const FieldInfo& fi, const Ident* key = nullptr) {
    const std::string_view type_name = fi.type_name, name = fi.name;
    const std::string_view note = f_.Extended() ? fi.note.view() : std::string_view();
    const std::string_view key_text = key ? key->view() : std::string_view();
    const size_t size = (key ? StrSize(key_text) : 0) + kFieldFixed + StrSize(type_name) + StrSize(name) +
                        (f_.Extended() ? StrSize(note) : 0) + 4 * fi.dims.size();
    char* const start = Room(size);
    char* p = start;
    if (key) p = PutStr(p, key_text);
    p = PutU32(p, fi.size);
    *p++ = static_cast<char>(fi.align);
    p = PutU32(p, fi.offset);
    p = PutU32(p, fi.type);
    p = PutStr(p, type_name);
    p = PutStr(p, name);
    if (f_.Extended()) p = PutStr(p, note);
    p = PutU32(p, static_cast<uint32_t>(fi.dims.size()));
    for (uint32_t d : fi.dims) p = PutU32(p, d);
    assert(p == start + size);
  }

  // A record under its map key. The members are written in order while the names of those a few
  // places ahead are fetched: the names are spread over the name pool, and waiting for each in turn
  // would cost more than the writing.
  void Struct(const Ident& key, const StructInfo& s) {
    const std::string_view key_text = key, name = s.name;
    const size_t size = StrSize(key_text) + kStructFixed + StrSize(name) + 4 * s.var_arrays.size();
    char* const start = Room(size);
    char* p = PutStr(start, key_text);
    p = PutU32(p, s.size);
    *p++ = static_cast<char>(s.align);
    p = PutU32(p, s.is_union);
    *p++ = static_cast<char>(s.pointer_count);
    p = PutStr(p, name);
    p = PutU32(p, static_cast<uint32_t>(s.var_arrays.size()));
    for (uint32_t v : s.var_arrays) p = PutU32(p, v);
    p = PutU32(p, static_cast<uint32_t>(s.members.size()));
    assert(p == start + size);
    Ahead(s.members, FetchNames, [&](const FieldInfo& m) { Field(m); });
  }

  void Types(const TypeDatabase& t) {
    for (size_t i = 0; i < 20; ++i) U32(t.description.at(i));
    U16(static_cast<uint16_t>(t.description.default_enum_type));
    U32(t.description.platform_extra);
    Str(t.module_enum_name);
    Str(t.sap_enum_name);
    Str(t.msg_enum_name);
    U32(t.platform);
    auto record = [&](const auto& entry) { Struct(entry.first, entry.second); };
    auto record_names = [](const auto& entry) {
      __builtin_prefetch(entry.first.data());
      __builtin_prefetch(entry.second.members.data());
    };
    Walk(t.structs, record_names, record);
    Walk(t.unions, record_names, record);
    Walk(t.enum_values, [](const auto& entry) { __builtin_prefetch(entry.first.data()); },
         [&](const auto& entry) { Named(entry.first, entry.second); });
    U32(static_cast<uint32_t>(t.enums.size()));
    for (const auto& [name, e] : t.enums) {
      Str(name);
      U8(e.size);
      U8(e.align);
      Field(e.base);
      U32(static_cast<uint32_t>(e.enumerators.size()));
      for (const auto& [en, v] : e.enumerators) Named(en, v);
    }
    Walk(t.typedefs, [](const auto& entry) {
      __builtin_prefetch(entry.first.data());
      __builtin_prefetch(entry.second.type_name.data());
    }, [&](const auto& entry) { Field(entry.second, &entry.first); });
    Walk(t.messages, [](const auto& entry) { FetchNames(entry.second); }, [&](const auto& entry) {
      U32(entry.first);
      Field(entry.second);
    });
  }

  void Modules(const ModuleTable& m) {
    U32(static_cast<uint32_t>(m.modules.size()));
    for (const auto& [id, mi] : m.modules) {
      U32(id);
      U32(mi.id);
      if (f_.V3()) U8(mi.flag1);
      Str(mi.name);
      U8(mi.flag2);
      Bytes(mi.class_bytes.data(), mi.class_bytes.size());
    }
    U32(static_cast<uint32_t>(m.saps.size()));
    for (const auto& [id, sap] : m.saps) {
      U32(id);
      U32(sap.id);
      U8(sap.kind);
      Str(sap.name);
    }
    Chunk([&] {
      List(m.l1_entries, [&](const L1ModuleEntry& e) {
        U32(e.index);
        Str(e.name);
        U8(e.enabled);
        List(e.classes, [&](const L1ClassEntry& c) {
          U32(c.index);
          Str(c.name);
          U8(c.enabled);
        });
      });
    });
    if (f_.V4()) {
      Chunk([&] {
        List(m.l1_points, [&](const L1PointGroup& g) {
          Str(g.title);
          Str(g.msg_name);
          U32(g.msg_id);
          Str(g.module_name);
          U32(g.module_id);
          List(g.points, [&](const L1Point& p) {
            Bytes(kPointTag, 4);
            Str(p.field);
            Str(p.description);
            U32(p.kind);
            U32(p.default_value);
            List(p.values, [&](const L1PointValue& v) {
              Str(v.name);
              U32(v.value);
              U32(v.min);
              U32(v.max);
            });
          });
        });
      });
    }
    if (f_.V3()) {
      U32(static_cast<uint32_t>(m.nvram_items.size()));
      for (const auto& [name, r] : m.nvram_items) {
        Str(name);
        U32(r.lid_value);
        U32(r.record_count);
        U16(r.version);
        U8(r.multiple);
        U8(r.has_structure);
        U8(r.reserved);
        Str(r.lid_name);
        Str(r.type_name);
        if (f_.Extended()) {
          U32(static_cast<uint32_t>(r.fields.size()));
          for (const auto& [offset, bits] : r.fields) {
            U32(offset);
            List(bits, [&](const NvramBitDef& b) {
              U8(b.width);
              U8(b.position);
              Str(b.name);
              Str(b.description);
              List(b.values, [&](const NvramNamedValue& v) {
                U32(v.number);
                Str(v.text);
              });
            });
          }
        }
      }
    }
  }

  void L1Modules(const std::vector<L1Module>& modules) {
    auto content = [&] {
      List(modules, [&](const L1Module& m) {
        Str(m.name);
        U32(m.task_buffer);
        Bytes(m.filter.data(), m.filter.size());
        List(m.messages, [&](const L1Message& msg) {
          Str(msg.name);
          U32(static_cast<uint32_t>(msg.class_index));
          Str(msg.display_text);
          U32(msg.level);
          U16(msg.argument_bytes);
          List(msg.args, [&](const L1ArgSpec& a) {
            U8(a.left_justify);
            U8(a.width);
            U32(a.display_mode);
            U32(a.type);
          });
        });
        List(m.strings, [&](const std::string& s) { Str(s); });
        List(m.classes, [&](const std::string& s) { Str(s); });
        List(m.string_categories, [&](const L1StringCategory& c) {
          Str(c.name);
          U32(c.count);
        });
      });
    };
    if (f_.V4()) {
      Chunk(content);
    } else {
      content();
    }
  }

  void Database(const brix::Database& db) {
    Bytes(kMagic, 4);
    U32(f_.version);
    U32(f_.revision);
    Types(db.target_types);
    Types(db.pc_types);
    List(db.trace_classes, [&](const std::string& s) { Str(s); });
    Modules(db.module_table);
    L1Modules(db.l1_modules);
    U32(static_cast<uint32_t>(db.ps_traces.size()));
    for (const auto& [id, t] : db.ps_traces) {
      U32(id);
      U32(t.id);
      U32(t.module_id);
      Str(t.name);
      Str(t.display_text);
      U32(t.argument_bytes);
      List(t.args, [&](const PsArgSpec& a) {
        U8(a.left_justify);
        U8(a.plus);
        U8(a.alternate);
        U8(a.zero_pad);
        U32(a.width);
        U32(a.type);
        if (f_.Extended()) Str(a.enum_type);
      });
    }
    U32(static_cast<uint32_t>(db.global_vars.size()));
    for (const auto& [name, gv] : db.global_vars) {
      Str(name);
      U32(gv.table_index);
      U8(gv.flag);
      U32(gv.offset);
      U32(gv.size);
      if (f_.V3()) U32(gv.module_id);
      List(gv.path, [&](uint32_t p) { U32(p); });
      Field(gv.field);
    }
    if (f_.V3()) {
      U32(static_cast<uint32_t>(db.union_tags.size()));
      for (const auto& [key, d] : db.union_tags) {
        Str(key.first);
        Str(key.second);
        Str(d.tag_field);
      }
      U32(static_cast<uint32_t>(db.union_tag_fields.size()));
      for (const auto& [key, c] : db.union_tag_fields) {
        Str(std::get<0>(key));
        Str(std::get<1>(key));
        U32(std::get<2>(key));
        Str(c.member);
      }
    }
  }


 private:
  static constexpr size_t kFlushSize = size_t{1} << 20;
  // The fixed parts of a FieldInfo (size, align, offset, type, the count of dims) and of a StructInfo
  // (size, align, is_union, pointer_count, the counts of var_arrays and members).
  static constexpr size_t kFieldFixed = 4 + 1 + 4 + 4 + 4;
  static constexpr size_t kStructFixed = 4 + 1 + 4 + 1 + 4 + 4;
  // How many members ahead of the one being written their names are fetched.
  static constexpr size_t kFetchAhead = 4;

  static size_t StrSize(std::string_view s) { return 4 + s.size() + 1; }
  static void PutLe(char* p, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) p[i] = static_cast<char>(v >> (8 * i));
  }
  static char* PutU32(char* p, uint32_t v) {
    PutLe(p, v, 4);
    return p + 4;
  }
  static char* PutStr(char* p, std::string_view s) {
    p = PutU32(p, static_cast<uint32_t>(s.size() + 1));
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p + s.size() + 1;
  }
  static void FetchNames(const FieldInfo& fi) {
    __builtin_prefetch(fi.type_name.data());
    __builtin_prefetch(fi.name.data());
  }

  // Calls `write` on each element of `range` in order, after `fetch` on the element kFetchAhead places
  // further on (see Struct).
  template <class Range, class Fetch, class Write>
  static void Ahead(const Range& range, Fetch fetch, Write write) {
    auto ahead = range.begin();
    for (size_t i = 0; i < kFetchAhead && ahead != range.end(); ++i, ++ahead) fetch(*ahead);
    for (const auto& element : range) {
      if (ahead != range.end()) fetch(*ahead++);
      write(element);
    }
  }
  // The count of a map's entries, then the entries as Ahead hands them out.
  template <class Map, class Fetch, class Write>
  void Walk(const Map& map, Fetch fetch, Write write) {
    U32(static_cast<uint32_t>(map.size()));
    Ahead(map, fetch, write);
  }

  // A name and its value, as enum_values and the enumerators hold them.
  void Named(const Ident& name, int32_t value) {
    const std::string_view text = name;
    char* p = PutStr(Room(StrSize(text) + 4), text);
    PutU32(p, static_cast<uint32_t>(value));
  }

  // The next n bytes of the buffer.
  char* Room(size_t n) {
    if (buffer_.size() - used_ < n) [[unlikely]] MakeRoom(n);
    char* p = buffer_.data() + used_;
    used_ += n;
    return p;
  }
  // Flushes the buffer first when n more bytes do not fit (never inside a chunk, whose length is still
  // to be patched), and grows it when even an empty buffer is too small.
  [[gnu::noinline]] void MakeRoom(size_t n) {
    if (open_chunks_ == 0) Flush();
    if (buffer_.size() - used_ < n) buffer_.resize(std::max(buffer_.size() * 2, used_ + n));
  }

  Format f_;
  std::ostream& out_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  int open_chunks_ = 0;
};

// Why a read stopped, and where.
enum class ReadFault { kNone, kTruncated, kCountBeyondEnd, kUnterminatedString, kMissingTag };

// Reads from a byte range; the first failure sticks (with its kind and position) and every later read
// yields zeros.
class Reader {
 public:
  Reader(const char* begin, const char* end) : p_(begin), end_(end) {}

  bool ok() const { return ok_; }
  void Fail(ReadFault fault) { Fail(fault, p_); }
  void Fail(ReadFault fault, const char* at) {
    if (!ok_) return;
    ok_ = false;
    fault_ = fault;
    fault_at_ = at;
  }
  ReadFault fault() const { return fault_; }
  const char* fault_at() const { return fault_at_; }
  size_t left() const { return ok_ ? static_cast<size_t>(end_ - p_) : 0; }

  bool Take(void* dst, size_t n) {
    if (!ok_ || left() < n) {
      Fail(ReadFault::kTruncated);
      std::memset(dst, 0, n);
      return false;
    }
    std::memcpy(dst, p_, n);
    p_ += n;
    return true;
  }
  uint8_t U8() {
    uint8_t v = 0;
    Take(&v, 1);
    return v;
  }
  uint16_t U16() {
    uint8_t b[2];
    Take(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    uint8_t b[4];
    Take(b, 4);
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  }
  // The text of a string, viewing the bytes being read.
  std::string_view Str() {
    const char* at = p_;
    const uint32_t n = U32();
    if (!ok_) return {};
    if (n > left()) {
      Fail(ReadFault::kTruncated, at);
      return {};
    }
    if (n == 0 || p_[n - 1] != '\0') {
      Fail(ReadFault::kUnterminatedString, at);
      return {};
    }
    std::string_view s(p_, n - 1);
    p_ += n;
    return s;
  }
  // A count of elements that each take at least `min_size` bytes; fails when they cannot fit.
  uint32_t Count(size_t min_size) {
    const char* at = p_;
    const uint32_t n = U32();
    if (ok_ && uint64_t{n} * min_size > left()) Fail(ReadFault::kCountBeyondEnd, at);
    return ok_ ? n : 0;
  }
  template <class T, class F>
  void List(std::vector<T>& v, size_t min_size, F each) {
    const uint32_t n = Count(min_size);
    v.clear();
    for (uint32_t i = 0; i < n && ok_; ++i) {
      T e{};
      each(e);
      if (ok_) v.push_back(std::move(e));
    }
  }
  bool PeekTag(const char (&tag)[4]) const { return ok_ && left() >= 4 && std::memcmp(p_, tag, 4) == 0; }
  void Skip(size_t n) {
    if (left() < n) {
      Fail(ReadFault::kTruncated);
    } else {
      p_ += n;
    }
  }
  // Runs `content` over the next L bytes of a chunk (tag already checked) and then moves past the chunk.
  template <class F>
  void Chunk(F content) {
    Skip(4);
    const char* at = p_;
    const uint32_t length = U32();
    if (!ok_) return;
    if (length > left()) {
      Fail(ReadFault::kTruncated, at);
      return;
    }
    const char* chunk_end = p_ + length;
    Reader inner(p_, chunk_end);
    content(inner);
    if (!inner.ok()) {
      Fail(inner.fault(), inner.fault_at());
      return;
    }
    p_ = chunk_end;
  }
  const char* pos() const { return p_; }

 private:
  const char* p_;
  const char* end_;
  bool ok_ = true;
  ReadFault fault_ = ReadFault::kNone;
  const char* fault_at_ = nullptr;
};

// Smallest encoded sizes, used to bound counts before reading.
constexpr size_t kStrMin = 5;
constexpr size_t kFieldMin = 4 + 1 + 4 + 4 + kStrMin * 2 + 4;
constexpr size_t kStructMin = 4 + 1 + 4 + 1 + kStrMin + 4 + 4;

class Parser {
 public:
  explicit Parser(Format f) : f_(f) {}

  void Field(Reader& r, FieldInfo& fi) {
    fi.size = r.U32();
    fi.align = r.U8();
    fi.offset = r.U32();
    fi.type = r.U32();
    fi.type_name = r.Str();
    fi.name = r.Str();
    if (f_.Extended()) fi.note = r.Str();
    const uint32_t dims = r.Count(4);
    fi.dims.clear();
    for (uint32_t i = 0; i < dims && r.ok(); ++i) {
      const uint32_t d = r.U32();
      if (r.ok()) fi.dims.push_back(d);
    }
  }

  void Struct(Reader& r, StructInfo& s) {
    s.size = r.U32();
    s.align = r.U8();
    s.is_union = r.U32();
    s.pointer_count = r.U8();
    s.name = r.Str();
    r.List(s.var_arrays, 4, [&](uint32_t& v) { v = r.U32(); });
    r.List(s.members, kFieldMin, [&](FieldInfo& m) { Field(r, m); });
  }

  template <class K, class V, class Less, class ReadKey, class ReadValue>
  void Map(Reader& r, std::map<K, V, Less>& m, size_t min_size, ReadKey key, ReadValue value) {
    const uint32_t n = r.Count(min_size);
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
      K k(key());
      V v{};
      value(v);
      if (r.ok()) m.emplace(std::move(k), std::move(v));
    }
  }

  void Types(Reader& r, TypeDatabase& t) {
    for (size_t i = 0; i < 20; ++i) t.description.at(i) = r.U32();
    t.description.default_enum_type = r.U16();
    t.description.platform_extra = r.U32();
    t.module_enum_name = r.Str();
    t.sap_enum_name = r.Str();
    t.msg_enum_name = r.Str();
    t.platform = r.U32();
    auto name = [&] { return r.Str(); };
    Map(r, t.structs, kStrMin + kStructMin, name, [&](StructInfo& s) { Struct(r, s); });
    Map(r, t.unions, kStrMin + kStructMin, name, [&](StructInfo& s) { Struct(r, s); });
    Map(r, t.enum_values, kStrMin + 4, name, [&](int32_t& v) { v = static_cast<int32_t>(r.U32()); });
    Map(r, t.enums, kStrMin + 2 + kFieldMin + 4, name, [&](EnumInfo& e) {
      e.size = r.U8();
      e.align = r.U8();
      Field(r, e.base);
      r.List(e.enumerators, kStrMin + 4, [&](std::pair<Ident, int32_t>& en) {
        en.first = r.Str();
        en.second = static_cast<int32_t>(r.U32());
      });
    });
    // The name is the map key; the record itself keeps it too.
    for (auto& [n, e] : t.enums) e.name = n;
    Map(r, t.typedefs, kStrMin + kFieldMin, name, [&](FieldInfo& fi) { Field(r, fi); });
    Map(r, t.messages, 4 + kFieldMin, [&] { return r.U32(); }, [&](FieldInfo& fi) { Field(r, fi); });
  }

  void L1Entries(Reader& r, std::vector<L1ModuleEntry>& entries) {
    r.List(entries, 4 + kStrMin + 1 + 4, [&](L1ModuleEntry& e) {
      e.index = r.U32();
      e.name = r.Str();
      e.enabled = r.U8();
      r.List(e.classes, 4 + kStrMin + 1, [&](L1ClassEntry& c) {
        c.index = r.U32();
        c.name = r.Str();
        c.enabled = r.U8();
      });
    });
  }

  void L1Points(Reader& r, std::vector<L1PointGroup>& groups) {
    r.List(groups, kStrMin * 3 + 12, [&](L1PointGroup& g) {
      g.title = r.Str();
      g.msg_name = r.Str();
      g.msg_id = r.U32();
      g.module_name = r.Str();
      g.module_id = r.U32();
      r.List(g.points, 4 + kStrMin * 2 + 12, [&](L1Point& p) {
        if (!r.PeekTag(kPointTag)) {
          r.Fail(ReadFault::kMissingTag);
          return;
        }
        r.Skip(4);
        p.field = r.Str();
        p.description = r.Str();
        p.kind = r.U32();
        p.default_value = r.U32();
        r.List(p.values, kStrMin + 12, [&](L1PointValue& v) {
          v.name = r.Str();
          v.value = r.U32();
          v.min = r.U32();
          v.max = r.U32();
        });
      });
    });
  }

  void Modules(Reader& r, ModuleTable& m) {
    auto id = [&] { return r.U32(); };
    Map(r, m.modules, 4 + 4 + kStrMin + 1 + 16, id, [&](ModuleInfo& mi) {
      mi.id = r.U32();
      if (f_.V3()) mi.flag1 = r.U8();
      mi.name = r.Str();
      mi.flag2 = r.U8();
      r.Take(mi.class_bytes.data(), mi.class_bytes.size());
    });
    Map(r, m.saps, 4 + 4 + 1 + kStrMin, id, [&](SapInfo& s) {
      s.id = r.U32();
      s.kind = r.U8();
      s.name = r.Str();
    });
    if (r.PeekTag(kChunkTag)) {
      r.Chunk([&](Reader& c) { L1Entries(c, m.l1_entries); });
    } else {
      L1Entries(r, m.l1_entries);
    }
    if (f_.V4()) {
      if (!r.PeekTag(kChunkTag)) {
        r.Fail(ReadFault::kMissingTag);
        return;
      }
      r.Chunk([&](Reader& c) { L1Points(c, m.l1_points); });
    }
    if (f_.V3()) {
      Map(r, m.nvram_items, kStrMin + 13 + kStrMin * 2, [&] { return r.Str(); }, [&](NvramRecord& rec) {
        rec.lid_value = r.U32();
        rec.record_count = r.U32();
        rec.version = r.U16();
        rec.multiple = r.U8();
        rec.has_structure = r.U8();
        rec.reserved = r.U8();
        rec.lid_name = r.Str();
        rec.type_name = r.Str();
        if (f_.Extended()) {
          Map(r, rec.fields, 8, id, [&](std::vector<NvramBitDef>& bits) {
            r.List(bits, 2 + kStrMin * 2 + 4, [&](NvramBitDef& b) {
              b.width = r.U8();
              b.position = r.U8();
              b.name = r.Str();
              b.description = r.Str();
              r.List(b.values, 4 + kStrMin, [&](NvramNamedValue& v) {
                v.number = r.U32();
                v.text = r.Str();
              });
            });
          });
        }
      });
    }
  }

  void L1Modules(Reader& r, std::vector<L1Module>& modules) {
    r.List(modules, kStrMin + 4 + 5 + 16, [&](L1Module& m) {
      m.name = r.Str();
      m.task_buffer = r.U32();
      r.Take(m.filter.data(), m.filter.size());
      r.List(m.messages, kStrMin * 2 + 10 + 4, [&](L1Message& msg) {
        msg.name = r.Str();
        msg.class_index = static_cast<int32_t>(r.U32());
        msg.display_text = r.Str();
        msg.level = r.U32();
        msg.argument_bytes = r.U16();
        r.List(msg.args, 10, [&](L1ArgSpec& a) {
          a.left_justify = r.U8();
          a.width = r.U8();
          a.display_mode = r.U32();
          a.type = r.U32();
        });
      });
      r.List(m.strings, kStrMin, [&](std::string& s) { s = r.Str(); });
      r.List(m.classes, kStrMin, [&](std::string& s) { s = r.Str(); });
      r.List(m.string_categories, kStrMin + 4, [&](L1StringCategory& c) {
        c.name = r.Str();
        c.count = r.U32();
      });
    });
  }

  void Rest(Reader& r, Database& db) {
    Types(r, db.target_types);
    Types(r, db.pc_types);
    r.List(db.trace_classes, kStrMin, [&](std::string& s) { s = r.Str(); });
    Modules(r, db.module_table);
    if (f_.V4()) {
      if (!r.PeekTag(kChunkTag)) {
        r.Fail(ReadFault::kMissingTag);
        return;
      }
      r.Chunk([&](Reader& c) { L1Modules(c, db.l1_modules); });
    } else {
      L1Modules(r, db.l1_modules);
    }
    auto id = [&] { return r.U32(); };
    Map(r, db.ps_traces, 4 + 8 + kStrMin * 2 + 8, id, [&](PsTrace& t) {
      t.id = r.U32();
      t.module_id = r.U32();
      t.name = r.Str();
      t.display_text = r.Str();
      t.argument_bytes = r.U32();
      r.List(t.args, 12, [&](PsArgSpec& a) {
        a.left_justify = r.U8();
        a.plus = r.U8();
        a.alternate = r.U8();
        a.zero_pad = r.U8();
        a.width = r.U32();
        a.type = r.U32();
        if (f_.Extended()) a.enum_type = r.Str();
      });
    });
    Map(r, db.global_vars, kStrMin + 17 + kFieldMin, [&] { return r.Str(); }, [&](GvRecord& gv) {
      gv.table_index = r.U32();
      gv.flag = r.U8();
      gv.offset = r.U32();
      gv.size = r.U32();
      gv.module_id = f_.V3() ? r.U32() : 0xFFFFFFFFu;
      r.List(gv.path, 4, [&](uint32_t& p) { p = r.U32(); });
      Field(r, gv.field);
    });
    if (f_.V3()) {
      const uint32_t tags = r.Count(kStrMin * 3);
      for (uint32_t i = 0; i < tags && r.ok(); ++i) {
        UnionTagDecl d;
        d.struct_name = r.Str();
        d.union_field = r.Str();
        d.tag_field = r.Str();
        if (r.ok()) db.AddUnionTag(d);
      }
      const uint32_t cases = r.Count(kStrMin * 3 + 4);
      for (uint32_t i = 0; i < cases && r.ok(); ++i) {
        UnionTagCase c;
        c.struct_name = r.Str();
        c.tag_field = r.Str();
        c.tag_value = r.U32();
        c.member = r.Str();
        if (r.ok()) db.AddUnionTagCase(c);
      }
    }
  }

 private:
  Format f_;
};

// The bytes of a file being read: grown without zero-filling, since every byte is read into.
class Bytes {
 public:
  char* data() { return data_.get(); }
  char* end() { return data_.get() + size_; }
  size_t size() const { return size_; }
  // Makes room for `total` bytes in all.
  void Reserve(size_t total) {
    if (total <= capacity_) return;
    const size_t capacity = std::max(total, capacity_ * 2);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  // Counts `n` more bytes, written at end(), as read.
  void Grow(size_t n) { size_ += n; }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace

std::ostream& WriteDatabase(std::ostream& out, const Database& db, uint32_t version, uint32_t revision) {
  if (!out) return out;
  Writer w(Format{version, revision}, out);
  w.Database(db);
  w.Flush();
  return out;
}

std::ostream& WriteDatabase(std::ostream& out, const Database& db) {
  return WriteDatabase(out, db, kDatabaseVersion, kDatabaseRevision);
}

std::istream& ReadDatabase(std::istream& in, Database& db, std::string* why) {
  db = Database{};
  auto refuse = [&](std::string reason) -> std::istream& {
    if (why) *why = std::move(reason);
    in.setstate(std::ios::failbit);
    return in;
  };
  if (!in || in.rdbuf() == nullptr) return refuse("the file cannot be read");
  // The header is checked before anything else is read, so that a stream that is no information file
  // (an endless device, say) costs 12 bytes. A stream buffer may throw on a read error (a directory,
  // for one); that is a failed read.
  Bytes bytes;
  Format f{0, 0};
  try {
    std::streambuf& source = *in.rdbuf();
    bytes.Reserve(12);
    const std::streamsize head = source.sgetn(bytes.end(), 12);
    bytes.Grow(static_cast<size_t>(std::max<std::streamsize>(head, 0)));
    if (head < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return refuse("bad magic: not an information file");
    if (head < 12) return refuse("truncated at byte " + std::to_string(head));
    Reader header(bytes.data() + 4, bytes.data() + 12);
    f.version = header.U32();
    f.revision = header.U32();
    if (f.version > kDatabaseVersion || (f.version == kDatabaseVersion && f.revision > kDatabaseRevision)) {
      return refuse("unknown version " + std::to_string(f.version) + "." + std::to_string(f.revision));
    }
    // When the stream knows how much is left, take it in one read.
    const std::streampos here = source.pubseekoff(0, std::ios::cur, std::ios::in);
    if (here != std::streampos(-1)) {
      const std::streampos end = source.pubseekoff(0, std::ios::end, std::ios::in);
      if (source.pubseekpos(here, std::ios::in) != here) return refuse("the file cannot be read");
      if (end != std::streampos(-1) && end > here) {
        const auto rest = static_cast<size_t>(end - here);
        bytes.Reserve(12 + rest);
        bytes.Grow(static_cast<size_t>(source.sgetn(bytes.end(), static_cast<std::streamsize>(rest))));
      }
    }
    for (;;) {
      bytes.Reserve(bytes.size() + (1 << 16));
      const std::streamsize got = source.sgetn(bytes.end(), 1 << 16);
      if (got <= 0) break;
      bytes.Grow(static_cast<size_t>(got));
    }
  } catch (const std::exception&) {
    return refuse("the file cannot be read");
  }
  Reader r(bytes.data() + 12, bytes.data() + bytes.size());
  Parser(f).Rest(r, db);
  if (r.ok()) return in;
  const std::string at = std::to_string(r.fault_at() - bytes.data());
  switch (r.fault()) {
    case ReadFault::kCountBeyondEnd: return refuse("the count at byte " + at + " goes beyond the end of the file");
    case ReadFault::kUnterminatedString: return refuse("the string at byte " + at + " has no terminating zero byte");
    case ReadFault::kMissingTag: return refuse("a section tag is missing at byte " + at);
    case ReadFault::kTruncated:
    case ReadFault::kNone: break;
  }
  return refuse("truncated at byte " + at);
}

bool ReadDatabaseFile(const std::string& path, Database& db) {
  std::ifstream in(host::FilePath(path), std::ios::binary);
  if (!in) return false;
  return static_cast<bool>(ReadDatabase(in, db));
}

namespace {

// Passes every byte on to `to` through a buffer of its own and hashes it on the way.
class DigestingBuffer : public std::streambuf {
 public:
  explicit DigestingBuffer(std::FILE* to) : to_(to), buffer_(size_t{1} << 16) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  bool Finish(Digest& digest) { return Drain() && sha_.Finish(digest); }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Hands the buffered bytes on; false once anything failed.
  bool Drain() {
    const size_t n = static_cast<size_t>(pptr() - pbase());
    if (n > 0 && (!sha_.Update(pbase(), n) || std::fwrite(pbase(), 1, n, to_) != n)) ok_ = false;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok_;
  }

  std::FILE* to_;
  std::vector<char> buffer_;
  Sha256 sha_;
  bool ok_ = true;
};

}  // namespace

DatabaseFileWriter::DatabaseFileWriter(const std::string& path) : out_(path, "wb") {}

DatabaseFileWriter::~DatabaseFileWriter() = default;

bool DatabaseFileWriter::is_open() const { return static_cast<bool>(out_); }

bool DatabaseFileWriter::Commit(const Database& db) {
  if (committed_ || !out_) return false;
  DigestingBuffer digesting(out_.get());
  std::ostream through(&digesting);
  WriteDatabase(through, db);
  const bool written = through.flush() && digesting.Finish(digest_);
  committed_ = out_.Commit() && written;
  // A file written in place (a device) is digested by reading it, as the seal does without a digest.
  has_digest_ = committed_ && !out_.in_place();
  return committed_;
}

bool WriteDatabaseFile(const std::string& path, const Database& db) {
  DatabaseFileWriter writer(path);
  return writer.Commit(db);
}

}  // namespace brix
