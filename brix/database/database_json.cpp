// The database as JSON.
#include "database_json.h"

#include <charconv>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace brix {
namespace {

using Json = nlohmann::ordered_json;

// "0x" and the value in upper-case hex digits, at least `digits` of them.
std::string Hex(uint32_t v, int digits = 8) {
  // Digits fill the buffer from its end, lowest nibble first; the do-while gives zero one digit,
  // and the loop pads with zeros up to `digits`. Hex(0x1A) gives "0x0000001A" and Hex(0x1A, 4)
  // gives "0x001A"; a uint32_t never needs more than 8 of the 16 places.
  char buffer[16];
  int n = 0;
  do {
    buffer[sizeof buffer - 1 - n++] = "0123456789ABCDEF"[v & 0xF];
    v >>= 4;
  } while (v != 0 || n < digits);
  std::string text = "0x";
  text.append(buffer + sizeof buffer - n, static_cast<size_t>(n));
  return text;
}

// Each byte becomes a JSON number, so a byte block appears as an array like [1, 255].
Json Bytes(const uint8_t* p, size_t n) {
  Json a = Json::array();
  for (size_t i = 0; i < n; ++i) a.push_back(p[i]);
  return a;
}

// Writes JSON as nlohmann's dump with an indent of 2 does, but one value at a time, into a buffer that
// goes to the stream in large pieces. The records that make up most of a database (members, typedefs,
// enums) are written value by value; the small sections are trees dumped on their own. Texts that need
// no escaping are copied as they are; any other text goes through nlohmann, which escapes it and shows
// invalid UTF-8 as U+FFFD.
class JsonStream {
 public:
  // The reserve leaves room past the flush threshold for the piece that crosses it before Flush
  // runs.
  explicit JsonStream(std::ostream& out) : out_(out) { buffer_.reserve(kFlushSize + 4096); }
  // Whatever is still buffered reaches the stream on destruction, even without EndText.
  ~JsonStream() { Flush(); }

  void BeginObject() { Open('{'); }
  void BeginArray() { Open('['); }
  void End() {
    // After the pop, Indent uses the parent's depth, so a non-empty container closes on its own
    // line, aligned with its opening line; an empty one stays "{}" or "[]", as nlohmann's dump
    // writes it.
    const Level level = levels_.back();
    levels_.pop_back();
    if (level.count != 0) {
      buffer_ += '\n';
      Indent();
    }
    buffer_ += level.object ? '}' : ']';
    // Only End and Value check the threshold, so the buffer is handed to the stream once it has
    // reached 1 MiB at one of those points.
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // The next element of the object that is open.
  void Key(std::string_view key) {
    Next();
    Quoted(key);
    buffer_ += ": ";
    // keyed_ makes the value's Next skip its separator, so the value follows ": " on the same
    // line.
    keyed_ = true;
  }
  void Text(std::string_view text) {
    Next();
    Quoted(text);
  }
  template <class Integer>
  void Number(Integer value) {
    Next();
    char digits[24];
    // 24 characters hold any 64-bit integer with its sign; to_chars returns the end of the digits
    // written, which bounds the append.
    buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  void Value(const Json& value) {
    Next();
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    // A dumped string holds no raw line break, so every one is the tree's own and takes the depth.
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
      buffer_.append(text, from, at + 1 - from);
      // The tree is dumped from column zero, so each line after a break gets the current depth.
      // With two open levels, a dumped object's "id" line gets six spaces and its closing brace
      // four, matching the streamed parts.
      Indent();
      from = at + 1;
    }
    buffer_.append(text, from);
    if (buffer_.size() >= kFlushSize) Flush();
  }
  void Member(std::string_view key, const Json& value) {
    Key(key);
    Value(value);
  }
  template <class Integer>
  void NumberMember(std::string_view key, Integer value) {
    Key(key);
    Number(value);
  }
  // A member whose value is an array of the numbers in `list`.
  template <class List>
  void NumbersMember(std::string_view key, const List& list) {
    Key(key);
    BeginArray();
    for (const auto n : list) Number(n);
    End();
  }
  void TextMember(std::string_view key, std::string_view text) {
    Key(key);
    Text(text);
  }
  // The line end after the last value; the text goes to the stream.
  void EndText() {
    buffer_ += '\n';
    Flush();
  }
  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  // The buffer is handed to the stream at 1 MiB.
  static constexpr size_t kFlushSize = size_t{1} << 20;

  // object picks the closing bracket; count is the number of elements written so far, which
  // decides whether a comma precedes the next element and whether End breaks the line.
  struct Level {
    bool object;
    size_t count;
  };

  void Open(char bracket) {
    // Next runs first so the bracket is placed as an element of the enclosing container, or after
    // a key; the new level starts with no elements.
    Next();
    buffer_ += bracket;
    levels_.push_back({bracket == '{', 0});
  }
  // Places the separator and the indentation of a new element, unless a key has just done so.
  void Next() {
    if (keyed_) {
      keyed_ = false;
      return;
    }
    // With no open level, as for the outermost object, nothing is placed, so the text starts at
    // column zero.
    if (levels_.empty()) return;
    // The post-increment makes the first element open with a bare line break and each later one
    // with a comma before it.
    buffer_.append(levels_.back().count++ == 0 ? "\n" : ",\n");
    Indent();
  }
  // Two spaces per open level, the same step as the dumps' indent of 2.
  void Indent() { buffer_.append(2 * levels_.size(), ' '); }
  // Printable ASCII other than the quotation mark and the backslash stands for itself; nlohmann
  // writes every other text.
  void Quoted(std::string_view text) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte > 0x7F || c == '"' || c == '\\') {
        // One byte that needs escaping sends the whole text through a compact dump; a quotation
        // mark, for example, comes out as a backslash and a quote.
        buffer_ += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
      }
    }
    buffer_ += '"';
    buffer_ += text;
    buffer_ += '"';
  }

  std::ostream& out_;
  std::string buffer_;
  std::vector<Level> levels_;
  bool keyed_ = false;
};

