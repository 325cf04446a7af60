// The -c job over small headers written to a temporary folder: argument counts, every row of the
// failure table, the message, module, trace-class and SAP tables, version entries and the enum file.
#include "target_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database_file.h"
#include "test_files.h"

namespace brix {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The parts of a minimal firmware header, in the order they are written; a test replaces some.
const std::vector<std::pair<std::string, std::string>> kBaseHeader = {
    {"types",
     "typedef unsigned char kal_uint8;\ntypedef unsigned short kal_uint16;\n"
     "typedef enum { KAL_FALSE, KAL_TRUE } kal_bool;\n"},
    {"tst",
     "typedef struct { kal_uint8 a; } tst_log_prim_header_struct;\n"
     "typedef struct { kal_uint8 a; } tst_index_trace_header_struct;\n"
     "struct tst_prompt_trace_header_struct { kal_uint8 a; };\n"
     "typedef struct { kal_uint8 a; } tst_command_header_struct;\n"},
    {"tst_cmd",
     "typedef enum { TST_ECHO, TST_PLAIN } tst_command_type;\n"
     "typedef struct { kal_uint8 s; } tst_echo_struct;\n"
     "typedef int tst_plain_struct;\n"},
    {"modules", "typedef enum { TASK_A = 1, TASK_B = 2, TASK_A2 = 1 } module_type;\n"},
    {"custom", "enum custom_module_type { TASK_C = 2, TASK_D = 9 };\n"},
    {"saps", "enum sap_type { SAP_X = 3, SAP_Y = 4, SAP_X2 = 3 };\n"},
    {"traces", "typedef enum { TC_INFO, TC_FAULT } trace_class_enum;\n"},
    {"msgs", "enum msg_type { MSG_TAG_BEGIN, MSG_ID_FOO = 5, MSG_ID_BAR_REQ, MSG_ID_GONE = 5, MSG_ID_LOST = 7 };\n"},
    {"carriers",
     "typedef struct { kal_uint16 v; } foo_struct;\ntypedef struct { kal_uint8 b[3]; } bar_req_struct;\n"
     "struct gone_struct { int x; };\n"},
    {"nvram",
     "enum { NV_FOO_LID = 1 };\n"
     "BEGIN_NVRAM_DATA\nLID_BIT 2 NV_FOO_LID foo_struct * 3 { v : \"value\" { };};\nEND_NVRAM_DATA\n"},
};

// Target: 2-byte shorts. PC: 4-byte shorts, so that each platform's layout shows.
const char kTargetConfig[] = "SHORT_SIZE 2; SHORT_ALIGN 2;\n";
// The PC platform doubles the short size, so a value built from shorts differs between the two
// tables: foo_struct (one kal_uint16) is 2 bytes on the target and 4 on the PC, as the message
// test checks.
const char kPcConfig[] = "SHORT_SIZE 4; SHORT_ALIGN 4;\n";

// Each test gets its own temporary folder and fixed paths inside it. SetUp writes only the two
// configuration files, so every test must call WriteHeader before running the job, and may
// overwrite any file between runs.
class TargetJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty folder path would turn every path below into one at the filesystem root, such as
    // "/fw.h", so the test stops here instead.
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path().generic_string();
    header_ = dir_ + "/fw.h";
    target_cfg_ = dir_ + "/target.cfg";
    pc_cfg_ = dir_ + "/pc.cfg";
    db_ = dir_ + "/out.db";
    enum_ = dir_ + "/out.enum";
    WriteFile(target_cfg_, kTargetConfig);
    WriteFile(pc_cfg_, kPcConfig);
  }

  static void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode writes "\n" unchanged on every platform, which keeps the header's line count
    // exact for the NVRAM line-number test.
    std::ofstream(path, std::ios::binary) << text;
  }
  // In binary, or as text: then the "\r\n" line ends of a Windows text file read as "\n".
  static std::string ReadFile(const std::string& path, std::ios::openmode mode = std::ios::binary) {
    // The enum file is read with std::ios::in where its line layout is compared; the database and
    // header keep the binary default.
    std::ifstream in(path, mode);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Joins the parts in kBaseHeader order, so declarations always precede their users (carriers
  // after msgs, nvram last). A key not in kBaseHeader is ignored, and an empty replacement drops
  // that part, as the missing-module row does.
  void WriteHeader(const std::map<std::string, std::string>& replaced = {}) {
    std::string text;
    for (const auto& [key, part] : kBaseHeader) {
      auto it = replaced.find(key);
      text += it == replaced.end() ? part : it->second;
    }
    WriteFile(header_, text);
  }

  // Five job arguments; with the program name and "-c" the count is seven, the form without
  // version texts.
  std::vector<std::string> DefaultArgs() const { return {header_, target_cfg_, pc_cfg_, db_, enum_}; }

  // Static and without capture, so death tests can call it directly and match the child's standard
  // error.
  static int RunJob(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"brix", "-c"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Non-const data() gives the char* that argv needs; the pointers stay valid because `all` is
    // not changed until the call returns.
    for (std::string& a : all) argv.push_back(a.data());
    return TargetInfoJob(static_cast<int>(argv.size()), argv.data());
  }

  // Runs the job with standard output and error captured.
  int Run(const std::vector<std::string>& args) {
    // Cleared first, so a second Run in the same test checks only its own output.
    out_.str("");
    err_.str("");
    // Only text written through std::cout and std::cerr is captured; both old buffers are put back
    // before the result is returned so the test's own reporting prints normally.
    std::streambuf* old_out = std::cout.rdbuf(out_.rdbuf());
    std::streambuf* old_err = std::cerr.rdbuf(err_.rdbuf());
    int result = RunJob(args);
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    return result;
  }
  int Run() { return Run(DefaultArgs()); }

  // EXPECT rather than ASSERT, since a fatal assertion cannot return a value; a failed read yields
  // a default Database and the test carries on.
  Database ReadDb() {
    Database db;
    EXPECT_TRUE(ReadDatabaseFile(db_, db));
    return db;
  }

  host::TempDir temp_;
  std::string dir_, header_, target_cfg_, pc_cfg_, db_, enum_;
  std::stringstream out_, err_;
};

// True when `lines` appear in `text` as whole lines, in this order.
bool HasLinesInOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t from = 0;
  for (const std::string& line : lines) {
    // Each line is searched with its line end, so a listed line never matches the start of a
    // longer one.
    size_t at = text.find(line + "\n", from);
    while (at != std::string::npos && at != 0 && text[at - 1] != '\n') at = text.find(line + "\n", at + 1);
    if (at == std::string::npos) return false;
    // The next search starts past this match, so listed lines must appear in this order and a line
    // listed twice must appear twice.
    from = at + line.size() + 1;
  }
  return true;
}

