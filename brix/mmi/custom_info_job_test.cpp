// The -cm/-ap job over an information file that the -c job builds from a small platform header: the
// argument counts, the renaming by mode, the merge rules, the module, SAP and NVRAM tables, the MMI
// identifiers with the working directory, and the failure rows.
#include "custom_info_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check_file.h"
#include "database_file.h"
#include "database_json.h"
#include "mmi_test_util.h"
#include "target_job.h"

namespace brix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The prelude shared by both headers: the two integer typedefs and kal_bool that the other texts
// build on.
constexpr char kBasics[] =
    "typedef unsigned char kal_uint8;\ntypedef unsigned short kal_uint16;\n"
    "typedef enum { KAL_FALSE, KAL_TRUE } kal_bool;\n";

// The header that SetUp hands to the -c job to make info.db. It holds message 5 (MSG_ID_FOO) over
// foo_struct, and the two records the custom header later replaces: replaced_t, an anonymous
// structure, and keep_t over keep_s. It also holds the resource bases and NV_FOO_LID with a record
// count of 3.
constexpr char kPlatformHeader[] =
    "typedef struct { kal_uint8 a; } tst_log_prim_header_struct;\n"
    "typedef struct { kal_uint8 a; } tst_index_trace_header_struct;\n"
    "typedef struct { kal_uint8 a; } tst_prompt_trace_header_struct;\n"
    "typedef struct { kal_uint8 a; } tst_command_header_struct;\n"
    "typedef enum { TST_ECHO } tst_command_type;\ntypedef struct { kal_uint8 s; } tst_echo_struct;\n"
    "typedef enum { TASK_A = 1, TASK_B = 2 } module_type;\n"
    "enum sap_type { SAP_X = 3, SAP_Y = 4 };\n"
    "typedef enum { TC_INFO } trace_class_enum;\n"
    "enum msg_type { MSG_TAG_FIRST, MSG_ID_FOO = 5 };\n"
    "typedef struct { kal_uint16 v; } foo_struct;\n"
    "typedef struct { int old; } replaced_t;\n"
    "typedef struct keep_s { int a; } keep_t;\n"
    "enum { RESOURCE_BASE_APP = 1000, RESOURCE_BASE_CALL_NEW = 2000 };\n"
    "enum { NV_FOO_LID = 1 };\n"
    "BEGIN_NVRAM_DATA\nLID_BIT 2 NV_FOO_LID foo_struct * 3 { v : \"value\" { };};\nEND_NVRAM_DATA\n";

// The custom modules (ids 2 and 7) and sap_type again with SAP_CUST = 8. The failure rows reuse
// this text without kCustomTypes; the row that leaves it out shows that the job requires custom
// modules.
constexpr char kCustomTables[] =
    "typedef enum { TASK_CUST = 2, TASK_CUST2 = 7 } custom_module_type;\n"
    "enum sap_type { SAP_X = 3, SAP_Y = 4, SAP_CUST = 8 };\n";

// foo_struct grows to two kal_uint16 and cust_struct carries an anonymous union. cust_enum reuses
// TASK_A with 41, replaced_t becomes a plain int and keep_s gains a member. The NVRAM data raises
// NV_FOO_LID's count from 3 to 5 and adds NV_CUST_LID.
constexpr char kCustomTypes[] =
    "typedef struct { kal_uint16 v; kal_uint16 w; } foo_struct;\n"
    "typedef struct { kal_uint8 x; union { kal_uint8 a; kal_uint16 b; } u; } cust_struct;\n"
    "typedef enum { CUST_A = 40, TASK_A = 41 } cust_enum;\n"
    "typedef int replaced_t;\n"
    "typedef struct keep_s { int a; int b; } keep_t;\n"
    "enum { NV_FOO_LID = 1, NV_CUST_LID = 9 };\n"
    "BEGIN_NVRAM_DATA\nLID_BIT 2 NV_FOO_LID foo_struct * 5 { v : \"value\" { };};\n"
    "LID_BIT 2 NV_CUST_LID cust_struct * 1 { x : \"x\" { };};\nEND_NVRAM_DATA\n";

