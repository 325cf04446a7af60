// Tests of the layer-1 validation language against a small type database.
#include "l1v_validation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database_file.h"
#include "host.h"
#include "jobs.h"
#include "test_files.h"

namespace brix::l1 {
namespace {

// Enumerators keep the order given here, which matters because name defaults are stored as
// positions in that order.
EnumInfo Enum(const char* name, std::vector<std::pair<const char*, int32_t>> values) {
  EnumInfo e;
  e.name = name;
  for (const auto& [n, v] : values) e.enumerators.emplace_back(n, v);
  return e;
}

// The type code defaults to 0; the checks under test read only the name and type_name.
FieldInfo Field(const char* name, const char* type_name, uint32_t type = 0) {
  FieldInfo f;
  f.name = name;
  f.type_name = type_name;
  f.type = type;
  return f;
}

}  // namespace

// Module ids behind a typedef; MSG_ID_SET is carried by set_struct, MSG_ID_BARE has no carrier and
// MSG_ID_LOST a carrier whose typedef is missing.
Database Fixture() {
  Database db;
  TypeDatabase& t = db.target_types;
  // MOD_PHY has value 7, so a group naming it gets module_id 7.
  t.enums.emplace("module_enum", Enum("module_enum", {{"MOD_NIL", 0}, {"MOD_PHY", 7}}));
  t.typedefs.emplace("module_type", Field("module_type", "module_enum", typecode::kTypedef));
  t.enums.emplace("sap_type", Enum("sap_type", {{"SAP_NIL", 0}}));
  t.enums.emplace("msg_type", Enum("msg_type", {{"MSG_ID_SET", 5}, {"MSG_ID_BARE", 6}, {"MSG_ID_LOST", 8}}));
  // The positions (0, 1, 2) differ from the values (4, 9, 2), so the tests can tell a default
  // stored by position from one stored by value.
  t.enums.emplace("band_enum", Enum("band_enum", {{"BAND_900", 4}, {"BAND_1800", 9}, {"BAND_1900", 2}}));
  t.typedefs.emplace("band_t", Field("band_t", "band_enum", typecode::kEnum));
  t.typedefs.emplace("set_struct_t", Field("set_struct_t", "set_struct", typecode::kStruct));
  StructInfo s;
  s.name = "set_struct";
  // level has no type name and so no enum, so a name default on it is reported. band names the
  // enum directly, and alias_band reaches it through band_t.
  s.members = {Field("level", ""), Field("band", "band_enum", typecode::kEnum),
               Field("alias_band", "band_t", typecode::kTypedef)};
  t.structs.emplace("set_struct", s);
  // Message 5 is carried by set_struct through the typedef set_struct_t. Message 8 names a typedef
  // that is absent, so its structure stays unknown and its members go unchecked.
  t.messages.emplace(5, Field("", "set_struct_t", typecode::kTypedef));
  t.messages.emplace(8, Field("", "lost_struct_t", typecode::kTypedef));
  return db;
}

namespace {

struct Parsed {
  // Each parse gets its own fixture, so stored groups never carry over between cases.
  Database db = Fixture();
  std::vector<std::string> errors;
  int validations = 0;
};

Parsed Parse(const std::string& text, ValidationPosition* carried = nullptr) {
  Parsed p;
  ValidationPosition fresh;
  // Without a carried position each parse starts at column 1. Passing one lets the column run on
  // from an earlier parse, as it does between the files of a walk.
  ParseValidations(text, "v.l1v", carried ? *carried : fresh, p.db,
                   [&p](const std::string& line) { p.errors.push_back(line); }, p.validations);
  return p;
}

const std::string kHeader = "{VALIDATION} TITLE = \"T\" MODULEID = MOD_PHY MSGID = MSG_ID_SET\n{PARAMETERS}\n";

TEST(L1Validation, SettingsInAnyOrder) {
  // The brackets in the title survive the parse; only the -l1v walk turns them into parentheses,
  // and only in titles that get a label.
  const char* title = "title = \"Power [dBm]\"";
  const char* module = "ModuleId = MOD_PHY";
  const char* message = "msgid = MSG_ID_SET";
  // All six orders of the three settings.
  const std::vector<std::vector<const char*>> orders = {{title, module, message}, {title, message, module},
                                                         {module, title, message}, {module, message, title},
                                                         {message, title, module}, {message, module, title}};
  for (const auto& order : orders) {
    Parsed p = Parse(std::string("{validation} ") + order[0] + " " + order[1] + " " + order[2] + " {Parameters}");
    ASSERT_EQ(p.errors, std::vector<std::string>());
    ASSERT_EQ(p.db.module_table.l1_points.size(), 1u);
    const L1PointGroup& g = p.db.module_table.l1_points[0];
    EXPECT_EQ(g.title, "Power [dBm]");
    EXPECT_EQ(g.module_name, "MOD_PHY");
    EXPECT_EQ(g.module_id, 7u);
    EXPECT_EQ(g.msg_name, "MSG_ID_SET");
    EXPECT_EQ(g.msg_id, 5u);
  }
  // A missing setting and a repeated one are both syntax errors, and no group is stored for the
  // broken validation.
  for (const std::string& bad : {std::string("{VALIDATION} ") + title + " " + module + " {PARAMETERS}",
                                 std::string("{VALIDATION} ") + title + " " + module + " " + title + " " + message +
                                     " {PARAMETERS}"}) {
    Parsed p = Parse(bad);
    ASSERT_EQ(p.errors.size(), 1u) << bad;
    EXPECT_NE(p.errors[0].find("Incorrect format, syntax error"), std::string::npos) << p.errors[0];
    EXPECT_TRUE(p.db.module_table.l1_points.empty());
  }
}

TEST(L1Validation, ValueFormsAndDefaults) {
  // The parameter lines cover no values, named pairs, a range, a default number before a range,
  // enum names, enum names through a typedef and signed numbers; a second, empty validation
  // follows.
  Parsed p = Parse(kHeader +
                   "[level] \"none\"\n"
                   "[level] \"pairs\" A 1 @B 2 C -1\n"
                   "[level] \"range\" 10 ~ 2\n"
                   "[level] \"at first\" @ 5 0 ~ 0x1F\n"
                   "[band] \"names\" BAND_900 @BAND_1900\n"
                   "[alias_band] \"through a typedef\" @BAND_1800\n"
                   "[level] \"signs\" + ~ -2 @-3\n"
                   "{VALIDATION} TITLE = \"second\" MODULEID = MOD_NIL MSGID = MSG_ID_SET {PARAMETERS}");
  ASSERT_EQ(p.errors, std::vector<std::string>());
  EXPECT_EQ(p.validations, 2);
  ASSERT_EQ(p.db.module_table.l1_points.size(), 2u);
  const std::vector<L1Point>& points = p.db.module_table.l1_points[0].points;
  // In each point the third number is 1 for the pair and name forms and 0 otherwise; values read
  // as name, value, min and max. Enum names leave the list empty and keep only the default's
  // position. "C -1" is stored as 0xFFFFFFFF, and "@-3" gives 0xFFFFFFFD.
  const std::vector<L1Point> expected = {
      {"level", "none", 0, 0, {}},
      {"level", "pairs", 1, 1, {{"A", 1, 0, 0}, {"B", 2, 0, 0}, {"C", 0xFFFFFFFF, 0, 0}}},
      {"level", "range", 0, 10, {{"", 0, 2, 10}}},
      {"level", "at first", 0, 5, {{"", 0, 0, 31}}},
      {"band", "names", 1, 2, {}},
      {"alias_band", "through a typedef", 1, 1, {}},
      {"level", "signs", 0, 0xFFFFFFFD, {{"", 0, 0, 0xFFFFFFFE}}},
  };
  EXPECT_EQ(points, expected);
  EXPECT_EQ(p.db.module_table.l1_points[1].title, "second");
  EXPECT_TRUE(p.db.module_table.l1_points[1].points.empty());
}

TEST(L1Validation, MixedValueFormsAreSyntaxErrors) {
  // Each list mixes pairs, ranges or names, or leaves a name without its number, and each gives
  // exactly one syntax error.
  for (const char* values : {"A 1 0 ~ 3", "A B 2", "0 ~ 3 A 1", "BAND_1800 @BAND_900 3"}) {
    Parsed p = Parse(kHeader + "[band] \"x\" " + values);
    ASSERT_EQ(p.errors.size(), 1u) << values;
    EXPECT_NE(p.errors[0].find("syntax error"), std::string::npos) << values << ": " << p.errors[0];
  }
}

TEST(L1Validation, NamesCheckedAgainstTheTypes) {
  struct Case {
    std::string text;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"{VALIDATION} TITLE = \"T\" MODULEID = MOD_X MSGID = MSG_ID_SET {PARAMETERS} [nope] \"d\"",
       {"\"v.l1v\", line 1: brix error: column 42: Incorrect format, Incorrect Module ID.",
        "\"v.l1v\", line 1: brix error: column 85: Incorrect format, Invalid field name"}},
      // An unknown message leaves no structure to check the members against.
      {"{VALIDATION} TITLE = \"T\" MODULEID = MOD_PHY MSGID = MSG_ID_NO {PARAMETERS} [nope] \"d\" [also] \"e\"",
       {"\"v.l1v\", line 1: brix error: column 62: Incorrect format, Incorrect message ID."}},
      {"{VALIDATION} TITLE = \"T\" MODULEID = MOD_PHY MSGID = MSG_ID_BARE {PARAMETERS} [nope] \"d\"",
       {"\"v.l1v\", line 1: brix error: column 64: Incorrect format, There is not corresponding structure defined "
        "for this validation."}},
      {"{VALIDATION} TITLE = \"T\" MODULEID = MOD_PHY MSGID = MSG_ID_LOST {PARAMETERS} [nope] \"d\"", {}},
      // An AT name is resolved once the next token shows that no number follows it.
      {kHeader + "[band] \"d\" @BAND_2100\n[level] \"e\" @BAND_900\n[nope] \"f\" @BAND_900",
       {"\"v.l1v\", line 4: brix error: column 1: Incorrect format, Invalid enum field name or enum ID",
        "\"v.l1v\", line 5: brix error: column 1: Incorrect format, Invalid enum field name or enum ID",
        "\"v.l1v\", line 5: brix error: column 10: Incorrect format, Invalid field name",
        "\"v.l1v\", line 5: brix error: column 20: Incorrect format, Invalid enum field name or enum ID"}},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.errors, c.errors) << c.text;
    // Name errors are reported without stopping the parse, so each case still stores its one
    // group.
    EXPECT_EQ(p.db.module_table.l1_points.size(), 1u) << c.text;
  }
}

