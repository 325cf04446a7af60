// Input that no header should contain: every case ends with clear error lines or a clean result,
// never a crash, a hang or memory without bound.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "reader_test_util.h"

namespace brix {
namespace {

using testing::ParseText;

bool AllLinesWellFormed(const std::vector<std::string>& errors) {
  static const std::regex form(".*, line -?\\d+: brix error: column \\d+: .+|(struct|union|enum|type) \".*\" .*");
  for (const std::string& e : errors)
    if (!std::regex_match(e, form)) return false;
  return true;
}

struct HostileCase {
  const char* name;
  std::string text;
  const char* message;  // the message of the first error line
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, FailsWithAClearLine) {
  auto p = ParseText(GetParam().text);
  ASSERT_GE(p.count, 1) << GetParam().name;
  const std::string& first = p.db.errors[0];
  const std::string tail = std::string(": ") + GetParam().message;
  EXPECT_EQ(first.compare(first.size() - std::min(first.size(), tail.size()), tail.size(), tail), 0)
      << GetParam().name << ": " << first.substr(0, 200);
  EXPECT_TRUE(p.db.structs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    ::testing::Values(
        HostileCase{"UnterminatedComment", "struct S { int a; }; /* never closed\n int b;", "Unterminated comment."},
        HostileCase{"UnterminatedString", "struct S { int a; }; char *s = \"never closed\n int b;",
                    "Unterminated string literal."},
        HostileCase{"UnterminatedInlineBody", "struct S { int a; }; __inline int f(void) { { return 0; }",
                    "Incorrect inline function."},
        HostileCase{"NulBytes", std::string("struct S { int a; };\0\0int b;", 28), "Incorrect character."},
        HostileCase{"DeepParentheses", "int a[" + std::string(100000, '(') + "1];", "yacc stack overflow"},
        HostileCase{"DeepStructures", [] {
                      std::string s;
                      for (int i = 0; i < 2000; ++i) s += "struct { ";
                      return s;
                    }(), "yacc stack overflow"},
        HostileCase{"ManyPointers", "int " + std::string(100000, '*') + "p;", "yacc stack overflow"},
        HostileCase{"EmptyInput", "", "syntax error"},
        HostileCase{"OnlyBlanks", " \n\t\n", "syntax error"},
        HostileCase{"TooManyDimensions", "typedef int T[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1];",
                    "Too many array dimensions."}));

TEST(HostileInput, NulBytesBetweenAndAfterTokens) {
  const std::string text("typedef int\1\0\0\0\xff\xff T; struct S { int a\0; };\0", 44);
  auto p = ParseText(text);
  EXPECT_GE(p.count, 1);
  EXPECT_TRUE(AllLinesWellFormed(p.db.errors));
}

TEST(HostileInput, HugeIdentifier) {
  const std::string name(10 * 1024 * 1024, 'a');
  auto ok = ParseText("struct S { int " + name + "; };");
  ASSERT_EQ(ok.count, 0);
  EXPECT_EQ(ok.db.FindStruct("S")->members.at(0).name.size(), name.size());
  auto bad = ParseText(name + " x;");
  ASSERT_EQ(bad.count, 1);
  EXPECT_EQ(bad.db.errors[0], ", line 1: brix error: column " + std::to_string(name.size() + 1) + ": type " + name +
                                  " is not defined");
}

TEST(HostileInput, HugeLineMarkerNumbersAndNamesAreCut) {
  auto p = ParseText("# 99999999999999999999 \"" + std::string(1000, 'f') + "\" 1\nint a b;");
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.db.errors[0].find(", line"), 256u);  // the file name keeps 256 characters
}

TEST(HostileInput, SelfContainingAndCyclicTypesGetSizeZeroInside) {
  auto p = ParseText(
      "struct A { int x; struct A inner; };\n"
      "typedef struct B TB; struct B { int y; TB again[2]; };\n"
      "union C { union C c; char d; };\n");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  EXPECT_EQ(p.db.FindStruct("A")->size, 4u);
  EXPECT_EQ(p.db.FindStruct("B")->size, 4u);
  EXPECT_EQ(p.db.FindUnion("C")->size, 1u);
}

TEST(HostileInput, HugeDimensionsSaturate) {
  auto p = ParseText("typedef int T[0x7fffffff][0x7fffffff]; struct S { T a; T b; char c; };");
  ASSERT_EQ(p.count, 0);
  EXPECT_EQ(p.db.FindTypedef("T")->size, 0xFFFFFFFFu);
  EXPECT_EQ(p.db.FindStruct("S")->size, 0xFFFFFFFFu);
}

TEST(HostileInput, LongTypedefChainIsCutOffNotOverflowed) {
  std::string text = "typedef int T0;\n";
  for (int i = 1; i < 5000; ++i) text += "typedef T" + std::to_string(i - 1) + " T" + std::to_string(i) + ";\n";
  auto p = ParseText(text);
  ASSERT_EQ(p.count, 0);
  EXPECT_EQ(p.db.FindTypedef("T100")->size, 4u);
  EXPECT_EQ(p.db.typedefs.size(), 5000u);
}

TEST(HostileInput, RandomBinaryFailsCleanly) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    std::string text(4096, '\0');
    for (char& c : text) c = static_cast<char>(rng() & 0xFF);
    auto p = ParseText(text);
    EXPECT_GE(p.count, 1) << "seed " << seed;
    EXPECT_TRUE(AllLinesWellFormed(p.db.errors)) << "seed " << seed;
  }
}

TEST(HostileInput, RandomTokenSoupFailsCleanly) {
  const char* pieces[] = {"struct", "union", "enum", "typedef", "int", "char", "unsigned", "T", "x", "{", "}", "(",
                          ")", "[", "]", ";", ",", "*", "=", "1", "sizeof", ":", "0x7fffffff", "-", "/", "%",
                          "<<", "?", "'\\q'", "__inline", "#", "\n", "\"s\"", "...", "const"};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    std::string text = "typedef int T;\n";
    for (int i = 0; i < 300; ++i) text += std::string(pieces[rng() % std::size(pieces)]) + " ";
    auto p = ParseText(text);
    EXPECT_TRUE(AllLinesWellFormed(p.db.errors)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace brix