// Each test runs the -c job in SetUp, so info.db and its check file exist before any -cm or -ap
// run.
class CustomInfoJobTest : public mmi_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Write("target.cfg", "SHORT_SIZE 2; SHORT_ALIGN 2;\n");
    // The target model takes shorts of 2 bytes and the PC model shorts of 4, so the same structure
    // gets a different size in each model.
    Write("pc.cfg", "SHORT_SIZE 4; SHORT_ALIGN 4;\n");
    Write("fw.h", std::string(kBasics) + kPlatformHeader);
    // An assertion failing in SetUp stops the test before its body runs; err_ shows the messages
    // of the -c job.
    ASSERT_EQ(Job(TargetInfoJob, {"-c", P("fw.h"), P("target.cfg"), P("pc.cfg"), P("info.db"), P("fw.enum")}), 0)
        << err_;
    // The default custom header: prelude, tables, then types. FailureRows overwrites it row by
    // row.
    Write("custom.h", std::string(kBasics) + kCustomTables + kCustomTypes);
  }
  // The bytes as stored, so the CRLF line endings of the debug files can be compared exactly.
  static std::string Read(const std::string& path) { return mmi_test::FileBytes(path); }
  // The enum file is a text file.
  static std::string ReadText(const std::string& path) { return mmi_test::FileText(path); }

  // Prepends "brix" as argv[0], so the job finds its flag in argv[1] as it would on a command
  // line; out_ and err_ are handed to RunJob for the streams.
  int Job(const std::function<int(int, char**)>& job, std::vector<std::string> args) {
    args.insert(args.begin(), "brix");
    return mmi_test::RunJob(job, args, out_, err_);
  }
  // Builds argv[1] to argv[5]: the flag, the output (new.db unless given), info.db, custom.h and
  // new.enum. `extra` supplies argv[6] onwards, so an empty `extra` gives argc 6.
  int Run(int mode, std::vector<std::string> extra = {}, const std::string& output = "") {
    std::vector<std::string> args = {mode == 0 ? "-cm" : "-ap", output.empty() ? P("new.db") : output,
                                     P("info.db"), P("custom.h"), P("new.enum")};
    args.insert(args.end(), extra.begin(), extra.end());
    // The mode reaches the job only through this captured argument; the flag string in argv[1] is
    // not what selects it.
    return Job([mode](int argc, char** argv) { return CustomInfoJob(argc, argv, mode); }, args);
  }
  // A failed read records a test failure but still returns the Database as it stands.
  Database ReadDb(const std::string& path) {
    Database db;
    EXPECT_TRUE(ReadDatabaseFile(path, db));
    return db;
  }

  std::string out_, err_;
};

