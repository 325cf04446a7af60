// Union-tag declarations checked against the target types and stored in the database.
#include "union_tag_context.h"

#include "text_rules.h"

namespace brix {
namespace {

// Linear search by exact name over the record's members; returns the first member with that name,
// or nullptr when there is none.
const FieldInfo* FindMember(const StructInfo& record, const std::string& name) {
  for (const FieldInfo& m : record.members) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

}  // namespace

// One context can read several files: the database and sink are rebound, and the kept strings and
// pending cases are emptied. The line count restarts at 1 because the scanner only ever increments
// it through NewLine.
void UnionTagContext::Reset(Database* db, ErrorSink sink) {
  db_ = db;
  sink_ = std::move(sink);
  kept_.clear();
  line_ = 1;
  cases_.clear();
}

// An optional sign is read, then a "0x"/"0X" prefix, then the digits through ParseDigits. A
// negative value wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
uint32_t UnionTagContext::ParseNumber(const char* text, size_t length) {
  size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // The length - i > 2 test only takes the prefix when at least one character follows it; a bare
  // "0x" is handed to ParseDigits in base 10.
  if (length - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t value = static_cast<uint32_t>(ParseDigits(text + i, length - i, base));
  return negative ? 0u - value : value;
}

// The line is wherever the scanner stands when the message is made. For the checks in
// EndDeclaration, that is the end of the declaration.
void UnionTagContext::Report(const std::string& message) {
  sink_(std::to_string(line_) + ": " + message);
}

// An unknown enumerator is reported and only its case is dropped. The declaration's other cases
// are still checked and stored.
void UnionTagContext::AddEnumCase(const std::string& enumerator, const std::string& member) {
  if (auto value = db_->target_types.FindEnumValue(enumerator)) {
    cases_.emplace_back(static_cast<uint32_t>(*value), member);
  } else {
    Report("Invalid enum name: " + enumerator);
  }
}

void UnionTagContext::AddCase(uint32_t value, const std::string& member) { cases_.emplace_back(value, member); }

void UnionTagContext::EndDeclaration(const std::string& structure, const std::string& tag_field,
                                     const std::string& union_field) {
  // Moving the cases out and clearing leaves cases_ empty for the next declaration on every path,
  // including the early returns below.
  auto cases = std::move(cases_);
  cases_.clear();
  // A declaration without cases stores nothing, not even its tag entry.
  if (cases.empty()) return;
  const TypeDatabase& types = db_->target_types;
  const StructInfo* record = types.ResolveStruct(structure);
  if (!record) {
    Report("Invalid structure name: " + structure);
    return;
  }
  // The tag field only has to exist; its type is not checked.
  if (!FindMember(*record, tag_field)) {
    Report("Invalid tag_field name: " + tag_field);
    return;
  }
  // A union field that is missing, or no union without pointer or dimensions, is refused as a
  // compiler refuses a member access on it.
  const FieldInfo* field = FindMember(*record, union_field);
  const StructInfo* union_type = nullptr;
  // Only a direct union member, or one whose typedef resolves to a union, is accepted. A pointer,
  // an array or an int member such as "plain" is refused.
  if (field && !typecode::IsPointer(field->type) && !typecode::IsArray(field->type)) {
    uint32_t kind = typecode::Kind(field->type);
    if (kind == typecode::kUnion || kind == typecode::kTypedef) union_type = types.ResolveUnion(field->type_name);
  }
  if (!union_type) {
    Report("Invalid union_field name: " + union_field);
    return;
  }
  // Entries are keyed by the record's own name, so "msg_t" and "msg_s" both store under "msg_s".
  const std::string name = record->name.str();
  // The tag entry is added before the cases are checked, so it is stored even when every case
  // names an unknown member.
  db_->AddUnionTag(UnionTagDecl{name, union_field, tag_field});
  for (const auto& [value, member] : cases) {
    // Each bad member is reported and skipped, and the remaining cases are still stored.
    if (!FindMember(*union_type, member)) {
      Report("Invalid field name: " + member + " in union: " + union_field);
      continue;
    }
    db_->AddUnionTagCase(UnionTagCase{name, tag_field, value, member});
  }
}

}  // namespace brix
