// The actions of the layer-1 validation grammar: the names checked against the target type database.
#include "l1v_validation.h"

#include "text_rules.h"

namespace brix::l1 {
namespace {

// Searches by name in list order, so the first enumerator with that name wins; a null enum (no id
// enum found at Reset) gives nullptr, and the caller then reports the name as unknown.
const std::pair<Ident, int32_t>* FindEnumerator(const EnumInfo* e, const std::string& name) {
  if (!e) return nullptr;
  for (const auto& enumerator : e->enumerators) {
    if (enumerator.first == name) return &enumerator;
  }
  return nullptr;
}

}  // namespace

const EnumInfo* FindIdEnum(const TypeDatabase& types, const std::string& name) {
  // Follows typedefs for at most kMaxTypeDepth steps. In the tests, module_type reaches its target
  // module_enum on the second step. A typedef that names itself ends the search at once, and a
  // longer loop runs into the depth limit and gives nullptr.
  std::string_view current = name;
  for (int depth = 0; depth < kMaxTypeDepth; ++depth) {
    if (const EnumInfo* e = types.FindEnum(current)) return e;
    const FieldInfo* alias = types.FindTypedef(current);
    if (!alias || alias->type_name == current) return nullptr;
    current = alias->type_name;
  }
  return nullptr;
}

void ValidationContext::Reset(Database& db, ValidationPosition& position, ErrorSink sink) {
  db_ = &db;
  // Both id enums are looked up once per file. Either may be null, and then every Module or
  // Message call reports its name.
  module_enum_ = FindIdEnum(db.target_types, db.target_types.ModuleEnumName());
  message_enum_ = FindIdEnum(db.target_types, db.target_types.MsgEnumName());
  position_ = &position;
  sink_ = std::move(sink);
  validations_ = 0;
  structure_ = nullptr;
  group_ = L1PointGroup{};
  point_ = L1Point{};
  // Clearing texts_ drops the strings whose pointers Keep handed out, so those pointers must not
  // outlive the file.
  texts_.clear();
}

void ValidationContext::Report(const std::string& message) {
  const int physical = position_->text.line;
  const int line = position_->marker_line == 1 ? physical : physical - position_->marker_line;
  sink_("\"" + position_->file_name + "\", line " + std::to_string(line) + ": brix error: column " +
        std::to_string(position_->text.column) + ": Incorrect format, " + message);
}

void ValidationContext::LineMarker(const char* text, size_t length) {
  // The marker line is recorded even when no name can be read from the marker, so the line count
  // restarts while the shown file name stays as it was.
  position_->marker_line = position_->text.line;
  if (auto marker = ReadLineMarker(std::string_view(text, length))) position_->file_name = marker->name;
}

void ValidationContext::Module(const std::string& name) {
  const auto* enumerator = FindEnumerator(module_enum_, name);
  // An unknown module is reported, but parsing goes on and stores the name with id 0.
  if (!enumerator) Report("Incorrect Module ID.");
  group_.module_name = name;
  group_.module_id = enumerator ? static_cast<uint32_t>(enumerator->second) : 0;
}

void ValidationContext::Message(const std::string& name) {
  const auto* enumerator = FindEnumerator(message_enum_, name);
  // Cleared first, so an unknown message or a missing carrier leaves no structure, and that turns
  // off the member checks in ParameterHead.
  structure_ = nullptr;
  if (!enumerator) {
    Report("Incorrect message ID.");
    return;
  }
  group_.msg_name = name;
  group_.msg_id = static_cast<uint32_t>(enumerator->second);
  const TypeDatabase& types = db_->target_types;
  // The carrier's type is looked up as a typedef whose target names the structure. A missing
  // typedef or struct leaves structure_ null without a report.
  auto carrier = types.messages.find(group_.msg_id);
  if (carrier == types.messages.end()) {
    Report("There is not corresponding structure defined for this validation.");
    return;
  }
  if (const FieldInfo* alias = types.FindTypedef(carrier->second.type_name)) {
    structure_ = types.FindStruct(alias->type_name);
  }
}

const FieldInfo* ValidationContext::FindMember(const std::string& name) const {
  if (!structure_) return nullptr;
  for (const FieldInfo& member : structure_->members) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

void ValidationContext::ParameterHead(const std::string& member, const std::string& description) {
  // Member names are checked only when the carrying structure is known; the name is stored either
  // way.
  if (structure_ && !FindMember(member)) Report("Invalid field name");
  point_.field = member;
  point_.description = description;
  point_.values.clear();
  // A parameter without a value list names no values.
  point_.kind = 0;
}

void ValidationContext::Pair(const std::string& name, uint32_t value, bool is_default) {
  // The default is the position of the marked pair in the list, not its value: in "A 1 @B 2 C -1"
  // the default is 1.
  if (is_default) point_.default_value = static_cast<uint32_t>(point_.values.size());
  L1PointValue v;
  v.name = name;
  v.value = value;
  point_.values.push_back(std::move(v));
}

void ValidationContext::DefaultName(const std::string& name) {
  const TypeDatabase& types = db_->target_types;
  const EnumInfo* e = nullptr;
  // Resolves the member's type through at most one typedef to an enum. The default becomes the
  // enumerator's position: with BAND_900=4, BAND_1800=9, BAND_1900=2, the name BAND_1800 gives 1.
  if (const FieldInfo* member = FindMember(point_.field)) {
    std::string_view type_name = member->type_name;
    if (const FieldInfo* alias = types.FindTypedef(type_name)) type_name = alias->type_name;
    e = types.FindEnum(type_name);
  }
  if (e) {
    for (size_t i = 0; i < e->enumerators.size(); ++i) {
      if (e->enumerators[i].first == name) {
        point_.default_value = static_cast<uint32_t>(i);
        return;
      }
    }
  }
  // Reached when the member is unknown, its type is not an enum, or the name is not among its
  // enumerators.
  Report("Invalid enum field name or enum ID");
}

void ValidationContext::Range(uint32_t first, uint32_t second) {
  // The first range sets the default to its first bound as written, but only while the default is
  // still 0: "10 ~ 2" gives 10, while "@ 5 0 ~ 0x1F" keeps 5.
  if (point_.values.empty() && point_.default_value == 0) point_.default_value = first;
  L1PointValue v;
  // The bounds are ordered as unsigned values, so a bound of -2 arrives as 0xFFFFFFFE and sorts
  // above 0.
  v.min = first < second ? first : second;
  v.max = first < second ? second : first;
  point_.values.push_back(std::move(v));
}

void ValidationContext::ParameterEnd() {
  group_.points.push_back(point_);
  // ParameterHead does not clear the default, so it is reset here for the next parameter.
  point_.default_value = 0;
}

void ValidationContext::ValidationEnd() {
  // A group is stored only when its validation ends. Resetting the group and structure_ keeps one
  // validation's message and members out of the next.
  db_->module_table.l1_points.push_back(group_);
  ++validations_;
  group_ = L1PointGroup();
  structure_ = nullptr;
}

}  // namespace brix::l1
