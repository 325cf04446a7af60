// The MMI identifier collection over small source trees in a temporary folder: which files are read,
// the debug listing of each kind, every resolution form and warning, and the storing of both enums.
#include "mmi_collection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mmi_test_util.h"

namespace brix::mmi {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;

using mmi_test::FileBytes;

// Fixture over a temporary folder; the tests build sources with Write and check messages by
// reading the captured standard output.
class MmiCollectionTest : public mmi_test::TempFolderTest {
 protected:
  // Resolves one enum text against resource bases; returns the built screen and event enumerators.
  std::string Resolve(const std::string& text, Database& db) {
    std::vector<CandidateEnum> enums;
    MmiEnumReader reader;
    // A fresh reader per call, so no comment or enum state carries between calls; every enum of
    // the text goes in as one source file named "f".
    reader.Text(text, enums);
    ::testing::internal::CaptureStdout();
    // The debug path only seeds the listing files: the resolved enums are checked in dbg_new.DBG,
    // which this call writes.
    AddToDatabase({{"f", enums}}, db, P("dbg"));
    return ::testing::internal::GetCapturedStdout();
  }

};

// Endings match without case ("appdef.H") but must end the name exactly, so "appdefs.h~" and
// "defs.c" fail; fixed names must match whole, so "bootup.hpp" and "xwap.h.bak" fail.
TEST(MmiSourceName, EndingsAndFixedNamesWithoutCase) {
  for (const char* name : {"MyAppDefs.h", "appdef.H", "ScreenEnum.h", "bootup.h", "MMIDataType.h", "wap.h"}) {
    EXPECT_TRUE(IsMmiSourceName(name)) << name;
  }
  for (const char* name : {"myapp.h", "defs.c", "bootup.hpp", "xwap.h.bak", "appdefs.h~"}) {
    EXPECT_FALSE(IsMmiSourceName(name)) << name;
  }
}

// Files are visited in path order, a/ before b/; myapp.h is never named, and colorsEnum.h is read
// and printed but its RED, GREEN enum holds no screen or event, so it adds nothing to the listing.
TEST_F(MmiCollectionTest, TreeScanReadsQualifyingFilesInNameOrderAndListsKeptEnums) {
  Write("app/b/MyAppDefs.h", "typedef enum {\n SCR_ID_A = SCR_BASE_X,\n SCR_ID_B,\n EVT_ID_E\n} a;\n");
  Write("app/a/calculator.h", "enum c { SCR_CALC = CALC_BASE + 2 };\n");
  Write("app/a/myapp.h", "enum c { SCR_NOT_READ };\n");
  Write("app/a/colorsEnum.h", "enum c { RED, GREEN };\n");
  ::testing::internal::CaptureStdout();
  // The empty source entries add no search line; with no header stream given, the kCandidateHeader
  // listing lands in the debug file and no database is touched.
  ASSERT_TRUE(Collect({P("app"), "", ""}, nullptr, P("list.txt"), SourceKind::kCandidateHeader));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Search MMI def files from " + P("app") + "\n" + P("app/a/calculator.h") + "\n" +
                     P("app/a/colorsEnum.h") + "\n" + P("app/b/MyAppDefs.h") + "\nOutput debug for " +
                     P("list.txt") + "\n");
  // Each file's block is CRLF-separated: a blank line, "//" and the path, two more blank lines,
  // then each kept identifier indented two spaces, blanks removed and ending in a comma, events
  // included.
  EXPECT_EQ(FileBytes(P("list.txt")), "\r\n//" + P("app/a/calculator.h") + "\r\n\r\n\r\n  SCR_CALC=CALC_BASE+2,\r\n" +
                                            "\r\n//" + P("app/b/MyAppDefs.h") +
                                            "\r\n\r\n\r\n  SCR_ID_A=SCR_BASE_X,\r\n  SCR_ID_B,\r\n  EVT_ID_E,\r\n");
}

TEST_F(MmiCollectionTest, UnreadableSourcesAreReportedAndSkipped) {
  ::testing::internal::CaptureStdout();
  // A missing directory is only reported; the listing file is still created, empty.
  ASSERT_TRUE(Collect({P("missing")}, nullptr, P("list.txt"), SourceKind::kCandidateHeader));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("Can't open the directory:" + P("missing") + "\n"));
  EXPECT_EQ(FileBytes(P("list.txt")), "");
  // A candidate header whose listing cannot be appended fails the collection; the other kinds go on.
  ::testing::internal::CaptureStdout();
  // The listing path cannot be created here, so the append fails and Collect returns false.
  EXPECT_FALSE(Collect({P("missing")}, nullptr, P("no/such/list.txt"), SourceKind::kCandidateHeader));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("Can't create debug for "));
  Database db;
  ::testing::internal::CaptureStdout();
  // The same unwritable path under kTree still returns true.
  EXPECT_TRUE(Collect({P("missing")}, &db, P("no/such/list"), SourceKind::kTree));
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::CaptureStdout();
  // A missing single file is reported with "Fail to open:" and the run still succeeds.
  EXPECT_TRUE(Collect({P("gone.h")}, &db, P("list"), SourceKind::kFile));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("Fail to open:" + P("gone.h") + "\n"));
}

