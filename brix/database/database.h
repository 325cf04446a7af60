// The database object: both type models and every section of the information file, with the records
// that the jobs store in it. database_file.h reads and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "type_database.h"

namespace brix {

// One module identifier of the module table.
struct ModuleInfo {
  uint32_t id = 0;
  std::string name;
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;
  std::array<uint8_t, 16> class_bytes{};
  bool operator==(const ModuleInfo&) const = default;
};

// One service access point identifier.
struct SapInfo {
  uint32_t id = 0;
  std::string name;
  uint8_t kind = 4;
  uint8_t flag = 0;  // not stored in the file
  bool operator==(const SapInfo&) const = default;
};

// A named value of an NVRAM bit definition; text is "<number>:<text as written>".
struct NvramNamedValue {
  uint32_t number = 0;
  std::string text;
  bool operator==(const NvramNamedValue&) const = default;
};

struct NvramBitDef {
  std::string name;
  std::string description;
  uint8_t width = 0;     // 1 to 32
  uint8_t position = 0;  // sum of the widths before it in the same field
  std::vector<NvramNamedValue> values;
  bool operator==(const NvramBitDef&) const = default;
};

struct NvramRecord {
  std::string lid_name;
  uint32_t lid_value = 0;
  uint32_t record_count = 0;
  uint16_t version = 0;
  uint8_t multiple = 0;
  uint8_t has_structure = 0;
  uint8_t reserved = 0;  // stored after has_structure; a new record leaves it 0
  std::string type_name;
  std::map<uint32_t, std::vector<NvramBitDef>> fields;  // byte offset of the field to its bit definitions
  bool operator==(const NvramRecord&) const = default;
};

struct L1ClassEntry {
  uint32_t index = 0;
  std::string name;
  uint8_t enabled = 0;
  bool operator==(const L1ClassEntry&) const = default;
};

struct L1ModuleEntry {
  uint32_t index = 0;
  std::string name;
  uint8_t enabled = 0;
  std::vector<L1ClassEntry> classes;
  bool operator==(const L1ModuleEntry&) const = default;
};

struct L1PointValue {
  std::string name;
  uint32_t value = 0;
  uint32_t min = 0;
  uint32_t max = 0;
  bool operator==(const L1PointValue&) const = default;
};

struct L1Point {
  std::string field;
  std::string description;
  uint32_t kind = 0;
  uint32_t default_value = 0;
  std::vector<L1PointValue> values;
  bool operator==(const L1Point&) const = default;
};

struct L1PointGroup {
  std::string title;
  std::string msg_name;
  uint32_t msg_id = 0;
  std::string module_name;
  uint32_t module_id = 0;
  std::vector<L1Point> points;
  bool operator==(const L1PointGroup&) const = default;
};

struct L1ArgSpec {
  uint8_t left_justify = 0;
  uint8_t width = 0;
  uint32_t display_mode = 0;
  uint32_t type = 0;
  bool operator==(const L1ArgSpec&) const = default;
};

struct L1Message {
  std::string name;
  int32_t class_index = 0;
  std::string display_text;
  uint32_t level = 0;
  uint16_t argument_bytes = 0;
  std::vector<L1ArgSpec> args;
  bool operator==(const L1Message&) const = default;
};

struct L1StringCategory {
  std::string name;
  uint32_t count = 0;
  bool operator==(const L1StringCategory&) const = default;
};

struct L1Module {
  std::string name;
  uint32_t task_buffer = 1;
  std::array<uint8_t, 5> filter{};
  std::vector<L1Message> messages;
  std::vector<std::string> strings;
  std::vector<std::string> classes;
  std::vector<L1StringCategory> string_categories;
  bool operator==(const L1Module&) const = default;
};

struct PsArgSpec {
  uint8_t left_justify = 0;
  uint8_t plus = 0;
  uint8_t alternate = 0;
  uint8_t zero_pad = 0;
  uint32_t width = 0;
  uint32_t type = 0;
  std::string enum_type;
  bool operator==(const PsArgSpec&) const = default;
};

struct PsTrace {
  uint32_t id = 0;
  uint32_t module_id = 0;
  std::string name;
  std::string display_text;
  uint32_t argument_bytes = 0;
  std::vector<PsArgSpec> args;
  bool operator==(const PsTrace&) const = default;
};

struct GvRecord {
  uint32_t table_index = 0;
  uint8_t flag = 0;
  uint32_t size = 0;
  uint32_t offset = 0;
  uint32_t module_id = 0xFFFFFFFFu;
  std::vector<uint32_t> path;
  FieldInfo field;
  bool operator==(const GvRecord&) const = default;
};

// union_tags: (structure name, union field name) -> tag field name.
struct UnionTagDecl {
  std::string struct_name;
  std::string union_field;
  std::string tag_field;
  bool operator==(const UnionTagDecl&) const = default;
};
using UnionTagKey = std::pair<std::string, std::string>;

// union_tag_fields: (structure name, tag field name, tag value) -> union member name.
struct UnionTagCase {
  std::string struct_name;
  std::string tag_field;
  uint32_t tag_value = 0;
  std::string member;
  bool operator==(const UnionTagCase&) const = default;
};
using UnionTagCaseKey = std::tuple<std::string, std::string, uint32_t>;

struct ModuleTable {
  std::map<uint32_t, ModuleInfo> modules;
  std::map<uint32_t, SapInfo> saps;
  std::vector<L1ModuleEntry> l1_entries;
  std::vector<L1PointGroup> l1_points;
  std::map<std::string, NvramRecord> nvram_items;
  bool operator==(const ModuleTable&) const = default;
};

// Members in the order of the file.
struct Database {
  Database() { pc_types.platform = kPcPlatform; }

  TypeDatabase target_types;
  TypeDatabase pc_types;
  std::vector<std::string> trace_classes;
  ModuleTable module_table;
  std::vector<L1Module> l1_modules;
  std::map<uint32_t, PsTrace> ps_traces;
  std::map<std::string, GvRecord> global_vars;
  std::map<UnionTagKey, UnionTagDecl> union_tags;
  std::map<UnionTagCaseKey, UnionTagCase> union_tag_fields;

  // Inserts under the record's own key; an existing key keeps its first record (returns false).
  bool AddUnionTag(const UnionTagDecl& decl);
  bool AddUnionTagCase(const UnionTagCase& c);

  bool operator==(const Database&) const = default;
};

}  // namespace brix
