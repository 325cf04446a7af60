// The database as JSON.
#include "database_json.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace brix {
namespace {

using Json = nlohmann::ordered_json;

std::string Hex(uint32_t v, int digits = 8) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, v);
  return buffer;
}

Json Bytes(const uint8_t* p, size_t n) {
  Json a = Json::array();
  for (size_t i = 0; i < n; ++i) a.push_back(p[i]);
  return a;
}

Json Field(const FieldInfo& f) {
  Json j;
  j["type"] = f.type;
  j["type_hex"] = Hex(f.type);
  j["type_name"] = f.type_name.str();
  j["name"] = f.name.str();
  j["note"] = f.note.str();
  j["dims"] = std::vector<uint32_t>(f.dims.begin(), f.dims.end());
  j["size"] = f.size;
  j["align"] = f.align;
  j["offset"] = f.offset;
  return j;
}

Json Struct(const StructInfo& s) {
  Json j;
  j["name"] = s.name.str();
  j["is_union"] = s.is_union;
  j["size"] = s.size;
  j["align"] = s.align;
  j["pointer_count"] = s.pointer_count;
  j["var_arrays"] = s.var_arrays;
  Json members = Json::array();
  for (const FieldInfo& m : s.members) members.push_back(Field(m));
  j["members"] = members;
  return j;
}

// Writes JSON as nlohmann's dump with an indent of 2 does, but one value at a time: the containers
// that grow with the database are opened and closed here, and each of their elements is a small tree
// dumped on its own (nlohmann keeps the escaping and the number forms).
class JsonStream {
 public:
  explicit JsonStream(std::ostream& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void BeginArray() { Open('['); }
  void End() {
    const Level level = levels_.back();
    levels_.pop_back();
    if (level.count != 0) {
      out_ << '\n';
      Indent();
    }
    out_ << (level.object ? '}' : ']');
  }
  // The next element of the object that is open.
  void Key(const std::string& key) {
    Next();
    out_ << Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) << ": ";
    keyed_ = true;
  }
  void Value(const Json& value) {
    Next();
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    // A dumped string holds no raw line break, so every one is the tree's own and takes the depth.
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
      out_.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
      Indent();
      from = at + 1;
    }
    out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
  }
  void Member(const std::string& key, const Json& value) {
    Key(key);
    Value(value);
  }

 private:
  struct Level {
    bool object;
    size_t count;
  };

  void Open(char bracket) {
    Next();
    out_ << bracket;
    levels_.push_back({bracket == '{', 0});
  }
  // Places the separator and the indentation of a new element, unless a key has just done so.
  void Next() {
    if (keyed_) {
      keyed_ = false;
      return;
    }
    if (levels_.empty()) return;
    out_ << (levels_.back().count++ == 0 ? "\n" : ",\n");
    Indent();
  }
  void Indent() {
    for (size_t i = 0; i < levels_.size(); ++i) out_ << "  ";
  }

  std::ostream& out_;
  std::vector<Level> levels_;
  bool keyed_ = false;
};

template <class Map, class KeyText, class Element>
void StreamObject(JsonStream& js, const std::string& key, const Map& map, KeyText key_text, Element element) {
  js.Key(key);
  js.BeginObject();
  for (const auto& [k, v] : map) js.Member(key_text(k), element(v));
  js.End();
}

std::string IdentText(const Ident& name) { return name.str(); }
std::string NumberText(uint32_t id) { return std::to_string(id); }
std::string PlainText(const std::string& name) { return name; }

void StreamTypes(JsonStream& js, const TypeDatabase& t) {
  static const char* const kNames[PlatformDescription::kCount] = {
      "char_size",     "short_size",     "int_size",          "long_size",         "long_long_size",
      "float_size",    "double_size",    "long_double_size",  "pointer_size",      "char_align",
      "short_align",   "int_align",      "long_align",        "long_long_align",   "float_align",
      "double_align",  "long_double_align", "pointer_align",  "max_align",         "enum_mode",
      "default_enum_type", "platform_extra"};
  js.BeginObject();
  Json description;
  for (size_t i = 0; i < PlatformDescription::kCount; ++i) description[kNames[i]] = t.description.at(i);
  description["default_enum_type_hex"] = Hex(t.description.default_enum_type, 4);
  js.Member("description", description);
  js.Member("module_enum_name", t.module_enum_name);
  js.Member("sap_enum_name", t.sap_enum_name);
  js.Member("msg_enum_name", t.msg_enum_name);
  js.Member("platform", t.platform);
  StreamObject(js, "structs", t.structs, IdentText, Struct);
  StreamObject(js, "unions", t.unions, IdentText, Struct);
  StreamObject(js, "enum_values", t.enum_values, IdentText, [](int32_t v) { return Json(v); });
  StreamObject(js, "enums", t.enums, IdentText, [](const EnumInfo& e) {
    Json je;
    je["name"] = e.name.str();
    je["size"] = e.size;
    je["align"] = e.align;
    je["base"] = Field(e.base);
    Json list = Json::array();
    for (const auto& [en, v] : e.enumerators) list.push_back(Json::array({en.str(), v}));
    je["enumerators"] = list;
    return je;
  });
  StreamObject(js, "typedefs", t.typedefs, IdentText, Field);
  StreamObject(js, "messages", t.messages, NumberText, Field);
  js.End();
}

template <class Seq, class Element>
void StreamArray(JsonStream& js, const std::string& key, const Seq& seq, Element element) {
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

Json GlobalVarJson(const GvRecord& g) {
  return Json{{"table_index", g.table_index}, {"flag", g.flag},           {"offset", g.offset},
              {"size", g.size},               {"module_id", g.module_id}, {"path", g.path},
              {"field", Field(g.field)}};
}

}  // namespace

void WriteDatabaseJson(std::ostream& out, const Database& db) {
  JsonStream js(out);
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
  StreamObject(js, "global_vars", db.global_vars, PlainText, GlobalVarJson);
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
  out << '\n';
}

nlohmann::ordered_json DatabaseToJson(const Database& db) {
  std::ostringstream text;
  WriteDatabaseJson(text, db);
  return Json::parse(text.str());
}

}  // namespace brix