// A member, typedef, enum base or message as the JSON object of Field(), written value by value.
void StreamField(JsonStream& js, const FieldInfo& f) {
  // The type is written both as a number and as eight hex digits, so 26 also appears as
  // "0x0000001A".
  js.BeginObject();
  js.NumberMember("type", f.type);
  js.TextMember("type_hex", Hex(f.type));
  js.TextMember("type_name", f.type_name);
  js.TextMember("name", f.name);
  js.TextMember("note", f.note);
  js.NumbersMember("dims", f.dims);
  js.NumberMember("size", f.size);
  js.NumberMember("align", f.align);
  js.NumberMember("offset", f.offset);
  js.End();
}

void StreamStruct(JsonStream& js, const StructInfo& s) {
  js.BeginObject();
  js.TextMember("name", s.name);
  js.NumberMember("is_union", s.is_union);
  js.NumberMember("size", s.size);
  js.NumberMember("align", s.align);
  js.NumberMember("pointer_count", s.pointer_count);
  js.NumbersMember("var_arrays", s.var_arrays);
  js.Key("members");
  js.BeginArray();
  // Structs and unions share this layout; each member is a FieldInfo written by StreamField.
  for (const FieldInfo& m : s.members) StreamField(js, m);
  js.End();
  js.End();
}

void StreamEnum(JsonStream& js, const EnumInfo& e) {
  js.BeginObject();
  js.TextMember("name", e.name);
  js.NumberMember("size", e.size);
  js.NumberMember("align", e.align);
  js.Key("base");
  StreamField(js, e.base);
  js.Key("enumerators");
  js.BeginArray();
  // Each enumerator becomes a two-element array of its name and its value, in the container's
  // iteration order.
  for (const auto& [name, value] : e.enumerators) {
    js.BeginArray();
    js.Text(name);
    js.Number(value);
    js.End();
  }
  js.End();
  js.End();
}

// A map as an object whose members `element` writes.
template <class Map, class KeyText, class Element>
void StreamRecords(JsonStream& js, std::string_view key, const Map& map, KeyText key_text, Element element) {
  // key_text turns each map key into the member name, and element streams the value itself, so no
  // tree is built per record; members follow the map's iteration order.
  js.Key(key);
  js.BeginObject();
  for (const auto& [k, v] : map) {
    js.Key(key_text(k));
    element(js, v);
  }
  js.End();
}

// Unlike StreamRecords, element returns a Json tree for each value, which Value then dumps at the
// current depth.
template <class Map, class KeyText, class Element>
void StreamObject(JsonStream& js, std::string_view key, const Map& map, KeyText key_text, Element element) {
  js.Key(key);
  js.BeginObject();
  for (const auto& [k, v] : map) js.Member(key_text(k), element(v));
  js.End();
}

// These turn map keys into member names; numeric ids become decimal text because JSON object keys
// are strings.
std::string_view IdentText(const Ident& name) { return name.view(); }
std::string NumberText(uint32_t id) { return std::to_string(id); }
std::string_view PlainText(const std::string& name) { return name; }

