// The split-system job: its steps and messages, the consistency check, the routing table C file and the
// combine of global-variable records.
#include "split_system_job.h"

#include <gtest/gtest.h>

#include <functional>

#include "database_file.h"
#include "job_test_util.h"

namespace brix {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::FileText;
using testing::WriteText;

// The dimension count is folded into the type code by typecode::WithDimCount, so a FieldInfo built
// here carries its dims twice: in dims and in the count bits of type.
FieldInfo Member(const char* name, uint32_t type, uint32_t size, uint32_t offset, DimList dims = {}) {
  FieldInfo f;
  f.name = name;
  f.type = typecode::WithDimCount(type, static_cast<uint32_t>(dims.size()));
  f.size = size;
  f.offset = offset;
  f.dims = dims;
  return f;
}

// Each record's field is an int named "v" of the record's own size at offset 0, so the two sides'
// fields differ only where the size does.
GvRecord Value(uint32_t table_index, uint32_t module_id, uint32_t offset, uint32_t size) {
  GvRecord r;
  r.table_index = table_index;
  r.module_id = module_id;
  r.offset = offset;
  r.size = size;
  r.field = Member("v", typecode::kInt, size, 0);
  return r;
}

// One side of a small firmware: modules 0 to 3 and 9, a 2-byte message enum, two messages (one carried
// by a structure behind a typedef) and four global values. `mnt` gives the MNT side's layout.
Database Side(bool mnt) {
  // Ids 4 to 8 stay unnamed, which is why the routing table lists their bits with no module name.
  Database db;
  const char* names[] = {"TASK_NONE", "TASK_SYS", "TASK_CC", "TASK_SMS"};
  for (uint32_t id = 0; id < 4; ++id) {
    db.module_table.modules[id].id = id;
    db.module_table.modules[id].name = names[id];
  }
  db.module_table.modules[9].id = 9;
  db.module_table.modules[9].name = "TASK_UI";
  TypeDatabase& t = db.target_types;
  t.msg_enum_name = "msg_type";
  EnumInfo e;
  e.name = "msg_type";
  e.size = 2;
  // With a 2-byte enum, 0x105 is found whole; the enum-size cases below change size or values to
  // force the cut to 16 or 8 bits.
  e.enumerators = {{"MSG_ID_A_REQ", 1}, {"MSG_ID_B_IND", 0x105}};
  t.enums.emplace(e.name, e);
  // LAST_MOD_ID 9 sizes the routing table: (9 + 1 + 7) / 8 = 2 bytes, so 16 bit lines are written.
  t.enum_values["LAST_MOD_ID"] = 9;
  StructInfo a;
  a.name = "a_req_struct";
  // Only offsets and the struct size differ between sides (value at 4 or 2, digits at 8 or 6, size
  // 16 or 14); names, types and dims agree, so the check must pass.
  a.members = {Member("id", typecode::kChar, 1, 0), Member("value", typecode::kInt, 4, mnt ? 2 : 4),
               Member("digits", typecode::kChar, 8, mnt ? 6 : 8, {8})};
  a.size = mnt ? 14 : 16;
  t.structs.emplace(a.name, a);
  StructInfo b;
  b.name = "b_tag";
  b.members = {Member("flag", typecode::kChar, 1, 0)};
  t.structs.emplace(b.name, b);
  FieldInfo alias;
  alias.name = "b_ind_struct";
  alias.type = typecode::kStruct;
  alias.type_name = "b_tag";
  // Message 0x105 reaches its structure only through this typedef, so a change to b_tag must still
  // be seen as a change to b_ind_struct.
  t.typedefs.emplace(alias.name, alias);
  FieldInfo ma, mb;
  ma.type_name = "a_req_struct";
  mb.type_name = "b_ind_struct";
  t.messages[1] = ma;
  t.messages[0x105] = mb;
  // cc_value belongs to module 2, TASK_CC, the one module the routing file puts under MNT, so it
  // is the only record the combine rewrites.
  db.global_vars["cc_value"] = Value(0, 2, mnt ? 2 : 4, 4);
  db.global_vars["cc_value"].path = mnt ? std::vector<uint32_t>{8} : std::vector<uint32_t>{12};
  db.global_vars["sms_value"] = Value(1, 3, mnt ? 6 : 8, 8);
  // Module id 0xFFFFFFFF is in no module table, yet the full job still succeeds with this record,
  // unlike the id 5 used in the combine-failure test.
  db.global_vars["sys_value"] = Value(2, 0xFFFFFFFFu, mnt ? 1 : 2, 2);
  return db;
}

class SplitSystemJobTest : public ::testing::Test {
 protected:
  // The routing file names TASK_CC under MNT and TASK_SMS under TARGET; only the MNT entry sets a
  // module's flag1 to 1.
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    a = Side(false);
    b = Side(true);
    WriteText(dir / "routing.txt", "[MNT]\nTASK_CC\n[TARGET]\nTASK_SMS\n");
  }
  std::string P(const char* name) const { return temp / name; }