TEST(L1Validation, LineMarkersAndCarriedColumn) {
  ValidationPosition position;
  const std::string one_line = "{VALIDATION} TITLE = \"T\" MODULEID = MOD_PHY MSGID = MSG_ID_SET {PARAMETERS}";
  Parse(one_line, &position);
  // Columns start at 1, so after a line of N characters the column stands at N + 1, and the next
  // parse does not reset it.
  EXPECT_EQ(position.text.column, 1 + static_cast<int>(one_line.size()));
  Parsed carried = Parse("?", &position);
  // The "?" of the next parse is reported at N + 2.
  EXPECT_EQ(carried.errors, (std::vector<std::string>{"\"v.l1v\", line 1: brix error: column " +
                                                      std::to_string(one_line.size() + 2) +
                                                      ": Incorrect format, syntax error"}));
  // The shown name is taken as written in the marker, with its quotation marks and doubled
  // backslashes.
  Parsed p = Parse("\n\n# 40 \"C:\\\\src\\\\phy.l1v\" 1\n\n\n?", &position);
  // Physical line 6 less the marker's line 3; the name ends at its closing quotation mark.
  EXPECT_EQ(p.errors, (std::vector<std::string>{
                          "\"\"C:\\\\src\\\\phy.l1v\"\", line 3: brix error: column 1: Incorrect format, syntax error"}));
  // A marker on line 1 leaves the physical lines; a short marker in gcc's form names the file as in
  // every language, one in the older form keeps the name.
  Parsed short_marker = Parse("# 4 \"a\"\n?");
  EXPECT_EQ(short_marker.errors,
            (std::vector<std::string>{"\"\"a\"\", line 2: brix error: column 1: Incorrect format, syntax error"}));
  Parsed short_old_form = Parse("#line 4 \"a\"\n?");
  EXPECT_EQ(short_old_form.errors,
            (std::vector<std::string>{"\"v.l1v\", line 2: brix error: column 1: Incorrect format, syntax error"}));
}

}  // namespace
}  // namespace brix::l1