TEST_F(TargetJobTest, WritesTheSealedDatabaseAndTheEnumFile) {
  WriteHeader();
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_TRUE(HasLinesInOrder(
      out_.str(), {"Reading target configuration succeeded.", "Reading PC configuration succeeded.",
                   "Reading data succeeded.", "Reading PC data succeeded.", "Start to parse the NVRAM DATA!",
                   "Creating file \"" + db_ + "\".", "Check " + db_, "Check DB result: 0", "Write DB result: 0",
                   "Create file \"" + db_ + "\" successfully. ", "Creating file \"" + enum_ + "\".",
                   "Create file \"" + enum_ + "\" successfully. "}))
      << out_.str();
  // Sealing leaves a check file beside the database, named from it with a leading "_" and a
  // ".check" suffix.
  EXPECT_TRUE(fs::exists(dir_ + "/_out.db.check"));

  Database db = ReadDb();
  for (const TypeDatabase* t : {&db.target_types, &db.pc_types}) {
    EXPECT_EQ(t->module_enum_name, "module_type");
    EXPECT_EQ(t->sap_enum_name, "sap_type");
    EXPECT_EQ(t->msg_enum_name, "msg_type");
    EXPECT_EQ(t->typedefs.count("TARGET_HW_VERSION_FOR_ORVANEL"), 0u);  // seven arguments: no versions
  }
  // The target table is platform 0 and the PC table platform 1.
  EXPECT_EQ(db.target_types.platform, 0u);
  EXPECT_EQ(db.pc_types.platform, 1u);
  EXPECT_EQ(db.pc_types.description.short_size, 4u);
  EXPECT_THAT(db.trace_classes, ElementsAre("TC_INFO", "TC_FAULT"));
  // From "LID_BIT 2 NV_FOO_LID foo_struct * 3": 2 becomes the version and 3 the record count.
  ASSERT_EQ(db.module_table.nvram_items.count("NV_FOO_LID"), 1u);
  EXPECT_EQ(db.module_table.nvram_items.at("NV_FOO_LID").record_count, 3u);
  EXPECT_EQ(db.module_table.nvram_items.at("NV_FOO_LID").version, 2);
  const StructInfo* foo = db.target_types.ResolveStruct("foo_struct");
  ASSERT_NE(foo, nullptr);
  // The quoted text after `v :` in the NVRAM entry lands as the note of foo_struct's first member.
  EXPECT_EQ(foo->members.at(0).note, "value");
}