  // Writes both sides and runs the job with the standard names.
  int Run() {
    EXPECT_TRUE(WriteDatabaseFile(P("a.db"), a));
    EXPECT_TRUE(WriteDatabaseFile(P("b.db"), b));
    // Argument order: output information file, target side, MNT side, routing file, C file.
    return RunArgs({"brix", "-ss", P("out.db"), P("a.db"), P("b.db"), P("routing.txt"), P("route.c")});
  }
  int RunArgs(std::vector<std::string> args) {
    testing::JobRun run = testing::RunJob(SplitSystemJob, std::move(args));
    out = std::move(run.out);
    err = std::move(run.err);
    return run.code;
  }
  std::string Inconsistent() const { return "Error: " + P("b.db") + " is not consistent with" + P("a.db") + "\n"; }

  // temp must stay declared before dir: dir is a reference bound to temp.path() while members are
  // set up, so declaring it first would read a TempDir that does not exist yet.
  testing::TempDir temp;
  const fs::path& dir = temp.path();
  Database a, b;
  std::string out, err;
};

constexpr const char* kHead =
    "\nGenerate the Database for Split System\n"
    "Check the consistency of two Information files ...\n\n";

TEST_F(SplitSystemJobTest, MarksWritesTheTableAndCombines) {
  ASSERT_EQ(Run(), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, std::string(kHead) + "The two Information files match!\n" +
                     "Generating C file for split system \"" + P("route.c") + "\".\n" +
                     "Combine the database for gvDB.\n"
                     "Got a gv: cc_value on MNT.\n"
                     "Generating \"" + P("out.db") + "\".\n");
  // Each line reads bit:id name; TASK_CC has id 2, so byte 0 is 1 << 2 = 0x4. TASK_SMS, under
  // TARGET, leaves byte 1 at 0.
  EXPECT_EQ(FileText(dir / "route.c"),
            "#ifdef SPLIT_SYS\n\n"
            "const unsigned char tst_routing_table[2] = {\n"
            "/* 0:0 TASK_NONE */\n/* 0:1 TASK_SYS */\n/* 1:2 TASK_CC */\n/* 0:3 TASK_SMS */\n"
            "/* 0:4 */\n/* 0:5 */\n/* 0:6 */\n/* 0:7 */\n"
            "        0x4,\n"
            "/* 0:8 */\n/* 0:9 TASK_UI */\n/* 0:10 */\n/* 0:11 */\n/* 0:12 */\n/* 0:13 */\n/* 0:14 */\n/* 0:15 */\n"
            "        0x0,\n"
            "};\n\n#endif\n");
  // The output is the first file with module 2 marked and cc_value given the MNT offset 2 and path
  // {8}; its size is 4 on both sides, so size shows no change.
  Database result;
  ASSERT_TRUE(ReadDatabaseFile(P("out.db"), result));
  Database expected = a;
  expected.module_table.modules[2].flag1 = 1;
  GvRecord& cc = expected.global_vars["cc_value"];
  cc.offset = 2;
  cc.path = {8};
  EXPECT_EQ(result, expected);
}

// The missing routing file is checked first, so nonexistent information files still give 0, with
// only the first head line printed.
TEST_F(SplitSystemJobTest, MissingRoutingFileBuildsNothing) {
  fs::remove(dir / "routing.txt");
  // The information files are not even looked at.
  ASSERT_EQ(RunArgs({"brix", "-ss", P("out.db"), P("none1.db"), P("none2.db"), P("routing.txt"), P("route.c")}), 0);
  EXPECT_EQ(out, "\nGenerate the Database for Split System\n");
  EXPECT_EQ(err, "Error: File " + P("routing.txt") + " does not exist. No split-system information is built.\n");
  EXPECT_FALSE(fs::exists(dir / "route.c"));
  EXPECT_FALSE(fs::exists(dir / "out.db"));
}