void StreamTypes(JsonStream& js, const TypeDatabase& t) {
  // The names must follow the index order of description.at, since name i labels value i.
  static const char* const kNames[PlatformDescription::kCount] = {
      "char_size",     "short_size",     "int_size",          "long_size",         "long_long_size",
      "float_size",    "double_size",    "long_double_size",  "pointer_size",      "char_align",
      "short_align",   "int_align",      "long_align",        "long_long_align",   "float_align",
      "double_align",  "long_double_align", "pointer_align",  "max_align",         "enum_mode",
      "default_enum_type", "platform_extra"};
  js.BeginObject();
  Json description;
  // ordered_json keeps insertion order, so the keys come out in kNames order, followed by the
  // default enum type again as at least four hex digits.
  for (size_t i = 0; i < PlatformDescription::kCount; ++i) description[kNames[i]] = t.description.at(i);
  description["default_enum_type_hex"] = Hex(t.description.default_enum_type, 4);
  js.Member("description", description);
  js.Member("module_enum_name", t.module_enum_name);
  js.Member("sap_enum_name", t.sap_enum_name);
  js.Member("msg_enum_name", t.msg_enum_name);
  js.Member("platform", t.platform);
  // These large sections are streamed record by record; messages are keyed by their number in
  // decimal.
  StreamRecords(js, "structs", t.structs, IdentText, StreamStruct);
  StreamRecords(js, "unions", t.unions, IdentText, StreamStruct);
  StreamRecords(js, "enum_values", t.enum_values, IdentText, [](JsonStream& out, int32_t v) { out.Number(v); });
  StreamRecords(js, "enums", t.enums, IdentText, StreamEnum);
  StreamRecords(js, "typedefs", t.typedefs, IdentText, StreamField);
  StreamRecords(js, "messages", t.messages, NumberText, StreamField);
  js.End();
}

template <class Seq, class Element>
void StreamArray(JsonStream& js, std::string_view key, const Seq& seq, Element element) {
  // `element` converts each item to a Json tree, and Value dumps it as one array item at a time.
  js.Key(key);
  js.BeginArray();
  for (const auto& e : seq) js.Value(element(e));
  js.End();
}

Json ModuleJson(const ModuleInfo& mi) {
  return Json{{"id", mi.id},
              {"flag1", mi.flag1},
              {"name", mi.name},
              {"flag2", mi.flag2},
              {"class_bytes", Bytes(mi.class_bytes.data(), mi.class_bytes.size())}};
}

Json L1EntryJson(const L1ModuleEntry& e) {
  Json classes = Json::array();
  for (const L1ClassEntry& c : e.classes) classes.push_back(Json{{"index", c.index}, {"name", c.name}, {"enabled", c.enabled}});
  return Json{{"index", e.index}, {"name", e.name}, {"enabled", e.enabled}, {"classes", classes}};
}

Json L1PointGroupJson(const L1PointGroup& g) {
  Json points = Json::array();
  for (const L1Point& p : g.points) {
    Json values = Json::array();
    for (const L1PointValue& v : p.values)
      values.push_back(Json{{"name", v.name}, {"value", v.value}, {"min", v.min}, {"max", v.max}});
    points.push_back(Json{{"field", p.field},
                          {"description", p.description},
                          {"kind", p.kind},
                          {"default", p.default_value},
                          {"values", values}});
  }
  return Json{{"title", g.title},
              {"msg_name", g.msg_name},
              {"msg_id", g.msg_id},
              {"module_name", g.module_name},
              {"module_id", g.module_id},
              {"points", points}};
}

Json NvramJson(const NvramRecord& r) {
  Json fields = Json::object();
  // Each offset becomes a decimal text key, in r.fields' iteration order; its bit definitions form
  // an array, and each named value becomes a [number, text] pair.
  for (const auto& [offset, bits] : r.fields) {
    Json list = Json::array();
    for (const NvramBitDef& b : bits) {
      Json values = Json::array();
      for (const NvramNamedValue& v : b.values) values.push_back(Json::array({v.number, v.text}));
      list.push_back(Json{{"width", b.width},
                          {"position", b.position},
                          {"name", b.name},
                          {"description", b.description},
                          {"values", values}});
    }
    fields[std::to_string(offset)] = list;
  }
  return Json{{"lid_value", r.lid_value},         {"record_count", r.record_count},
              {"version", r.version},             {"multiple", r.multiple},
              {"has_structure", r.has_structure}, {"reserved", r.reserved},
              {"lid_name", r.lid_name},           {"type_name", r.type_name},
              {"fields", fields}};
}