TEST_F(TargetJobTest, MessagesTieEachIdToItsCarrierOnBothPlatforms) {
  WriteHeader();
  ASSERT_EQ(Run(), 0) << err_.str();
  Database db = ReadDb();
  std::vector<uint32_t> ids;
  for (const auto& [id, entry] : db.target_types.messages) ids.push_back(id);
  // MSG_TAG_BEGIN is skipped, MSG_ID_FOO is 5, MSG_ID_BAR_REQ follows at 6 and MSG_ID_LOST is 7.
  // Each carrier name is the part after MSG_ID_ in lower case plus "_struct", so BAR_REQ maps to
  // bar_req_struct.
  EXPECT_THAT(ids, ElementsAre(5u, 6u, 7u));
  const FieldInfo& foo = db.target_types.messages.at(5);  // MSG_ID_GONE = 5 does not replace it
  EXPECT_EQ(foo.type, 0x10000000u);
  EXPECT_EQ(foo.type_name, "foo_struct");
  // One kal_uint16, 2 bytes with 2-byte alignment on the target; the PC entry below is 4 from its
  // configuration.
  EXPECT_EQ(foo.size, 2u);
  EXPECT_EQ(foo.align, 2);
  EXPECT_EQ(foo.name, "");
  EXPECT_EQ(db.pc_types.messages.at(5).size, 4u);
  EXPECT_EQ(db.target_types.messages.at(6).type_name, "bar_req_struct");
  // Three kal_uint8 elements: 3 bytes.
  EXPECT_EQ(db.target_types.messages.at(6).size, 3u);
  // MSG_ID_LOST has no carrier typedef: the entry says so and the job goes on.
  const FieldInfo& lost = db.target_types.messages.at(7);
  EXPECT_EQ(lost.type, 0x10000000u);
  EXPECT_EQ(lost.type_name, "");
  EXPECT_EQ(lost.size, 0xFFFFFFFFu);
  EXPECT_EQ(lost.align, 0xFE);
  EXPECT_EQ(db.pc_types.messages.size(), 3u);
}

TEST_F(TargetJobTest, MessageEnumBehindTwoTypedefsLosesItsTags) {
  // The enum reaches msg_type through m_t and a second typedef; the message is still found, and
  // both MSG_TAG_ constants disappear from the m_tag enum itself on both platforms.
  WriteHeader({{"msgs", "typedef enum m_tag { MSG_TAG_FIRST, MSG_ID_FOO = 5, MSG_TAG_LAST } m_t;\n"
                        "typedef m_t msg_type;\n"}});
  ASSERT_EQ(Run(), 0) << err_.str();
  Database db = ReadDb();
  EXPECT_EQ(db.target_types.messages.size(), 1u);
  EXPECT_EQ(db.target_types.messages.at(5).type_name, "foo_struct");
  for (const TypeDatabase* t : {&db.target_types, &db.pc_types}) {
    ASSERT_EQ(t->enums.count("m_tag"), 1u);
    EXPECT_THAT(t->enums.at("m_tag").enumerators, ElementsAre(std::pair<Ident, int32_t>("MSG_ID_FOO", 5)));
  }
}