// Six arguments give -1; then, in order: a missing MNT file, an unreadable one, and a routing path
// that exists but is a directory and so cannot be opened.
TEST_F(SplitSystemJobTest, ArgumentCountAndInputErrors) {
  EXPECT_EQ(RunArgs({"brix", "-ss", "a", "b", "c", "d"}), -1);
  ASSERT_TRUE(WriteDatabaseFile(P("a.db"), a));
  EXPECT_EQ(RunArgs({"brix", "-ss", P("out.db"), P("a.db"), P("b.db"), P("routing.txt"), P("route.c")}), -2);
  EXPECT_EQ(err, "Error: File " + P("b.db") + " does not exist.\n");
  WriteText(dir / "b.db", "ORVD");
  EXPECT_EQ(RunArgs({"brix", "-ss", P("out.db"), P("a.db"), P("b.db"), P("routing.txt"), P("route.c")}), -2);
  EXPECT_EQ(err, "Error: Read file " + P("b.db") + " failed.\n");
  ASSERT_TRUE(WriteDatabaseFile(P("b.db"), b));
  fs::remove(dir / "routing.txt");
  fs::create_directory(dir / "routing.txt");
  EXPECT_EQ(RunArgs({"brix", "-ss", P("out.db"), P("a.db"), P("b.db"), P("routing.txt"), P("route.c")}), -2);
  EXPECT_EQ(err, "Error: Open file " + P("routing.txt") + " failed.\n");
  EXPECT_FALSE(fs::exists(dir / "out.db"));
}

// One failing case: a change to the two sides and the exact stdout and stderr expected before the
// common "not consistent" line.
struct Inconsistency {
  const char* label;
  std::function<void(Database& a, Database& b)> change;
  std::string out;  // after the head
  std::string err;  // before the "not consistent" line
};

// Lets gtest name a failing parameter by its label instead of printing its bytes.
void PrintTo(const Inconsistency& c, std::ostream* os) { *os << c.label; }

class ConsistencyTest : public SplitSystemJobTest, public ::testing::WithParamInterface<Inconsistency> {};

TEST_P(ConsistencyTest, FailsWithTheCheckLine) {
  GetParam().change(a, b);
  ASSERT_EQ(Run(), -2);
  EXPECT_EQ(out, kHead + GetParam().out);
  EXPECT_EQ(err, GetParam().err + Inconsistent());
  EXPECT_FALSE(fs::exists(dir / "route.c"));
  EXPECT_FALSE(fs::exists(dir / "out.db"));
}