void StreamModuleTable(JsonStream& js, const ModuleTable& m) {
  js.BeginObject();
  StreamObject(js, "modules", m.modules, NumberText, ModuleJson);
  StreamObject(js, "saps", m.saps, NumberText,
               [](const SapInfo& s) { return Json{{"id", s.id}, {"kind", s.kind}, {"name", s.name}}; });
  // The L1 entries and point groups are arrays in sequence order, while modules and saps are
  // objects keyed by decimal id, and nvram items are keyed by name.
  StreamArray(js, "l1_entries", m.l1_entries, L1EntryJson);
  StreamArray(js, "l1_points", m.l1_points, L1PointGroupJson);
  StreamObject(js, "nvram_items", m.nvram_items, PlainText, NvramJson);
  js.End();
}

Json L1ModuleJson(const L1Module& m) {
  Json messages = Json::array();
  for (const L1Message& msg : m.messages) {
    Json args = Json::array();
    for (const L1ArgSpec& a : msg.args) {
      args.push_back(Json{{"left_justify", a.left_justify},
                          {"width", a.width},
                          {"display_mode", a.display_mode},
                          {"type", a.type},
                          {"type_hex", Hex(a.type)}});
    }
    messages.push_back(Json{{"name", msg.name},
                            {"class_index", msg.class_index},
                            {"display_text", msg.display_text},
                            {"level", msg.level},
                            {"argument_bytes", msg.argument_bytes},
                            {"args", args}});
  }
  Json categories = Json::array();
  for (const L1StringCategory& c : m.string_categories) categories.push_back(Json{{"name", c.name}, {"count", c.count}});
  return Json{{"name", m.name},
              {"task_buffer", m.task_buffer},
              {"filter", Bytes(m.filter.data(), m.filter.size())},
              {"messages", messages},
              {"strings", m.strings},
              {"classes", m.classes},
              {"string_categories", categories}};
}

Json PsTraceJson(const PsTrace& t) {
  Json args = Json::array();
  for (const PsArgSpec& a : t.args) {
    args.push_back(Json{{"left_justify", a.left_justify},
                        {"plus", a.plus},
                        {"alternate", a.alternate},
                        {"zero_pad", a.zero_pad},
                        {"width", a.width},
                        {"type", a.type},
                        {"type_hex", Hex(a.type)},
                        {"enum_type", a.enum_type}});
  }
  return Json{{"id", t.id},
              {"module_id", t.module_id},
              {"name", t.name},
              {"display_text", t.display_text},
              {"argument_bytes", t.argument_bytes},
              {"args", args}};
}

void StreamGlobalVar(JsonStream& js, const GvRecord& g) {
  js.BeginObject();
  js.NumberMember("table_index", g.table_index);
  js.NumberMember("flag", g.flag);
  js.NumberMember("offset", g.offset);
  js.NumberMember("size", g.size);
  js.NumberMember("module_id", g.module_id);
  js.NumbersMember("path", g.path);
  // The variable's field is a nested object written by StreamField after its key.
  js.Key("field");
  StreamField(js, g.field);
  js.End();
}

}  // namespace

void WriteDatabaseJson(std::ostream& out, const Database& db) {
  JsonStream js(out);
  // The top-level keys come out in this fixed order, each section written under its key as a
  // member of one outer object.
  js.BeginObject();
  js.Key("target_types");
  StreamTypes(js, db.target_types);
  js.Key("pc_types");
  StreamTypes(js, db.pc_types);
  StreamArray(js, "trace_classes", db.trace_classes, [](const std::string& c) { return Json(c); });
  js.Key("module_table");
  StreamModuleTable(js, db.module_table);
  StreamArray(js, "l1_modules", db.l1_modules, L1ModuleJson);
  StreamObject(js, "ps_traces", db.ps_traces, NumberText, PsTraceJson);
  StreamRecords(js, "global_vars", db.global_vars, PlainText, StreamGlobalVar);
  // Only the mapped values of union_tags and union_tag_fields are written, as array items; their
  // keys are left out.
  StreamArray(js, "union_tags", db.union_tags, [](const auto& entry) {
    const UnionTagDecl& d = entry.second;
    return Json{{"struct", d.struct_name}, {"union_field", d.union_field}, {"tag_field", d.tag_field}};
  });
  StreamArray(js, "union_tag_fields", db.union_tag_fields, [](const auto& entry) {
    const UnionTagCase& c = entry.second;
    return Json{{"struct", c.struct_name}, {"tag_field", c.tag_field}, {"tag_value", c.tag_value},
                {"member", c.member}};
  });
  js.End();
  // EndText adds the final line break and flushes; the destructor's later Flush then writes
  // nothing more.
  js.EndText();
}

nlohmann::ordered_json DatabaseToJson(const Database& db) {
  // The tree is rebuilt by parsing the streamed text, so it holds exactly what WriteDatabaseJson
  // writes, with key order kept by ordered_json.
  std::ostringstream text;
  WriteDatabaseJson(text, db);
  return Json::parse(text.str());
}

}  // namespace brix
