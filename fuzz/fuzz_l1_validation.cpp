// Fuzz target: the layer-1 validation language over arbitrary bytes, against a database with the
// three id enums and one carried message.
#include <cstdint>
#include <string>

#include "l1v_validation.h"

namespace {

// The enums, message 2, the typedef a_t and a_struct go straight into the maps, without layout.
// The message's carrier resolves through a_t to a_struct, whose member v has the type v_enum.
// sap_type has no enumerators.
brix::Database Fixture() {
  brix::Database db;
  brix::TypeDatabase& t = db.target_types;
  brix::EnumInfo modules;
  modules.name = "module_type";
  modules.enumerators = {{"MOD_A", 1}};
  t.enums.emplace("module_type", modules);
  brix::EnumInfo saps;
  saps.name = "sap_type";
  t.enums.emplace("sap_type", saps);
  brix::EnumInfo messages;
  messages.name = "msg_type";
  messages.enumerators = {{"MSG_A", 2}, {"MSG_B", 3}};
  t.enums.emplace("msg_type", messages);
  brix::EnumInfo values;
  values.name = "v_enum";
  values.enumerators = {{"V0", 0}, {"V1", 1}};
  t.enums.emplace("v_enum", values);
  brix::FieldInfo carrier;
  carrier.type_name = "a_t";
  t.messages.emplace(2, carrier);
  brix::FieldInfo alias;
  alias.name = "a_t";
  alias.type_name = "a_struct";
  t.typedefs.emplace("a_t", alias);
  brix::StructInfo s;
  s.name = "a_struct";
  brix::FieldInfo member;
  member.name = "v";
  member.type_name = "v_enum";
  s.members = {member};
  t.structs.emplace("a_struct", s);
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const brix::Database fixture = Fixture();
  // Each input gets a fresh copy, because ParseValidations adds to the database and entries from
  // one input must not reach the next.
  brix::Database db = fixture;
  const std::string text(reinterpret_cast<const char*>(data), size);
  brix::l1::ValidationPosition position;
  int lines = 0;
  int validations = 0;
  const int errors = brix::l1::ParseValidations(text, "f.l1v", position, db,
                                                [&lines](const std::string&) { ++lines; }, validations);
  // Each counted error came with one reported line, and each counted validation added exactly one
  // l1_points entry.
  if (errors != lines) __builtin_trap();
  if (db.module_table.l1_points.size() != static_cast<size_t>(validations)) __builtin_trap();
  return 0;
}