TEST_F(TargetJobTest, CustomModulesReplaceStandardOnesOfTheSameId) {
  WriteHeader();
  ASSERT_EQ(Run(), 0) << err_.str();
  Database db = ReadDb();
  std::vector<std::pair<uint32_t, std::string>> modules;
  for (const auto& [id, m] : db.module_table.modules) {
    modules.emplace_back(id, m.name);
    EXPECT_EQ(m.id, id);
    // Each module entry has zero flags and zero class bytes.
    EXPECT_EQ(m.flag1, 0);
    EXPECT_EQ(m.flag2, 0);
    EXPECT_EQ(m.class_bytes, (std::array<uint8_t, 16>{}));
  }
  // TASK_A2 repeats id 1 and does not displace TASK_A; custom TASK_C takes id 2 from TASK_B and
  // TASK_D adds id 9.
  EXPECT_THAT(modules, ElementsAre(std::pair<uint32_t, std::string>(1, "TASK_A"),
                                   std::pair<uint32_t, std::string>(2, "TASK_C"),
                                   std::pair<uint32_t, std::string>(9, "TASK_D")));
  std::vector<std::pair<uint32_t, std::string>> saps;
  for (const auto& [id, s] : db.module_table.saps) {
    saps.emplace_back(id, s.name);
    // Each SAP entry has kind 4 here.
    EXPECT_EQ(s.kind, 4);
  }
  // SAP_X2 repeats id 3, so SAP_X stays.
  EXPECT_THAT(saps, ElementsAre(std::pair<uint32_t, std::string>(3, "SAP_X"),
                                std::pair<uint32_t, std::string>(4, "SAP_Y")));
}

TEST_F(TargetJobTest, NineArgumentsAddVersionEntriesButKeepAnExistingTypedef) {
  // Index 8 is the "carriers" part; reordering kBaseHeader would change it. The extra typedef
  // makes the software version name exist before the job adds versions.
  WriteHeader({{"carriers", kBaseHeader[8].second + "typedef int TARGET_SW_VERSION_FOR_ORVANEL;\n"}});
  std::vector<std::string> args = DefaultArgs();
  args.push_back("HW.1 rev B");
  args.push_back("SW.22");
  ASSERT_EQ(Run(args), 0) << err_.str();
  Database db = ReadDb();
  for (const TypeDatabase* t : {&db.target_types, &db.pc_types}) {
    ASSERT_EQ(t->typedefs.count("TARGET_HW_VERSION_FOR_ORVANEL"), 1u);
    const FieldInfo& hw = t->typedefs.at("TARGET_HW_VERSION_FOR_ORVANEL");
    EXPECT_EQ(hw.type, 0x18001u);
    // The hardware version entry is typed as kal_bool, with 4-byte size and alignment on both
    // platforms even though they differ in short size.
    EXPECT_EQ(hw.type_name, "kal_bool");
    EXPECT_EQ(hw.name, "HW.1 rev B");
    EXPECT_EQ(hw.size, 4u);
    EXPECT_EQ(hw.align, 4);
    // The existing typedef is kept, so its name stays the typedef's own name rather than "SW.22".
    EXPECT_EQ(t->typedefs.at("TARGET_SW_VERSION_FOR_ORVANEL").name, "TARGET_SW_VERSION_FOR_ORVANEL");
  }
}

TEST_F(TargetJobTest, OnlySevenOrNineArgumentsAreAccepted) {
  WriteHeader();
  std::vector<std::string> args = DefaultArgs();
  args.insert(args.end(), {"v1", "v2", "v3", "v4"});
  // Argument counts (program and option included) 2 to 12, except 7 and 9.
  for (size_t count = 0; count <= args.size(); ++count) {
    // Five and seven job arguments are the seven and nine totals the job accepts.
    if (count == 5 || count == 7) continue;
    EXPECT_EQ(Run(std::vector<std::string>(args.begin(), args.begin() + static_cast<long>(count))), -1)
        << count + 2;
    // A wrong count prints nothing on either stream.
    EXPECT_EQ(out_.str() + err_.str(), "");
  }
  // No run reached the database, so it was never created.
  EXPECT_FALSE(fs::exists(db_));
}