TEST_F(MmiCollectionTest, SingleFileListsScreensWithoutCommaAndWritesTheNewEnumFiles) {
  const std::string file = Write("Screens.txt", "enum s { SCR_A = SCR_BASE_X, SCR_B, EVT_ID_C };\n");
  Database db;
  // SCR_BASE_X resolves through this name, so SCR_A=100, SCR_B=101 and EVT_ID_C=102 by the running
  // value.
  db.target_types.enum_values.emplace("RESOURCE_BASE_SCR_X", 100);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(Collect({file}, &db, P("dbg"), SourceKind::kFile));
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Under kFile, screen lines lose their trailing comma while event lines keep it.
  EXPECT_EQ(FileBytes(P("dbg")), "\r\n//" + file + "\r\n\r\n\r\n  SCR_A=SCR_BASE_X\r\n  SCR_B\r\n  EVT_ID_C,\r\n");
  // The event enum's file replaces the screen enum's.
  EXPECT_EQ(FileBytes(P("dbg_new.DBG")), "EVT_ID_C\t=\t102\r\n");
  // Each enum's listing is written before its count line is printed: 2 screens, then 1 event.
  EXPECT_EQ(out, file + "\nOutput debug for " + P("dbg") + "\nOutput debug for " + P("dbg_new.DBG") +
                     "\nScreen id has been added into the database: 2 enums\nOutput debug for " +
                     P("dbg_new.DBG") + "\nEvent id has been added into the database: 1 enums\n");
}

TEST_F(MmiCollectionTest, ResourceBaseForms) {
  Database db;
  for (auto [name, value] : {std::pair{"RESOURCE_BASE_SCR_X", 100}, {"RESOURCE_BASE_CALL_NEW", 500},
                             {"RESOURCE_BASE_CALC", 700}, {"RESOURCE_BASE_PHB", 900}}) {
    db.target_types.enum_values.emplace(name, value);
  }
  // Traced: SCR_D=500+3=503, SCR_E drops the (U16) cast to give 700+1=701, SCR_F names its base
  // directly (900), SCR_G=SCR_B+2=101+2=103, SCR_H copies SCR_A (100) and SCR_I follows at 101.
  const std::string out = Resolve(
      "enum a { SCR_A = SCR_BASE_X, SCR_B, SCR_C };\n"             // X_BASE is RESOURCE_BASE_X
      "enum b { SCR_D = CALL_BASE_NEW + 3, SCR_E = (U16)(CALC_BASE + 1), SCR_F = RESOURCE_BASE_PHB };\n"
      "enum c { SCR_G = SCR_B + 2, SCR_H = SCR_A, SCR_I };\n",     // bases built earlier, across enums
      db);
  // The enumerators come out in declaration order, not sorted by value.
  EXPECT_THAT(db.target_types.enums.at("mmi_screen_id_brix_enum").enumerators,
              ElementsAre(Pair("SCR_A", 100), Pair("SCR_B", 101), Pair("SCR_C", 102), Pair("SCR_D", 503),
                          Pair("SCR_E", 701), Pair("SCR_F", 900), Pair("SCR_G", 103), Pair("SCR_H", 100),
                          Pair("SCR_I", 101)));
  EXPECT_THAT(out, Not(HasSubstr("Warning")));
}

TEST_F(MmiCollectionTest, WarningsAndTheRunningValue) {
  Database db;
  db.target_types.enum_values.emplace("RESOURCE_BASE_SCR_X", 100);
  // Traced: SCR_A=5 is a plain number, so SCR_B has no running value; SCR_C restarts at 100 and
  // SCR_D takes 101. enum d starts implicitly at 0, so the second SCR_K is 2; EVT_ID_M is 0 and
  // EVT_ID_N takes the screen SCR_C's 100.
  const std::string out = Resolve(
      "enum a { SCR_A = 5, SCR_B, SCR_C = SCR_BASE_X, SCR_D };\n"   // illegal, skipped, resolved again
      "enum b { SCR_E = SCR_BASE_NONE, SCR_F };\n"                  // unknown base
      "enum c { SCR_G = SCR_NONE + 1, SCR_H = SCR_BASE_X + 0x10, SCR_I + 1, SCR_J = SCR_C + 1 + 1 };\n"
      "enum d { SCR_K, SCR_L, SCR_K };\n"                           // a name again
      "enum e { EVT_ID_M, EVT_ID_N = SCR_C };\n",                   // an event based on a screen
      db);
  // SCR_BASE_NONE maps to an absent base, while SCR_NONE is neither a base form nor a built name;
  // a hex offset, a missing '=' and two offsets are each refused. The replace message ends in a
  // space.
  EXPECT_EQ(out,
            "Warning: Illegal operation: SCR_A=5\n"
            "Warning: Skip SCR_B due to the previous errors\n"
            "Warning: Fail to add screen enum ID, SCR_BASE_NONE: Resource base is unknown\n"
            "Warning: Skip SCR_F due to the previous errors\n"
            "Warning: Fail to add screen enum ID, SCR_NONE: Resource base is not found\n"
            "Warning: Fail to add screen enum ID, SCR_H=SCR_BASE_X+0x10: Incompatible syntax\n"
            "Warning: Fail to add screen enum ID, SCR_I+1: Unknown syntax\n"
            "Warning: Fail to add screen enum ID, SCR_J=SCR_C+1+1: Incompatible syntax\n"
            "Warning: SCR_K has existed. Replace with new value: 2 \n"
            "Output debug for " + P("dbg_new.DBG") + "\n"
            "Screen id has been added into the database: 4 enums\n"
            "Output debug for " + P("dbg_new.DBG") + "\n"
            "Event id has been added into the database: 2 enums\n");
  // The screen count of 4 is C, D, K and L; the second SCR_K keeps the first one's position.
  EXPECT_THAT(db.target_types.enums.at("mmi_screen_id_brix_enum").enumerators,
              ElementsAre(Pair("SCR_C", 100), Pair("SCR_D", 101), Pair("SCR_K", 2), Pair("SCR_L", 1)));
  EXPECT_THAT(db.target_types.enums.at("mmi_event_id_brix_enum").enumerators, ElementsAre(Pair("EVT_ID_M", 0), Pair("EVT_ID_N", 100)));
}

