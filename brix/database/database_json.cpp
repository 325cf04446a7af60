// The database as JSON.
#include "database_json.h"

#include <cstdio>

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

Json Types(const TypeDatabase& t) {
  static const char* const kNames[PlatformDescription::kCount] = {
      "char_size",     "short_size",     "int_size",          "long_size",         "long_long_size",
      "float_size",    "double_size",    "long_double_size",  "pointer_size",      "char_align",
      "short_align",   "int_align",      "long_align",        "long_long_align",   "float_align",
      "double_align",  "long_double_align", "pointer_align",  "max_align",         "enum_mode",
      "default_enum_type", "platform_extra"};
  Json j;
  Json description;
  for (size_t i = 0; i < PlatformDescription::kCount; ++i) description[kNames[i]] = t.description.at(i);
  description["default_enum_type_hex"] = Hex(t.description.default_enum_type, 4);
  j["description"] = description;
  j["module_enum_name"] = t.module_enum_name;
  j["sap_enum_name"] = t.sap_enum_name;
  j["msg_enum_name"] = t.msg_enum_name;
  j["platform"] = t.platform;
  Json structs = Json::object();
  for (const auto& [name, s] : t.structs) structs[name.str()] = Struct(s);
  j["structs"] = structs;
  Json unions = Json::object();
  for (const auto& [name, s] : t.unions) unions[name.str()] = Struct(s);
  j["unions"] = unions;
  Json values = Json::object();
  for (const auto& [name, v] : t.enum_values) values[name.str()] = v;
  j["enum_values"] = values;
  Json enums = Json::object();
  for (const auto& [name, e] : t.enums) {
    Json je;
    je["name"] = e.name.str();
    je["size"] = e.size;
    je["align"] = e.align;
    je["base"] = Field(e.base);
    Json list = Json::array();
    for (const auto& [en, v] : e.enumerators) list.push_back(Json::array({en.str(), v}));
    je["enumerators"] = list;
    enums[name.str()] = je;
  }
  j["enums"] = enums;
  Json typedefs = Json::object();
  for (const auto& [name, f] : t.typedefs) typedefs[name.str()] = Field(f);
  j["typedefs"] = typedefs;
  Json messages = Json::object();
  for (const auto& [id, f] : t.messages) messages[std::to_string(id)] = Field(f);
  j["messages"] = messages;
  return j;
}

Json ModuleTableJson(const ModuleTable& m) {
  Json j;
  Json modules = Json::object();
  for (const auto& [id, mi] : m.modules) {
    modules[std::to_string(id)] = Json{{"id", mi.id},
                                       {"flag1", mi.flag1},
                                       {"name", mi.name},
                                       {"flag2", mi.flag2},
                                       {"class_bytes", Bytes(mi.class_bytes.data(), mi.class_bytes.size())}};
  }
  j["modules"] = modules;
  Json saps = Json::object();
  for (const auto& [id, s] : m.saps) saps[std::to_string(id)] = Json{{"id", s.id}, {"kind", s.kind}, {"name", s.name}};
  j["saps"] = saps;
  Json entries = Json::array();
  for (const L1ModuleEntry& e : m.l1_entries) {
    Json classes = Json::array();
    for (const L1ClassEntry& c : e.classes) classes.push_back(Json{{"index", c.index}, {"name", c.name}, {"enabled", c.enabled}});
    entries.push_back(Json{{"index", e.index}, {"name", e.name}, {"enabled", e.enabled}, {"classes", classes}});
  }
  j["l1_entries"] = entries;
  Json groups = Json::array();
  for (const L1PointGroup& g : m.l1_points) {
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
    groups.push_back(Json{{"title", g.title},
                          {"msg_name", g.msg_name},
                          {"msg_id", g.msg_id},
                          {"module_name", g.module_name},
                          {"module_id", g.module_id},
                          {"points", points}});
  }
  j["l1_points"] = groups;
  Json nvram = Json::object();
  for (const auto& [name, r] : m.nvram_items) {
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
    nvram[name] = Json{{"lid_value", r.lid_value},         {"record_count", r.record_count},
                       {"version", r.version},             {"multiple", r.multiple},
                       {"has_structure", r.has_structure}, {"reserved", r.reserved},
                       {"lid_name", r.lid_name},           {"type_name", r.type_name},
                       {"fields", fields}};
  }
  j["nvram_items"] = nvram;
  return j;
}

}  // namespace

nlohmann::ordered_json DatabaseToJson(const Database& db) {
  Json j;
  j["target_types"] = Types(db.target_types);
  j["pc_types"] = Types(db.pc_types);
  j["trace_classes"] = db.trace_classes;
  j["module_table"] = ModuleTableJson(db.module_table);
  Json l1 = Json::array();
  for (const L1Module& m : db.l1_modules) {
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
    l1.push_back(Json{{"name", m.name},
                      {"task_buffer", m.task_buffer},
                      {"filter", Bytes(m.filter.data(), m.filter.size())},
                      {"messages", messages},
                      {"strings", m.strings},
                      {"classes", m.classes},
                      {"string_categories", categories}});
  }
  j["l1_modules"] = l1;
  Json ps = Json::object();
  for (const auto& [id, t] : db.ps_traces) {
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
    ps[std::to_string(id)] = Json{{"id", t.id},
                                  {"module_id", t.module_id},
                                  {"name", t.name},
                                  {"display_text", t.display_text},
                                  {"argument_bytes", t.argument_bytes},
                                  {"args", args}};
  }
  j["ps_traces"] = ps;
  Json gv = Json::object();
  for (const auto& [name, g] : db.global_vars) {
    gv[name] = Json{{"table_index", g.table_index}, {"flag", g.flag},      {"offset", g.offset},
                    {"size", g.size},               {"module_id", g.module_id}, {"path", g.path},
                    {"field", Field(g.field)}};
  }
  j["global_vars"] = gv;
  Json tags = Json::array();
  for (const auto& [key, d] : db.union_tags)
    tags.push_back(Json{{"struct", d.struct_name}, {"union_field", d.union_field}, {"tag_field", d.tag_field}});
  j["union_tags"] = tags;
  Json cases = Json::array();
  for (const auto& [key, c] : db.union_tag_fields) {
    cases.push_back(Json{{"struct", c.struct_name}, {"tag_field", c.tag_field}, {"tag_value", c.tag_value},
                         {"member", c.member}});
  }
  j["union_tag_fields"] = cases;
  return j;
}

}  // namespace brix