TEST_F(TargetJobTest, EnumFilePadsNamesToColumnSeventy) {
  const std::string n69(69, 'A'), n70(70, 'B'), n71(71, 'C');
  // Names of 69, 70 and 71 characters straddle column 70, and n71 takes 8 because it follows n70's
  // 7.
  WriteHeader({{"saps", "enum sap_type { SAP_X = 3 };\nenum long_names { " + n69 + " = -12, " + n70 + " = 7, " +
                            n71 + " };\n"}});
  ASSERT_EQ(Run(), 0) << err_.str();
  std::string text = ReadFile(enum_, std::ios::in);
  // 69 characters get one blank; 70 or more get none, so the value follows the name directly.
  EXPECT_THAT(text, HasSubstr(n69 + " -12\n"));
  EXPECT_THAT(text, HasSubstr(n70 + "7\n"));
  EXPECT_THAT(text, HasSubstr(n71 + "8\n"));
  // SAP_X has 5 characters and gets 65 blanks to reach column 70; the leading newline makes it a
  // whole line.
  EXPECT_THAT(text, HasSubstr("\nSAP_X" + std::string(65, ' ') + "3\n"));
  // One line per enumeration constant, in ascending name order.
  std::vector<std::string> names;
  std::istringstream lines(text);
  // Names of 70 or more characters have no blank, so their key also holds the value digits; the
  // order test still compares them by their names first.
  for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find(' ')));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The line count equals every constant of the database, from all enums, not only long_names.
  EXPECT_EQ(names.size(), ReadDb().target_types.enum_values.size());
}

// Far more lines than one write holds, with names around column 70 and the extreme values.
TEST(EnumFileTest, ManyConstantsReadAsOneList) {
  TypeDatabase target;
  for (int i = 0; i < 3000; ++i) {
    // The first two values are the int32_t extremes; the rest alternate sign times 7919, e.g. i=2
    // gives -15838 and i=3 gives 23757, and i=2999 gives 23749081, well inside the range.
    const int32_t value = i == 0 ? INT32_MIN : i == 1 ? INT32_MAX : (i % 2 ? i : -i) * 7919;
    // Names are "E", the index and up to 89 x's, so lengths run well past 70 and the index digits
    // keep every name distinct.
    target.enum_values.emplace("E" + std::to_string(i) + std::string(static_cast<size_t>(i % 90), 'x'), value);
  }
  std::string expected;
  for (const auto& [name, value] : target.enum_values) {
    // Built in the container's own order, so this pins the written order to it.
    expected += name.str() + std::string(name.size() < 70 ? 70 - name.size() : 0, ' ') + std::to_string(value) + "\n";
  }
  // More than 196608 bytes must be written for the test to mean anything.
  ASSERT_GT(expected.size(), size_t{3} << 16);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(target_steps::WriteEnumFile(file, target));
  std::rewind(file);
  // One byte larger than expected, so any extra written byte shows as a size mismatch.
  std::string written(expected.size() + 1, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written, expected);
}

struct TraceCase {
  int count;
  bool through_typedef;
  bool accepted;
};

class TraceClassTest : public TargetJobTest, public ::testing::WithParamInterface<TraceCase> {};