// Screens and events of one enum share the running value in declaration order, as the compiler numbers
// them; the screens of a dropped list move it on without being stored.
TEST_F(MmiCollectionTest, OneRunningValueInDeclarationOrder) {
  Database db;
  db.target_types.enum_values.emplace("RESOURCE_BASE_SCR_X", 100);
  // Traced: SCR_A=100, EVT_ID_B=101, SCR_C=102; then EVT_ID_D=100+10=110, and SCROLL_E empties
  // enum b's screen list, so SCROLL_E (111) and SCR_F are dropped while still counted by the
  // running value.
  const std::string out = Resolve(
      "enum a { SCR_A = SCR_BASE_X, EVT_ID_B, SCR_C };\n"
      "enum b { EVT_ID_D = SCR_BASE_X + 10, SCROLL_E, SCR_F = 5, EVT_ID_G };\n",
      db);
  EXPECT_THAT(db.target_types.enums.at("mmi_screen_id_brix_enum").enumerators,
              ElementsAre(Pair("SCR_A", 100), Pair("SCR_C", 102)));
  EXPECT_THAT(db.target_types.enums.at("mmi_event_id_brix_enum").enumerators,
              ElementsAre(Pair("EVT_ID_B", 101), Pair("EVT_ID_D", 110)));
  // The dropped SCR_F = 5 is not reported, but it stops the running value for EVT_ID_G.
  EXPECT_THAT(out, Not(HasSubstr("Illegal")));
  EXPECT_THAT(out, HasSubstr("Warning: Skip EVT_ID_G due to the previous errors\n"));
}

TEST_F(MmiCollectionTest, StoringAppendsToAnExistingEnumAndCopiesToThePcSide) {
  Database db;
  // A screen enum already in the target model, size 1 and align 1, holding SCR_A at 50.
  EnumInfo present;
  present.name = "mmi_screen_id_brix_enum";
  present.size = 1;
  present.align = 1;
  present.enumerators = {{"SCR_OLD", 7}, {"SCR_A", 50}};
  db.target_types.enums.emplace(present.name, present);
  db.target_types.enum_values.emplace("RESOURCE_BASE_SCR_X", 100);
  db.pc_types.enum_values.emplace("PC_ONLY", 1);
  // SCR_A resolves to 100, but the stored SCR_A keeps 50 and is not added again; SCR_B still
  // follows the resolved 100 to 101.
  Resolve("enum a { SCR_A = SCR_BASE_X, SCR_B };\n", db);
  const EnumInfo& screens = db.target_types.enums.at("mmi_screen_id_brix_enum");
  EXPECT_THAT(screens.enumerators, ElementsAre(Pair("SCR_OLD", 7), Pair("SCR_A", 50), Pair("SCR_B", 101)));
  // Storing sets size to 4 and align to 0 whatever the enum held.
  EXPECT_EQ(screens.size, 4);
  EXPECT_EQ(screens.align, 0);
  // The PC type model gets copies of both enums, and its value table ends equal to the target's.
  EXPECT_EQ(db.pc_types.enums.at("mmi_screen_id_brix_enum"), screens);
  EXPECT_TRUE(db.pc_types.enums.count("mmi_event_id_brix_enum"));
  EXPECT_EQ(db.target_types.enum_values.at("SCR_B"), 101);
  EXPECT_EQ(db.pc_types.enum_values, db.target_types.enum_values);
  // The file holds the whole stored screen enum, old entries first; no event listing replaced it.
  EXPECT_EQ(FileBytes(P("dbg_new.DBG")), "SCR_OLD\t=\t7\r\nSCR_A\t=\t50\r\nSCR_B\t=\t101\r\n");
}

}  // namespace
}  // namespace brix::mmi