// The full mode-0 path: parse, rename, merge, tables, NVRAM merge, sealed output and enum file.
TEST_F(CustomInfoJobTest, MergesTheCustomHeaderAndWritesTheSealedDatabaseAndEnumFile) {
  ASSERT_EQ(Run(0), 0) << err_;
  EXPECT_EQ(err_, "");
  // The type parse is reported before the NVRAM parse starts, with nothing printed between them.
  EXPECT_THAT(out_, HasSubstr("Reading custom_data succeeded.\nStart to parse the custom NVRAM DATA!\n"));
  EXPECT_THAT(out_, HasSubstr("NVRAM ID:NV_FOO_LID in original Database is replaced!\n"));
  EXPECT_THAT(out_, HasSubstr("Creating file \"" + P("new.db") + "\".\n"));
  EXPECT_THAT(out_, HasSubstr("Create file \"" + P("new.db") + "\" successfully. \nCreating file \"" + P("new.enum") +
                              "\".\nCreate file \"" + P("new.enum") + "\" successfully. \n"));
  // new.db verifies only because info.db verified, since the job seals its output only in that
  // case.
  EXPECT_EQ(Verify(P("new.db")), 0);  // the input verified, so the output is sealed

  const Database input = ReadDb(P("info.db"));
  // The generated name of replaced_t's anonymous structure is read from the input, so the test
  // need not know how the -c job numbers it.
  const Ident replaced = input.target_types.FindTypedef("replaced_t")->type_name;
  ASSERT_TRUE(input.target_types.FindStruct(replaced));
  const Database db = ReadDb(P("new.db"));
  for (const TypeDatabase* t : {&db.target_types, &db.pc_types}) {
    // The custom typedef of replaced_t takes the platform's anonymous structure with it; keep_s is
    // removed with keep_t and comes back from the custom header.
    EXPECT_EQ(t->FindTypedef("replaced_t")->type, typecode::kInt);
    // MergeTypes erases the record that a replaced typedef named, so this structure is gone from
    // both models.
    EXPECT_FALSE(t->FindStruct(replaced));
    EXPECT_EQ(t->FindStruct("keep_s")->members.size(), 2u);
    // The custom header's generated names carry cmname in mode 0.
    EXPECT_TRUE(t->FindStruct("struct_cmname_1"));  // cust_struct and its anonymous union
    EXPECT_TRUE(t->FindUnion("union_cmname_0"));
    EXPECT_EQ(t->FindTypedef("cust_struct")->type_name, "struct_cmname_1");
    EXPECT_EQ(t->FindStruct("struct_cmname_1")->members.at(1).type_name, "union_cmname_0");
    EXPECT_EQ(t->FindTypedef("cust_enum")->type_name, "enum_cmname_2");
    EXPECT_EQ(t->messages.at(5).type_name, "foo_struct");  // rebuilt over the custom carrier
    // enum_values is rebuilt in tag order: cust_enum's enum_cmname_2 comes before module_type's
    // enum_gename_1, so its TASK_A wins; the module table reads module_type itself.
    EXPECT_EQ(t->enum_values.at("CUST_A"), 40);
    EXPECT_EQ(t->enum_values.at("TASK_A"), 41);
  }
  // Message 5 follows the new foo_struct: 2 + 2 = 4 bytes on the target and 4 + 4 = 8 on the PC.
  EXPECT_EQ(db.target_types.messages.at(5).size, 4u);
  EXPECT_EQ(db.pc_types.messages.at(5).size, 8u);
  const auto& modules = db.module_table.modules;
  // TASK_CUST takes id 2 in place of the platform's TASK_B, and TASK_CUST2 adds 7, which leaves
  // three modules.
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules.at(2).name, "TASK_CUST");
  EXPECT_EQ(modules.at(7).name, "TASK_CUST2");
  EXPECT_EQ(db.module_table.saps.at(8).name, "SAP_CUST");
  // The custom record count 5 replaces the input's 3; the line checked earlier reports this.
  EXPECT_EQ(db.module_table.nvram_items.at("NV_FOO_LID").record_count, 5u);
  EXPECT_EQ(db.module_table.nvram_items.at("NV_CUST_LID").type_name, "cust_struct");
  // The trace classes come from the input's trace_class_enum and survive the job unchanged.
  EXPECT_EQ(db.trace_classes, std::vector<std::string>{"TC_INFO"});
  // The value column starts at character 70: "CUST_A" is 6 characters plus 64 blanks, and
  // "SCR_APP_SUB" below is 11 plus 59.
  EXPECT_THAT(ReadText(P("new.enum")), HasSubstr("CUST_A" + std::string(64, ' ') + "40\n"));
}

// Runs mode 0, keeps its output as cm.db, then runs mode 1 over the same inputs.
TEST_F(CustomInfoJobTest, CustomAndApplicationModesDifferOnlyInGeneratedNames) {
  ASSERT_EQ(Run(0), 0) << err_;
  fs::rename(P("new.db"), P("cm.db"));
  ASSERT_EQ(Run(1), 0) << err_;
  std::string cm = DatabaseToJson(ReadDb(P("cm.db"))).dump();
  std::string ap = DatabaseToJson(ReadDb(P("new.db"))).dump();
  EXPECT_NE(cm, ap);
  EXPECT_THAT(ap, HasSubstr("struct_apname_1"));
  EXPECT_THAT(ap, Not(HasSubstr("cmname")));
  // Turning every apname back into cmname must reproduce the mode-0 dump byte for byte.
  for (size_t at = ap.find("apname"); at != std::string::npos; at = ap.find("apname", at)) ap.replace(at, 6, "cmname");
  EXPECT_EQ(cm, ap);
}