// Sixteen trace classes are accepted and seventeen rejected, whether the enum is named directly or
// reached through a typedef.
TEST_P(TraceClassTest, AtMostSixteenClasses) {
  const TraceCase& c = GetParam();
  std::string list;
  // Builds "TC_0, TC_1, ..." up to count minus one.
  for (int i = 0; i < c.count; ++i) list += (i ? ", TC_" : "TC_") + std::to_string(i);
  WriteHeader({{"traces", c.through_typedef ? "enum tc_tag { " + list + " }; typedef enum tc_tag trace_class_enum;\n"
                                            : "enum trace_class_enum { " + list + " };\n"}});
  if (c.accepted) {
    ASSERT_EQ(Run(), 0) << err_.str();
    Database db = ReadDb();
    ASSERT_EQ(db.trace_classes.size(), static_cast<size_t>(c.count));
    // The classes keep their declared order, so TC_15 is last for sixteen.
    EXPECT_EQ(db.trace_classes.back(), "TC_" + std::to_string(c.count - 1));
  } else {
    EXPECT_EQ(Run(), -2);
    EXPECT_EQ(err_.str(), "Error: Too many trace class definition.\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, TraceClassTest,
                         ::testing::Values(TraceCase{16, false, true}, TraceCase{16, true, true},
                                           TraceCase{17, false, false}, TraceCase{17, true, false}));

struct FailureCase {
  // The name becomes the test suffix, so it must be unique and made of letters, digits and
  // underscores.
  std::string name;
  std::map<std::string, std::string> replaced;
  std::string stderr_text;
};

class TargetJobFailureTest : public TargetJobTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TargetJobFailureTest, StopsWithItsMessageAndWritesNothing) {
  const FailureCase& c = GetParam();
  WriteHeader(c.replaced);
  EXPECT_EQ(Run(), -2);
  EXPECT_EQ(err_.str(), c.stderr_text);
  EXPECT_THAT(out_.str(), Not(HasSubstr("Creating file")));
  // Both outputs stay as opening them left them: empty.
  EXPECT_EQ(ReadFile(db_), "");
  EXPECT_EQ(ReadFile(enum_), "");
}

// Removes the whole line naming `missing`. On the first line rfind returns npos and npos + 1 wraps
// to 0, so the cut starts at the text's start.
const std::string kTstWithout(const std::string& missing) {
  std::string tst = kBaseHeader[1].second;
  size_t at = tst.find(missing);
  size_t begin = tst.rfind('\n', at) + 1;
  return tst.substr(0, begin) + tst.substr(tst.find('\n', at) + 1);
}

// A pointer or array typedef does not count as a header struct, while a carrier may be a plain
// typedef such as tst_plain_struct. The command carrier message has no final period. FOO_ID is
// reported because it starts with neither MSG_ID_ nor MSG_TAG_. Module ids behind two typedefs are
// not found, though message ids are.
INSTANTIATE_TEST_SUITE_P(
    Rows, TargetJobFailureTest,
    ::testing::Values(
        FailureCase{"NoLogPrimHeader",
                    {{"tst", kTstWithout("tst_log_prim_header_struct")}},
                    "Error: struct \"tst_log_prim_header_struct\" is not defined.\n"},
        FailureCase{"NoCommandHeader",
                    {{"tst", kTstWithout("tst_command_header_struct")}},
                    "Error: struct \"tst_command_header_struct\" is not defined.\n"},
        FailureCase{"HeaderIsPointerTypedef",
                    {{"tst", kTstWithout("tst_index_trace_header_struct") +
                                 "typedef struct { int a; } *tst_index_trace_header_struct;\n"}},
                    "Error: struct \"tst_index_trace_header_struct\" is not defined.\n"},
        FailureCase{"HeaderIsArrayTypedef",
                    {{"tst", kTstWithout("tst_command_header_struct") +
                                 "typedef struct { int a; } tst_command_header_struct[2];\n"}},
                    "Error: struct \"tst_command_header_struct\" is not defined.\n"},
        FailureCase{"NoCommandEnum",
                    {{"tst_cmd", "typedef int tst_command_type;\n"}},
                    "Error: enum \"tst_command_type\" is not defined.\n"},
        FailureCase{"CommandWithoutCarrier",
                    {{"tst_cmd", "enum tst_command_type { TST_ECHO, TST_GET_INFO };\n"
                                 "typedef struct { kal_uint8 s; } tst_echo_struct;\n"}},
                    "Error: struct tst_get_info_struct is not defined\n"},
        FailureCase{"NoMessageEnum", {{"msgs", "enum msg_kind { MSG_ID_FOO };\n"}},
                    "Error: Message ID definition does not exist.\n"},
        FailureCase{"IllegalMessageId", {{"msgs", "enum msg_type { MSG_ID_FOO, FOO_ID, BAR_ID };\n"}},
                    "Error: Illegal message ID: FOO_ID\n"},
        FailureCase{"NoModuleEnum", {{"modules", ""}, {"custom", ""}},
                    "Error: Module ID definition does not exist.\n"},
        FailureCase{"ModuleEnumBehindTwoTypedefs",
                    {{"modules", "enum m_tag { TASK_A }; typedef enum m_tag m1; typedef m1 module_type;\n"}},
                    "Error: Module ID definition does not exist.\n"},
        FailureCase{"NoTraceClassEnum", {{"traces", ""}}, "Error: Trace class definition does not exist.\n"},
        FailureCase{"NoSapEnum", {{"saps", "typedef int sap_type;\n"}}, "Error: Sap ID definition does not exist.\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(TargetJobTest, NvramErrorsArePrintedAndFailTheJob) {
  const std::string nvram = "# 7 \"nv.h\" 1\nBEGIN_NVRAM_DATA\nLID_BIT NV_BAD_LID foo_struct * 1 {};\n"
                            "END_NVRAM_DATA\n";
  WriteHeader({{"nvram", nvram}});
  std::string text = ReadFile(header_);
  // The declaration stands on the third line of the NVRAM part.
  size_t line = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1;
  EXPECT_EQ(Run(), -2);
  const std::string message = "NVramID: NV_BAD_LID, is invalid or undefined\n";
  // Each message carries its own line end, so every reported line is followed by an empty one.
  EXPECT_EQ(err_.str(), std::to_string(line) + ": " + message + "\n\"nv.h\": line 8: " + message +
                            "\nError: NVRAM DATA is invalid.\n");
  EXPECT_EQ(ReadFile(db_), "");
  EXPECT_THAT(out_.str(), Not(HasSubstr("Creating file")));
}

TEST_F(TargetJobTest, ConfigurationErrorsNameTheirPlatform) {
  WriteHeader();
  WriteFile(target_cfg_, "INT_SIZE 4;\nPOINTER_SIZE 0;\n");
  EXPECT_EQ(Run(), -2);
  EXPECT_EQ(err_.str(), "Error: Line 2: syntax error\nError: Reading target configuration error!\n");
  EXPECT_EQ(out_.str(), "");

  WriteFile(target_cfg_, kTargetConfig);
  WriteFile(pc_cfg_, "// only a comment\n");
  EXPECT_EQ(Run(), -2);
  // The target line has already printed success when the PC configuration fails.
  EXPECT_THAT(err_.str(), HasSubstr("syntax error\nError: Reading PC configuration error!\n"));
  EXPECT_EQ(out_.str(), "Reading target configuration succeeded.\n");
}

TEST_F(TargetJobTest, HeaderParseErrorsArePrintedWithSingleBackslashes) {
  // The marker holds doubled backslashes, as in the preprocessed header; "int 5;" then makes the
  // parse fail.
  WriteHeader({{"types", "# 1 \"C:\\\\fw\\\\inc\\\\bad.h\"\n" + kBaseHeader[0].second + "int 5;\n"}});
  EXPECT_EQ(Run(), -2);
  EXPECT_THAT(err_.str(), HasSubstr("C:\\fw\\inc\\bad.h"));
  EXPECT_THAT(err_.str(), Not(HasSubstr("\\\\")));
  EXPECT_TRUE(HasLinesInOrder(err_.str(), {"Error: Reading data error!"}));
  EXPECT_THAT(out_.str(), Not(HasSubstr("Reading data succeeded.")));
}

TEST_F(TargetJobTest, FilesThatCannotBeOpenedAreNamedInOrder) {
  WriteHeader();
  const std::string bad_enum = dir_ + "/missing/out.enum";
  // Every input and the enum file are opened before any reading, so an enum folder that does not
  // exist stops the job first.
  EXPECT_EQ(Run({header_, target_cfg_, pc_cfg_, db_, bad_enum}), -2);
  EXPECT_EQ(err_.str(), "Open file " + bad_enum + " failed.\n");
  // A folder in place of the PC configuration comes before the enum file.
  fs::create_directory(dir_ + "/pcdir");
  EXPECT_EQ(Run({header_, target_cfg_, dir_ + "/pcdir", db_, bad_enum}), -2);
  EXPECT_EQ(err_.str(), "Open file " + dir_ + "/pcdir failed.\n");
  // The opening failure comes before any configuration is read, so standard output stays empty.
  EXPECT_EQ(out_.str(), "");
}

TEST_F(TargetJobTest, AnUnwritableDatabaseIsAFailure) {
  WriteHeader();
  const std::string bad_db = dir_ + "/missing/out.db";
  EXPECT_EQ(Run({header_, target_cfg_, pc_cfg_, bad_db, enum_}), -2);
  // The message keeps a blank inside each quote.
  EXPECT_EQ(err_.str(), "Error: Create Information file \" " + bad_db + " \" failed\n");
  EXPECT_THAT(out_.str(), Not(HasSubstr("successfully")));
  // The enum file was opened but never written, since the database step comes first.
  EXPECT_EQ(ReadFile(enum_), "");
}

TEST_F(TargetJobTest, AFailedJobKeepsThePreviousDatabase) {
  WriteFile(db_, "previous good database");
  WriteHeader({{"types", kBaseHeader[0].second + "int 5;\n"}});
  EXPECT_EQ(Run(), -2);
  EXPECT_EQ(ReadFile(db_), "previous good database");
  // A database that cannot replace the old one (a folder stands there) leaves no partial file either.
  const std::string folder = dir_ + "/folder.db";
  fs::create_directory(folder);
  WriteHeader();
  EXPECT_EQ(Run({header_, target_cfg_, pc_cfg_, folder, enum_}), -2);
  EXPECT_EQ(err_.str(), "Error: Create Information file \" " + folder + " \" failed\n");
  EXPECT_TRUE(fs::is_directory(folder));
  // No "<name>.tmp" is left beside the folder after the failed replacement.
  EXPECT_FALSE(fs::exists(folder + ".tmp"));
}

TEST_F(TargetJobTest, AFailedSealIsAFailure) {
  WriteHeader();
  // A folder at the check file's path makes sealing fail.
  fs::create_directory(dir_ + "/_out.db.check");  // the check file cannot be written
  EXPECT_EQ(Run(), -2);
  EXPECT_THAT(err_.str(), HasSubstr("Error: Create Information file \" " + db_ + " \" failed\n"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("successfully")));
}

TEST_F(TargetJobTest, AnUnwritableEnumFileIsAFailure) {
  WriteHeader();
  // /dev/full opens but fails every write, so only the enum step fails.
  EXPECT_EQ(Run({header_, target_cfg_, pc_cfg_, db_, "/dev/full"}), -2);
  EXPECT_EQ(err_.str(), "Error: Creat /dev/full failed\n");
  // The database was already written before the enum file failed.
  EXPECT_THAT(out_.str(), HasSubstr("Create file \"" + db_ + "\" successfully. \n"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("Create file \"/dev/full\"")));
}

using TargetJobDeathTest = TargetJobTest;

// The exit status the parent sees for exit(-1).
const ::testing::ExitedWithCode ExitedWithMinusOne(host::kExitStatusMinusOne);

TEST_F(TargetJobDeathTest, AMissingInputEndsTheProcess) {
  WriteHeader();
  const std::string missing = dir_ + "/nowhere.h";
  // A missing header is named on standard error.
  EXPECT_EXIT(RunJob({missing, target_cfg_, pc_cfg_, db_, enum_}), ExitedWithMinusOne,
              // The child of a death test on Windows runs the test again, in a temporary folder of its own.
              "File .*/nowhere\\.h does not exist\\.");
  // The configuration files are reported on standard output, so nothing reaches standard error.
  EXPECT_EXIT(RunJob({header_, dir_ + "/none.cfg", pc_cfg_, db_, enum_}), ExitedWithMinusOne, "^$");
  EXPECT_EXIT(RunJob({header_, target_cfg_, dir_ + "/none.cfg", db_, enum_}), ExitedWithMinusOne,
              "^$");
  // None of the children created the database before ending.
  EXPECT_FALSE(fs::exists(db_));
}

}  // namespace
}  // namespace brix