// Side holds a single enum, so the first entry is always msg_type.
EnumInfo& MsgEnum(Database& db) { return db.target_types.enums.begin()->second; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsistencyTest,
    ::testing::Values(
        Inconsistency{"module_name", [](Database&, Database& b) { b.module_table.modules[3].name = "TASK_SMS2"; },
                      "The Module id didn't match.\n", ""},
        Inconsistency{"global_module", [](Database&, Database& b) { b.global_vars["sms_value"].module_id = 2; },
                      "Global Variable Database didn't match.\n", ""},
        Inconsistency{"message_ids", [](Database&, Database& b) { b.target_types.messages.erase(1); },
                      "The size of Msg IDs didn't match!\nThe msg Database didn't match.\n", ""},
        Inconsistency{"no_message_enum", [](Database& a, Database&) { a.target_types.msg_enum_name = "msg_other"; },
                      "", "Error: Can't find the MsgIDEnum\n"},
        // 0x105 has its enumerator, but 0x106 is found neither whole nor cut to 16 bits.
        Inconsistency{"unnamed_id_2_byte_enum",
                      [](Database& a, Database& b) {
                        // 0x10005 cut to 16 bits is 5, which has an enumerator; 0x10006 cuts to 6,
                        // which does not, and is reported in decimal as 65542.
                        MsgEnum(a).enumerators = {{"MSG_ID_A_REQ", 1}, {"MSG_ID_B_IND", 5}};
                        a.target_types.messages[0x10005] = a.target_types.messages[0x105];
                        a.target_types.messages[0x10006] = a.target_types.messages[0x105];
                        a.target_types.messages.erase(0x105);
                        b.target_types.messages = a.target_types.messages;
                      },
                      "", "Error: can't get the MsgId of 65542\n"},
        Inconsistency{"unnamed_id_1_byte_enum",
                      [](Database& a, Database& b) {
                        // With a 1-byte enum, 0x105 still matches whole, but 0x206 (518) cuts to
                        // 6, which has no enumerator.
                        MsgEnum(a).size = 1;
                        a.target_types.messages[0x206] = a.target_types.messages[0x105];
                        b.target_types.messages = a.target_types.messages;
                      },
                      "", "Error: can't get the MsgId of 518\n"},
        Inconsistency{"member_name",
                      [](Database&, Database& b) { b.target_types.structs.at("a_req_struct").members[1].name = "val"; },
                      "", "Error: structure: a_req_struct of Msgid:1 MSG_ID_A_REQ didn't match.\n"},
        Inconsistency{"member_dimension",
                      [](Database&, Database& b) { b.target_types.structs.at("a_req_struct").members[2].dims = {9}; },
                      "", "Error: structure: a_req_struct of Msgid:1 MSG_ID_A_REQ didn't match.\n"},
        Inconsistency{"member_count_behind_typedef",
                      [](Database&, Database& b) {
                        // An extra member changes the member count, which is compared even behind
                        // a typedef.
                        b.target_types.structs.at("b_tag").members.push_back(Member("x", typecode::kChar, 1, 1));
                      },
                      "", "Error: structure: b_ind_struct of Msgid:261 MSG_ID_B_IND didn't match.\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// The 1-byte enum now finds 0x105 only through its low 8 bits, 5. A different b_tag size and a
// member note on one side do not fail the check.
TEST_F(SplitSystemJobTest, LayoutDifferencesAndOneSidedStructuresPass) {
  // A 1-byte enum finds 0x105 through its low 8 bits; B lacks the carrier of message 1 (a warning).
  MsgEnum(a).size = 1;
  MsgEnum(a).enumerators = {{"MSG_ID_A_REQ", 1}, {"MSG_ID_B_IND", 5}};
  b.target_types.structs.erase("a_req_struct");
  a.target_types.structs.at("b_tag").size = 4;
  a.target_types.structs.at("b_tag").members[0].note = "n";
  ASSERT_EQ(Run(), 0) << err;
  EXPECT_NE(out.find("The two Information files match!\n"), std::string::npos);
  EXPECT_NE(out.find("Warning: Msgid 1 MSG_ID_A_REQ didn't have structure defined on MNT or Target.\n"),
            std::string::npos);
  // A message without a carrier on either side passes silently.
  a.target_types.messages[1].type_name = "";
  b.target_types.messages[1].type_name = "";
  ASSERT_EQ(Run(), 0) << err;
  EXPECT_EQ(out.find("Warning"), std::string::npos);
}

// A name missing from the module table fails the parse before route.c or out.db is written.
TEST_F(SplitSystemJobTest, RoutingErrorsStopBeforeAnyOutput) {
  WriteText(dir / "routing.txt", "[MNT]\nTASK_XX\n");
  ASSERT_EQ(Run(), -2);
  EXPECT_EQ(err, "3: Invalid Module Name:TASK_XX\n\nError: Parsing Routing file: " + P("routing.txt") + "\n");
  EXPECT_FALSE(fs::exists(dir / "route.c"));
  EXPECT_FALSE(fs::exists(dir / "out.db"));
}

// An empty routing file is rejected, not taken as a file with no sections.
TEST_F(SplitSystemJobTest, EmptyRoutingFileIsASyntaxError) {
  WriteText(dir / "routing.txt", "");
  ASSERT_EQ(Run(), -2);
  EXPECT_EQ(err, "1: syntax error\nError: Parsing Routing file: " + P("routing.txt") + "\n");
  EXPECT_FALSE(fs::exists(dir / "out.db"));
}

TEST_F(SplitSystemJobTest, CombineFailureKeepsTheCFileButWritesNoOutput) {
  // Module 5 is in neither module table; the comparison passes since it looks at ids, not modules.
  a.global_vars["sms_value"].module_id = 5;
  b.global_vars["sms_value"].module_id = 5;
  // Old content proves that a failed combine leaves the existing output file as it was.
  WriteText(dir / "out.db", "previous");
  ASSERT_EQ(Run(), -2);
  EXPECT_EQ(err, "Error: Combine the database failed.\n");
  // route.c is written before the combine runs, so it stays after the failure.
  EXPECT_TRUE(fs::exists(dir / "route.c"));
  EXPECT_EQ(FileBytes(dir / "out.db"), "previous");
}

// The directory "no" does not exist, so each create fails: first the C file, then, in a second
// run, the information file.
TEST_F(SplitSystemJobTest, UnwritableOutputs) {
  ASSERT_TRUE(WriteDatabaseFile(P("a.db"), a));
  ASSERT_TRUE(WriteDatabaseFile(P("b.db"), b));
  ASSERT_EQ(RunArgs({"brix", "-ss", P("out.db"), P("a.db"), P("b.db"), P("routing.txt"), P("no/route.c")}), -2);
  EXPECT_EQ(err, "Error: Create " + P("no/route.c") + " failed\nError: Generate file failed.\n");
  ASSERT_EQ(RunArgs({"brix", "-ss", P("no/out.db"), P("a.db"), P("b.db"), P("routing.txt"), P("route.c")}), -2);
  EXPECT_EQ(err, "Error: Create Information file \" " + P("no/out.db") + " \" failed\n");
}

TEST(CombineGlobalVarsTest, OnlyValuesOfMarkedModulesTakeTheSecondLayout) {
  Database a = Side(false);
  const Database b = Side(true);
  // Only flag1 equal to 1 marks the MNT side, so sms_value of module 3 keeps the first file's
  // layout.
  a.module_table.modules[3].flag1 = 2;  // non-zero but not the MNT mark: kept as it is
  a.module_table.modules[2].flag1 = 1;
  // table_index comes from the first file and must survive the copy.
  a.global_vars["cc_value"].table_index = 7;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(CombineGlobalVars(a, b));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Got a gv: cc_value on MNT.\n");
  const GvRecord& cc = a.global_vars["cc_value"];
  EXPECT_EQ(cc.offset, 2u);
  EXPECT_EQ(cc.path, std::vector<uint32_t>{8});
  EXPECT_EQ(cc.table_index, 7u);  // the first file's index, flag and module stay
  EXPECT_EQ(a.global_vars["sms_value"], Side(false).global_vars["sms_value"]);
  EXPECT_EQ(a.global_vars["sys_value"], Side(false).global_vars["sys_value"]);
}

// The length comes from LAST_MOD_ID: (LAST_MOD_ID + 1 + 7) / 8 bytes, one byte without it.
TEST(RoutingTableTest, LengthFollowsLastModuleId) {
  struct Row {
    std::optional<int32_t> last;
    int bytes;
  };
  // Worked rows: no LAST_MOD_ID gives 1 byte; 0 and 7 give (7 + 8) / 8 = 1; 8 and 15 give 2; 16
  // gives 3; -1 gives (-1 + 8) / 8 = 0, an empty table.
  for (const Row& row : {Row{std::nullopt, 1}, Row{0, 1}, Row{7, 1}, Row{8, 2}, Row{15, 2}, Row{16, 3}, Row{-1, 0}}) {
    Database db;
    if (row.last) db.target_types.enum_values["LAST_MOD_ID"] = *row.last;
    // Captures what WriteRoutingTable writes to its FILE as a string.
    const std::string c = host::WrittenBytes([&](std::FILE* f) { WriteRoutingTable(f, db); });
    EXPECT_NE(c.find("tst_routing_table[" + std::to_string(row.bytes) + "]"), std::string::npos) << c;
    size_t lines = 0;
    for (size_t at = 0; (at = c.find("/* 0:", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(8 * row.bytes));
    if (row.bytes > 0) {
      // The last bit line is numbered 8 × bytes − 1, so the line count runs to the end of the
      // final byte.
      EXPECT_NE(c.find("/* 0:" + std::to_string(8 * row.bytes - 1) + " */"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace brix
