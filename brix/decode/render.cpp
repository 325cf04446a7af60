// Text and JSON forms of decoded messages and traces.
#include "render.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

namespace brix::decode {
namespace {

using Json = nlohmann::ordered_json;

// Indexed by a trace message's level; LevelOf only reads it for levels 0 to 3 and prints "?" for
// any higher level.
const char* const kLevels[] = {"INFO", "WARN", "ERROR", "TIME"};

// The format must take an int width before the 64-bit value, as "%0*" does, because digits is
// passed first. For example, pointer_size 4 gives width 8, so 0x1A becomes "0x0000001A".
std::string Printf(const char* format, uint64_t v, int digits = 0) {
  char text[48];
  std::snprintf(text, sizeof text, format, digits, v);
  return text;
}

// A value that carries items, such as a pointer whose target was read, is not a scalar even when
// its kind is kPointer.
bool IsScalar(const Value& v) {
  return v.kind != Value::Kind::kList && v.kind != Value::Kind::kObject && !v.has_items;
}

// List and object kinds yield empty text. An unnamed enum falls back to its number. "%.17g" prints
// enough digits for a double to read back exactly.
std::string ScalarText(const Value& v, uint32_t pointer_size) {
  char text[64];
  switch (v.kind) {
    case Value::Kind::kSigned: std::snprintf(text, sizeof text, "%" PRId64, v.s); return text;
    case Value::Kind::kUnsigned: std::snprintf(text, sizeof text, "%" PRIu64, v.u); return text;
    case Value::Kind::kFloat: std::snprintf(text, sizeof text, "%.17g", v.f); return text;
    case Value::Kind::kEnum:
      if (!v.name.empty()) return v.name;
      std::snprintf(text, sizeof text, "%" PRId64, v.s);
      return text;
    case Value::Kind::kPointer: return Printf("0x%0*" PRIX64, v.u, static_cast<int>(2 * pointer_size));
    default: return "";
  }
}

// "[1, 2, 3]" for a list of scalars; nothing when an element is no scalar.
bool InlineList(const std::vector<Value>& items, uint32_t pointer_size, std::string& out) {
  // Every element is checked before anything is written, so a failed call leaves out untouched and
  // the caller can fall back to one line per element.
  for (const Value& i : items) {
    if (!IsScalar(i)) return false;
  }
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += ScalarText(items[i], pointer_size);
  }
  out += ']';
  return true;
}

// Writes one value recursively, two spaces per indent level. The note goes only on this value's
// head line; children get an empty note, so only top-level fields are annotated.
void ValueLines(const std::string& label, const Value& v, int indent, uint32_t pointer_size, const std::string& note,
                std::string& out) {
  const std::string pad(static_cast<size_t>(2 * indent), ' ');
  if (IsScalar(v)) {
    out += pad + label + " = " + ScalarText(v, pointer_size) + note + "\n";
    return;
  }
  // An empty object prints as "{}" instead of a bare head line with no children beneath it.
  if (v.kind == Value::Kind::kObject && v.members.empty()) {
    out += pad + label + " = {}" + note + "\n";
    return;
  }
  std::string head = pad + label + " = ";
  // A pointer with items shows its address and then its target, for example "p = 0x0000001A -> [1,
  // 2]".
  if (v.has_items) head += ScalarText(v, pointer_size) + " -> ";
  std::string inline_text;
  if ((v.kind == Value::Kind::kList || v.has_items) && InlineList(v.items, pointer_size, inline_text)) {
    out += head + inline_text + note + "\n";
    return;
  }
  // The fallback head line has no " =" for a plain list (just "arr"), while a pointer with items
  // keeps "= address ->". The children follow on the lines below.
  out += pad + label + (v.has_items ? " = " + ScalarText(v, pointer_size) + " ->" : "") + note + "\n";
  // Object members recurse under their names; list elements and pointer targets recurse under
  // "[0]", "[1]" and so on.
  if (v.kind == Value::Kind::kObject) {
    for (const NamedValue& m : v.members) ValueLines(m.name, m.value, indent + 1, pointer_size, "", out);
  } else {
    for (size_t i = 0; i < v.items.size(); ++i) {
      ValueLines("[" + std::to_string(i) + "]", v.items[i], indent + 1, pointer_size, "", out);
    }
  }
}

// A pointer without items becomes its bare number. A pointer with items falls into the list case,
// so the JSON keeps only the targets and drops the address.
Json ValueJson(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kSigned: return v.s;
    case Value::Kind::kUnsigned: return v.u;
    case Value::Kind::kFloat: return v.f;
    case Value::Kind::kEnum: return v.name.empty() ? Json(v.s) : Json(v.name);
    case Value::Kind::kPointer:
      if (!v.has_items) return v.u;
      [[fallthrough]];
    case Value::Kind::kList: {
      Json list = Json::array();
      for (const Value& i : v.items) list.push_back(ValueJson(i));
      return list;
    }
    case Value::Kind::kObject: {
      Json object = Json::object();
      for (const NamedValue& m : v.members) object[m.name] = ValueJson(m.value);
      return object;
    }
  }
  // Reached only when kind matches none of the cases above.
  return nullptr;
}

