// A database with at least one record in every section, for the tests of this folder.
#include "sample_database.h"

namespace brix::testing {

namespace {

// Fills one type section; the target and PC sections are built by the same calls and differ only
// in the platform value here and in the max_align that SampleDatabase later sets on the PC side.
// Each description slot gets its index plus one, so no two slots hold the same value.
void FillTypes(TypeDatabase& t, uint32_t platform) {
  t.platform = platform;
  for (size_t i = 0; i < PlatformDescription::kCount; ++i) t.description.at(i) = static_cast<uint32_t>(i + 1);
  t.description.default_enum_type = 0x8008;
  t.module_enum_name = "mod_t";
  t.msg_enum_name = "msg_t";

  FieldInfo a;
  // The dimension count of 2 matches dims {4, 2}; the JSON test expects this member's code as
  // 0x00020021 and its dims as [4, 2].
  a.type = typecode::WithDimCount(typecode::kChar | 1, 2);
  a.name = "a";
  a.note = "member note";
  a.dims = {4, 2};
  a.size = 32;
  a.align = 4;
  a.offset = 8;
  StructInfo s;
  s.name = "S";
  // Both members start as copies of a; only the second is renamed to "b".
  s.members = {a, a};
  s.members[1].name = "b";
  s.size = 72;
  s.align = 4;
  s.pointer_count = 16;
  // Marks member 0 as the start of a variable array; the union copy below clears this list.
  s.var_arrays = {0};
  t.structs["S"] = s;
  StructInfo u = s;
  u.name = "U";
  u.is_union = 1;
  u.var_arrays.clear();
  t.unions["U"] = u;

  EnumInfo e;
  e.name = "E";
  e.size = 1;
  e.align = 1;
  e.base.type = 0x80020000u;
  e.base.size = 1;
  e.base.align = 1;
  // Kept in declaration order, so E_B comes first; the JSON test reads enumerator 0 as ["E_B",
  // -7].
  e.enumerators = {{"E_B", -7}, {"E_A", 300}};
  t.enums["E"] = e;
  t.enum_values = {{"E_A", 300}, {"E_B", -7}};

  FieldInfo td;
  td.type = typecode::kStruct;
  td.type_name = "S";
  td.name = "S_T";
  td.size = 72;
  td.align = 4;
  t.typedefs["S_T"] = td;
  FieldInfo msg;
  msg.type = typecode::kTypedef;
  msg.type_name = "S_T";
  msg.size = 72;
  msg.align = 4;
  t.messages[5] = msg;
  // A second message id above 2^31; the JSON test expects the message keys "5" and "2147483649" in
  // ascending numeric order.
  t.messages[0x80000001u] = msg;
}

}  // namespace

Database SampleDatabase() {
  Database db;
  FillTypes(db.target_types, kTargetPlatform);
  FillTypes(db.pc_types, kPcPlatform);
  db.pc_types.description.max_align = 8;
  db.trace_classes = {"TRACE_INFO", "TRACE_WARNING"};

  ModuleInfo m;
  m.id = 3;
  m.name = "MOD_L4C";
  m.flag1 = 1;
  m.flag2 = 2;
  // One set byte, so that the array does not show as all zero.
  m.class_bytes[15] = 0xAB;
  db.module_table.modules[3] = m;
  SapInfo sap;
  sap.id = 9;
  sap.name = "L4C_SAP";
  db.module_table.saps[9] = sap;
  db.module_table.l1_entries = {{0, "L1_A", 1, {{0, "C0", 1}, {1, "C1", 0}}}, {1, "L1_B", 0, {}}};
  L1PointGroup g{"title", "MSG_X", 17, "MOD_L1", 4, {}};
  g.points.push_back({"field", "desc", 1, 2, {{"on", 1, 0, 0}, {"", 0, 5, 9}}});
  db.module_table.l1_points = {g};
  NvramRecord r;
  r.lid_name = "NVRAM_EF_X_LID";
  r.lid_value = 12;
  r.record_count = 3;
  r.version = 999;
  r.multiple = 1;
  r.has_structure = 1;
  r.type_name = "nvram_x_struct";
  // The fields are keyed 4; the JSON test reads the second value of the first field here, [1,
  // "1:on"].
  r.fields[4] = {{"bit0", "first bit", 1, 0, {{0, "0:off"}, {1, "1:on"}}}, {"rest", "", 7, 1, {}}};
  db.module_table.nvram_items[r.lid_name] = r;

  L1Module l1;
  l1.name = "L1_A";
  l1.task_buffer = 0;
  l1.filter = {1, 0x81, 0, 0, 0x80};
  l1.messages = {{"L1_MSG", -1, "v=%", 2, 4, {{1, 8, 2, 3}}}};
  l1.strings = {"s0", "s1"};
  l1.classes = {"C0"};
  l1.string_categories = {{"cat", 2}};
  db.l1_modules = {l1};

  PsTrace p{70, 3, "PS_TRC", "x=% y=%", 8, {{1, 0, 1, 0, 4, 2, "E"}, {0, 1, 0, 1, 0, 1, ""}}};
  db.ps_traces[70] = p;
  GvRecord gv;
  gv.table_index = 2;
  gv.flag = 1;
  gv.size = 16;
  gv.offset = 4;
  gv.module_id = 3;
  gv.path = {8, 12};
  // The global's field is a copy of the target typedef S_T filled in above.
  gv.field = db.target_types.typedefs["S_T"];
  db.global_vars["g_x"] = gv;
  db.AddUnionTag({"S", "u", "tag"});
  db.AddUnionTag({"S", "u2", "tag2"});
  db.AddUnionTagCase({"S", "tag", 1, "one"});
  // This case uses the largest 32-bit tag value, which the JSON test reads back as
  // union_tag_fields[1].
  db.AddUnionTagCase({"S", "tag", 0xFFFFFFFFu, "max"});
  return db;
}

}  // namespace brix::testing