namespace brix {
namespace {

// The walk of -l1v over a real tree: every validation file in it, titles of those in subdirectories
// labelled with the subdirectory names, the running count printed at the end of each directory.
TEST(L1ValidationJob, WalkLabelsTheTitlesOfSubdirectories) {
  const host::TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string dir = temp.path().string();
  // The input database is the fixture, so the module and message ids named in the files resolve.
  ASSERT_TRUE(WriteDatabaseFile(dir + "/in.db", l1::Fixture()));
  const std::string head = "{VALIDATION} MODULEID = MOD_PHY MSGID = MSG_ID_SET TITLE = ";
  // A directory name with brackets shows that labels keep the brackets inside their names.
  std::filesystem::create_directories(dir + "/val/phy [a]/deep");
  std::ofstream(dir + "/val/top.l1v") << head << "\"top [x]\" {PARAMETERS}";
  // Two validations in one file both count toward the running total.
  std::ofstream(dir + "/val/phy [a]/two.L1V") << head << "\"one\" {PARAMETERS}" << head << "\"two [y]\" {PARAMETERS}";
  // Only the last three letters are matched, in any case, so nodotl1v and two.L1V are read and
  // skip.l1vx is not.
  std::ofstream(dir + "/val/phy [a]/deep/nodotl1v") << head << "\"deep\" {PARAMETERS}";
  std::ofstream(dir + "/val/phy [a]/deep/skip.l1vx") << "not read";

  // argv[2] is the output, argv[3] the input database and argv[4] the tree; the job takes exactly
  // five arguments.
  std::vector<std::string> args = {"brix", "-l1v", dir + "/out.db", dir + "/in.db", dir + "/val"};
  std::vector<char*> argv;
  // string::data() gives the writable char* that the job's argv needs.
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  const int result = L1ValidationJob(static_cast<int>(argv.size()), argv.data());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, 0);
  // The input has no check file, so the output gets none either.
  // The walk joins the names it finds with the host's separator.
  const std::string val = dir + "/val" + host::PathSeparator();
  const std::string phy = val + "phy [a]" + host::PathSeparator();
  // Entries are sorted by name within each directory and a subdirectory is walked where it falls
  // in that order, so "phy [a]" comes before top.l1v and deep before two.L1V. The count printed
  // after each directory is the running total: 1, 3, then 4.
  EXPECT_EQ(out, "Check DB result: -1\nParsing file \"" + phy + "deep" + host::PathSeparator() + "nodotl1v\".\n"
                 "1 layer 1 validation files parsed\n"
                 "Parsing file \"" + phy + "two.L1V\".\n3 layer 1 validation files parsed\n"
                 "Parsing file \"" + val + "top.l1v\".\n4 layer 1 validation files parsed\n"
                 "Generating " + dir + "/out.db\n");
  Database db;
  ASSERT_TRUE(ReadDatabaseFile(dir + "/out.db", db));
  std::vector<std::string> titles;
  for (const L1PointGroup& g : db.module_table.l1_points) titles.push_back(g.title);
  // Each directory relabels only the groups read from its own files, so the deep file gets its two
  // labels once. Title brackets become parentheses only where a label is added, which leaves "top
  // [x]" as written.
  EXPECT_EQ(titles, (std::vector<std::string>{"[phy [a]][deep]deep", "[phy [a]]one", "[phy [a]]two (y)", "top [x]"}));
}

}  // namespace
}  // namespace brix