TEST_F(CustomInfoJobTest, ArgumentCountsAndMode) {
  // Seven arguments fall between the accepted counts 6, 8 and 9.
  EXPECT_EQ(Run(0, {"HW"}), -1);  // 7 arguments
  EXPECT_EQ(Run(0, {"A", "B", "C", "D"}), -1);
  // Mode 2 is rejected even though the arguments are valid.
  EXPECT_EQ(Job([](int argc, char** argv) { return CustomInfoJob(argc, argv, 2); },
                {"-cm", P("new.db"), P("info.db"), P("custom.h"), P("new.enum")}),
            -1);
  // The rejection comes before the enum file is opened, so no new.enum appears.
  EXPECT_FALSE(fs::exists(P("new.enum")));

  // 8: the version entries of the information file are replaced in both type models.
  ASSERT_EQ(Run(0, {"HW 2", "SW 2"}), 0) << err_;
  Database db = ReadDb(P("new.db"));
  for (const TypeDatabase* t : {&db.target_types, &db.pc_types}) {
    // A version entry is a typedef whose name field holds the version text.
    EXPECT_EQ(t->FindTypedef("TARGET_HW_VERSION_FOR_ORVANEL")->name, "HW 2");
    EXPECT_EQ(t->FindTypedef("TARGET_SW_VERSION_FOR_ORVANEL")->name, "SW 2");
  }
  // new.db and its check file become the input, so the next run starts from the replaced versions
  // and still verifies.
  fs::rename(P("new.db"), P("info.db"));
  fs::rename(P("_new.db.check"), P("_info.db.check"));
  // 9: the versions stay, argument 6 is not used, and the MMI identifiers are collected.
  Write("mmi/app/AppDefs.h", "typedef enum {\n  SCR_APP_MAIN = APP_BASE + 1,\n  SCR_APP_SUB\n} app_ids;\n");
  // argv[7] is the debug-file prefix and argv[8] the MMI tree.
  ASSERT_EQ(Run(1, {"unused", "dbg_", P("mmi")}), 0) << err_;
  db = ReadDb(P("new.db"));
  EXPECT_EQ(db.pc_types.FindTypedef("TARGET_HW_VERSION_FOR_ORVANEL")->name, "HW 2");
  EXPECT_EQ(db.target_types.enum_values.at("SCR_APP_SUB"), 1002);
  // The PC model holds a full copy of the screen enum that was stored into the target model.
  EXPECT_EQ(db.pc_types.FindEnum("mmi_screen_id_brix_enum")->enumerators.size(), 2u);
  EXPECT_THAT(ReadText(P("new.enum")), HasSubstr("SCR_APP_SUB" + std::string(59, ' ') + "1002\n"));
}

TEST_F(CustomInfoJobTest, WorkingDirectoryEndsAtEitherSeparator) {
  Write("mmi/AppDefs.h", "enum { SCR_APP = APP_BASE };\n");
  // The working directory comes from the output path, so the debug file lands beside new.db, not
  // in mmi/.
  ASSERT_EQ(Run(1, {"x", "p_", P("mmi/")}), 0) << err_;  // a source path with a trailing separator
  EXPECT_THAT(out_, HasSubstr("The working DB DIR is " + P("") + "\n"));
  // A tree source ends each screen identifier with a comma.
  EXPECT_EQ(Read(P("p_SCR.dbg")), "\r\n//" + P("mmi/AppDefs.h") + "\r\n\r\n\r\n  SCR_APP=APP_BASE,\r\n");

  fs::create_directories(P("out"));
  const std::string backslashed = P("out") + "\\new.db";
  // A backslash ends the working directory as well as a slash does.
  ASSERT_EQ(Run(1, {"x", "b_", P("mmi/AppDefs.h")}, backslashed), 0) << err_;
  EXPECT_THAT(out_, HasSubstr("The working DB DIR is " + P("out") + "\\\n"));
  // A single-file source leaves the comma off.
  EXPECT_EQ(Read(P("out/b_SCR.dbg")), "\r\n//" + P("mmi/AppDefs.h") + "\r\n\r\n\r\n  SCR_APP=APP_BASE\r\n");  // one file
  EXPECT_TRUE(fs::exists(P("out/new.db")));

  // Without a separator the debug files go to the current directory.
  const fs::path previous = fs::current_path();
  // The output is a bare name, so the run happens inside dir_ to keep the debug files in the
  // temporary folder.
  fs::current_path(dir_);
  const int result = Run(1, {"x", "c_", P("mmi")}, "bare.db");
  fs::current_path(previous);
  ASSERT_EQ(result, 0) << err_;
  EXPECT_THAT(out_, HasSubstr("The working DB DIR is \n"));
  EXPECT_TRUE(fs::exists(P("c_SCR.dbg")));
  // The new screen enum is written to the prefix's file plus "_new.DBG"; SCR_APP = APP_BASE gives
  // 1000.
  EXPECT_EQ(Read(P("c_SCR.dbg_new.DBG")), "SCR_APP\t=\t1000\r\n");
}