void Line(const Json& j, std::string& out) {
  // Compact one-line output with non-ASCII characters kept as they are; invalid UTF-8 is replaced
  // instead of making dump throw.
  out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
  out += '\n';
}

// Shows a display text on one line: line feeds as "\n".
void OneLine(const std::string& text, std::string& out) {
  // Only line feeds and carriage returns are escaped; other control characters pass through
  // unchanged.
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
}

}  // namespace

// The header reads "name (id): carrier, N bytes", with "message" standing in for an empty name.
// Validation titles come next, then one line or more per field.
void MessageText(const DecodedMessage& m, uint32_t pointer_size, std::string& out) {
  out += (m.name.empty() ? std::string("message") : m.name) + " (" + std::to_string(m.id) + "): " + m.carrier + ", " +
         std::to_string(m.carrier_size) + " bytes\n";
  std::map<std::string, std::string> notes;
  for (const L1PointGroup* g : m.validations) {
    out += "  validation \"" + g->title + "\"\n";
    // emplace never overwrites, so when several groups name the same field, the description from
    // the first group wins.
    for (const L1Point& p : g->points) notes.emplace(p.field, "  (" + p.description + ")");
  }
  for (const NamedValue& f : m.fields.members) {
    const auto note = notes.find(f.name);
    // Notes are looked up only for top-level members; nested fields never get one.
    ValueLines(f.name, f.value, 1, pointer_size, note == notes.end() ? std::string() : note->second, out);
  }
}

// Unlike the text form, this omits carrier_size, and the "validations" key appears only when there
// is at least one group.
void MessageJson(const DecodedMessage& m, std::string& out) {
  Json j = Json::object();
  j["id"] = m.id;
  j["name"] = m.name;
  j["carrier"] = m.carrier;
  j["fields"] = ValueJson(m.fields);
  if (!m.validations.empty()) {
    Json list = Json::array();
    for (const L1PointGroup* g : m.validations) {
      Json parameters = Json::object();
      // Assignment by key, so within one group a later point with the same field replaces the
      // earlier description.
      for (const L1Point& p : g->points) parameters[p.field] = p.description;
      list.push_back({{"title", g->title}, {"parameters", parameters}});
    }
    j["validations"] = list;
  }
  Line(j, out);
}

void PsTraceText(const DecodedPsTrace& t, std::string& out) {
  // When the module is empty, both it and its comma are left out.
  out += t.trace->name + " (" + std::to_string(t.trace->id) + (t.module.empty() ? "" : ", " + t.module) + "): ";
  OneLine(t.text, out);
  out += '\n';
}

void PsTraceJson(const DecodedPsTrace& t, std::string& out) {
  Json j = {{"id", t.trace->id}, {"name", t.trace->name}, {"module", t.module}, {"text", t.text}, {"args", t.args}};
  Line(j, out);
}

namespace {
// A negative or out-of-range class index gives "?". The static string keeps the returned reference
// valid after the call.
const std::string& ClassOf(const DecodedL1Trace& t) {
  static const std::string none = "?";
  const int32_t c = t.message->class_index;
  return c >= 0 && static_cast<size_t>(c) < t.module->classes.size() ? t.module->classes[static_cast<size_t>(c)] : none;
}
const char* LevelOf(const DecodedL1Trace& t) { return t.message->level < 4 ? kLevels[t.message->level] : "?"; }
}  // namespace

// The line reads "module message class level: text", followed by one bracketed list of field names
// for each validation group.
void L1TraceText(const DecodedL1Trace& t, std::string& out) {
  out += t.module->name;
  out += ' ';
  out += t.message->name;
  out += ' ';
  out += ClassOf(t);
  out += ' ';
  out += LevelOf(t);
  out += ": ";
  OneLine(t.text, out);
  for (const L1PointGroup* g : t.validations) {
    out += "  [validation \"" + g->title + "\":";
    for (const L1Point& p : g->points) out += " " + p.field;
    out += "]";
  }
  out += '\n';
}

void L1TraceJson(const DecodedL1Trace& t, std::string& out) {
  Json args = Json::array();
  // The loop runs over numbers, so arg_is_text and texts must have at least as many entries; each
  // position is either a text or a number.
  for (size_t i = 0; i < t.numbers.size(); ++i) {
    if (t.arg_is_text[i]) args.push_back(t.texts[i]);
    else args.push_back(t.numbers[i]);
  }
  // ordered_json keeps the keys in the order written here.
  Json j = {{"offset", t.offset},     {"module", t.module->name}, {"message", t.message->name},
            {"class", ClassOf(t)},    {"level", LevelOf(t)},      {"text", t.text},
            {"args", args}};
  if (!t.validations.empty()) {
    Json list = Json::array();
    // Here each group lists only field names, whereas MessageJson maps each field to its
    // description.
    for (const L1PointGroup* g : t.validations) {
      Json names = Json::array();
      for (const L1Point& p : g->points) names.push_back(p.field);
      list.push_back({{"title", g->title}, {"parameters", names}});
    }
    j["validations"] = list;
  }
  Line(j, out);
}

}  // namespace brix::decode
