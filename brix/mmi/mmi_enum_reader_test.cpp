// The MMI line reader and enum analysis over small texts: where an enum starts and ends, what the
// comment rules remove, and which lists the keep rule keeps.
#include "mmi_enum_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brix::mmi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each call builds a fresh reader and feeds it the whole text at once, so no state carries from
// one case to the next.
std::vector<CandidateEnum> Read(std::string_view text) {
  std::vector<CandidateEnum> found;
  MmiEnumReader reader;
  reader.Text(text, found);
  return found;
}

// `screens` and `events` run in parallel, with one entry per kept enum. The test reads `events[i]`
// with the same index as `screens[i]`, so both must have as many entries as the reader keeps.
struct Case {
  const char* name;
  const char* text;
  std::vector<std::vector<std::string>> screens;  // per kept enum
  std::vector<std::vector<std::string>> events;
};

class ReaderCase : public ::testing::TestWithParam<Case> {};

TEST_P(ReaderCase, KeepsTheExpectedLists) {
  const Case& c = GetParam();
  const std::vector<CandidateEnum> found = Read(c.text);
  // The count is asserted first so that the loop below never indexes past either list.
  ASSERT_EQ(found.size(), c.screens.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].screens, c.screens[i]) << "enum " << i;
    EXPECT_EQ(found[i].events, c.events[i]) << "enum " << i;
  }
}

// Each case's name becomes its test name, so names must be unique identifiers. The expectations
// fix these rules: spaces inside a definition are removed, and so are comments. A nested brace
// group is dropped. An enum with a SCROLL member keeps its events but loses its screens. An enum
// with no screen, event or group identifier is not kept at all. A quote opens text that hides
// comment markers, until the quote closes or the line ends.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderCase,
    ::testing::Values(
        Case{"MultiLine",
             "typedef enum\n{\n  SCR_ID_A = SCR_BASE_X + 1, /* first */\n  SCR_ID_B,\n  EVT_ID_C\n} ids;\n",
             {{"SCR_ID_A=SCR_BASE_X+1", "SCR_ID_B"}},
             {{"EVT_ID_C"}}},
        Case{"OneLine", "typedef enum { SCR_A, SCR_B } X;\nint x;\n", {{"SCR_A", "SCR_B"}}, {{}}},
        Case{"ScrollDropsScreens", "enum m { SCR_ID_A, SCROLL_MODE, EVT_ID_Z };", {{}}, {{"EVT_ID_Z"}}},
        Case{"ScrollOnlyNotKept", "enum m { SCR_ID_A, SCROLL_MODE };\n", {}, {}},
        Case{"OtherNameNotKept", "enum m { SCR_ID_A, COLOR_RED };\n", {}, {}},
        Case{"GroupIds", "typedef enum {\nGRP_ID_A = GRP_BASE,\nGRP_ID_B\n} g;\n", {{"GRP_ID_A=GRP_BASE", "GRP_ID_B"}},
             {{}}},
        Case{"NestedBracesDropped", "enum e { SCR_A = sizeof(struct { int a, b; }), SCR_B };",
             {{"SCR_A=sizeof(struct)", "SCR_B"}}, {{}}},
        Case{"LineComment", "enum e {\n SCR_A, // SCROLL_B,\n SCR_C\n};\n", {{"SCR_A", "SCR_C"}}, {{}}},
        Case{"BlockCommentOverLines", "enum e {\n SCR_A, /* SCROLL_B,\n COLOR, */ SCR_C\n};", {{"SCR_A", "SCR_C"}},
             {{}}},
        Case{"CommentCanHideTheStart", "/* typedef enum { SCR_A } x; */\nenum y { SCR_B };", {{"SCR_B"}}, {{}}},
        Case{"PreprocessorLinesIgnored", "enum e {\n#ifdef A\n SCR_A,\n#endif\n SCR_B\n};", {{"SCR_A", "SCR_B"}},
             {{}}},
        Case{"CommaOnTheNextLine", "enum e {\n SCR_A\n , SCR_B\n};", {{"SCR_A", "SCR_B"}}, {{}}},
        Case{"LastLineOfAPiece", "enum e {\n SCR_A,\n garbage\n SCR_B,\n};", {{"SCR_A", "SCR_B"}}, {{}}},
        Case{"CarriageReturnsDropped", "enum e {\r\n SCR_A,\r\n SCR_B\r\n};\r\n", {{"SCR_A", "SCR_B"}}, {{}}},
        Case{"TypedefWithEnumLater", "typedef  enum ids\n{ SCR_A } x;", {{"SCR_A"}}, {{}}},
        Case{"NotAnEnumStart", "static enum { SCR_A } x;\nint enum_count;", {}, {}},
        Case{"TwoEnums", "enum a { SCR_A };\nenum b { EVT_ID_B };", {{"SCR_A"}, {}}, {{}, {"EVT_ID_B"}}},
        // Quoted comment markers are text; a quote left open ends with its line.
        Case{"QuotedMarkers", "enum e { SCR_A = \"//\", SCR_B /* x */ };", {{"SCR_A=\"//\"", "SCR_B"}}, {{}}},
        Case{"EscapedQuote", "enum e { SCR_A = \"\\\"//\", SCR_B };", {{"SCR_A=\"\\\"//\"", "SCR_B"}}, {{}}},
        Case{"UnbalancedQuoteEndsWithLine", "char *s = \"abc;\nenum e { SCR_A, // \"\n SCR_B };",
             {{"SCR_A", "SCR_B"}}, {{}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The missing "{" of the first enum keeps the reader joining lines until the second enum's braces
// close it. So one candidate comes out, not two.
TEST(MmiEnumReader, EnumWithoutClosingBraceKeepsJoiningLaterLines) {
  // The first enum never closes; the braces of the second close it, and its body is the first "{".
  const std::vector<CandidateEnum> found = Read("enum e x;\nint y;\ntypedef enum { SCR_A, SCR_B } z;\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_THAT(found[0].screens, ElementsAre("SCR_A", "SCR_B"));
}

// Text that ends inside an enum body yields no candidate.
TEST(MmiEnumReader, UnclosedEnumAtTheEndGivesNothing) {
  EXPECT_THAT(Read("typedef enum {\n SCR_A,\n"), IsEmpty());
}

// Empty comma pieces are skipped without an identifier. AnalyseEnum returns false both for a body
// with nothing in it and for text with no "{".
TEST(AnalyseEnum, EmptyPiecesGiveNoIdentifier) {
  CandidateEnum e;
  EXPECT_TRUE(AnalyseEnum("enum { , SCR_A,, }", e));
  EXPECT_THAT(e.screens, ElementsAre("SCR_A"));
  EXPECT_FALSE(AnalyseEnum("enum { }", e));
  EXPECT_FALSE(AnalyseEnum("enum x }", e));
}

}  // namespace
}  // namespace brix::mmi