TEST_F(CustomInfoJobTest, FailureRows) {
  struct Row {
    const char* name;
    std::string custom;  // the custom header's text
    const char* error;   // the last line on standard error
  };
  // Each row must end in -2 with its error as the last line on standard error, and must not create
  // new.db.
  const std::vector<Row> rows = {
      {"no custom modules", std::string(kBasics) + "enum sap_type { SAP_X = 3 };\n",
       "Error: Custom Module ID definition does not exist.\n"},
      {"syntax", std::string(kBasics) + "struct {", "Error: Reading custom_data error!\n"},
      {"nvram", std::string(kBasics) + kCustomTables + "BEGIN_NVRAM_DATA\nLID_BIT 2 NV_NONE foo * 1 { };\nEND_NVRAM_DATA\n",
       "Error: custom NVRAM DATA is invalid.\n"},
      {"illegal message id", std::string(kBasics) + kCustomTables + "enum msg_type { FOO_ID = 3 };\n",
       "Error: Illegal message ID: FOO_ID\n"},
  };
  for (const Row& row : rows) {
    Write("custom.h", row.custom);
    EXPECT_EQ(Run(0), -2) << row.name;
    EXPECT_TRUE(err_.ends_with(row.error)) << row.name << ": " << err_;
    // Every row fails before the database is written.
    EXPECT_FALSE(fs::exists(P("new.db"))) << row.name;
  }
  Write("custom.h", std::string(kBasics) + kCustomTables);
  // A source path that cannot be listed stops the job with the screen-ID error alone.
  EXPECT_EQ(Run(0, {"x", "p_", P("no_such_mmi")}), -2);
  EXPECT_EQ(err_, "Error: Fail to parse screen IDs\n");
  // The output directory does not exist, so the write fails and no success line is printed.
  EXPECT_EQ(Run(0, {}, P("no/such/dir/new.db")), -2);
  EXPECT_EQ(err_, "Error: Create Information file \" " + P("no/such/dir/new.db") + " \" failed\n");
  EXPECT_THAT(out_, Not(HasSubstr("successfully")));
  // The enum file is opened before any parsing, so its failure is reported with the open error.
  EXPECT_EQ(Job([](int argc, char** argv) { return CustomInfoJob(argc, argv, 0); },
                {"-cm", P("new.db"), P("info.db"), P("custom.h"), P("no/such/new.enum")}),
            -2);
  EXPECT_EQ(err_, "Open file " + P("no/such/new.enum") + " failed.\n");
  // info.db still exists, so the run gets past the existence checks and fails in the read instead.
  Write("info.db", "not a database");
  EXPECT_EQ(Run(0), -2);
  EXPECT_THAT(err_, HasSubstr("Error: Read file " + P("info.db") + " failed.\n"));
}

TEST_F(CustomInfoJobTest, UnverifiedInputGivesNoCheckFileAndMissingInputsEndTheProcess) {
  // Without the check file the input does not verify, so the output is written but not sealed.
  fs::remove(P("_info.db.check"));
  ASSERT_EQ(Run(0), 0) << err_;
  EXPECT_FALSE(fs::exists(P("_new.db.check")));
  // The header is looked for first, then the information file.
  std::vector<std::string> args = {"brix", "-cm", P("new.db"), P("gone.db"), P("gone.h"), P("new.enum")};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The header is checked before the information file, so only gone.h is reported; the process
  // exits rather than returning.
  EXPECT_EXIT(CustomInfoJob(6, argv.data(), 0), ::testing::ExitedWithCode(host::kExitStatusMinusOne), "^File .*gone.h does not exist.\n$");
  // A real header lets the run get past the first check and reach the information file.
  args[4] = P("custom.h");
  argv[4] = args[4].data();
  EXPECT_EXIT(CustomInfoJob(6, argv.data(), 0), ::testing::ExitedWithCode(host::kExitStatusMinusOne), "^File .*gone.db does not exist.\n$");
}

}  // namespace
}  // namespace brix
