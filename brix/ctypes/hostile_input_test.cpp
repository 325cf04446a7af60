// Input that no header should contain: every case ends with clear error lines or a clean result,
// never a crash, a hang or memory without bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <random>
#include <regex>
#include <string>

#include "reader_test_util.h"

namespace brix {
namespace {

using testing::ParseText;

// Checks that every error line has one of two shapes: a scanner or grammar message (", line N:
// brix error: column C: text", with any file name before it and a line that may be negative), or a
// reference-check message that opens with struct, union, enum or type and a quoted name. An empty
// list passes.
bool AllLinesWellFormed(const std::vector<std::string>& errors) {
  // Built once and shared by every call.
  static const std::regex form(".*, line -?\\d+: brix error: column \\d+: .+|(struct|union|enum|type) \".*\" .*");
  for (const std::string& e : errors)
    if (!std::regex_match(e, form)) return false;
  return true;
}

struct HostileCase {
  const char* name;
  // A std::string rather than a pointer, so a case can carry NUL bytes inside its text.
  std::string text;
  const char* message;  // the message of the first error line
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

// Needs at least one error line. The first line must end with ": " and the whole expected message,
// so a message that only ends the same way does not match.
TEST_P(HostileInput, FailsWithAClearLine) {
  auto p = ParseText(GetParam().text);
  ASSERT_GE(p.count, 1) << GetParam().name;
  const std::string& first = p.db.errors[0];
  const std::string tail = std::string(": ") + GetParam().message;
  // The min keeps the start position inside the string when the line is shorter than the expected
  // tail; the comparison then fails unless the two are equal.
  EXPECT_EQ(first.compare(first.size() - std::min(first.size(), tail.size()), tail.size(), tail), 0)
      << GetParam().name << ": " << first.substr(0, 200);
  // Any scanner or grammar error skips both phases, so even the structure defined before the fault
  // is not stored.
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
                      // Opens 2000 anonymous structures and closes none, nesting deeper than the
                      // grammar's stack holds.
                      std::string s;
                      for (int i = 0; i < 2000; ++i) s += "struct { ";
                      return s;
                    }(), "yacc stack overflow"},
        HostileCase{"ManyPointers", "int " + std::string(100000, '*') + "p;", "yacc stack overflow"},
        HostileCase{"EmptyInput", "", "syntax error"},
        HostileCase{"OnlyBlanks", " \n\t\n", "syntax error"},
        HostileCase{"NegativeDimension", "struct S { char a[-1]; };", "Negative array dimension."},
        HostileCase{"NegativeDimensionOfATypeName", "int n[sizeof(char[2 - 3])];", "Negative array dimension."},
        HostileCase{"TooManyDimensions", "typedef int T[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1];",
                    "Too many array dimensions."}));

TEST(HostileInput, NulBytesBetweenAndAfterTokens) {
  // The explicit length takes the literal's whole array, so the embedded NULs, the one after the
  // last semicolon and the terminator are all part of the input.
  const std::string text("typedef int\1\0\0\0\xff\xff T; struct S { int a\0; };\0", 44);
  auto p = ParseText(text);
  EXPECT_GE(p.count, 1);
  EXPECT_TRUE(AllLinesWellFormed(p.db.errors));
}

TEST(HostileInput, HugeIdentifier) {
  const std::string name(10 * 1024 * 1024, 'a');
  // A member name of 10 MiB is stored whole.
  auto ok = ParseText("struct S { int " + name + "; };");
  ASSERT_EQ(ok.count, 0);
  EXPECT_EQ(ok.db.FindStruct("S")->members.at(0).name.size(), name.size());
  auto bad = ParseText(name + " x;");
  ASSERT_EQ(bad.count, 1);
  // As with a one-letter name, the column reported is one past the end of the unknown name.
  EXPECT_EQ(bad.db.errors[0], ", line 1: brix error: column " + std::to_string(name.size() + 1) + ": type " + name +
                                  " is not defined");
}

TEST(HostileInput, HugeLineMarkerNumbersAndNamesAreCut) {
  // The line number has 20 digits and the file name has 1000 characters.
  auto p = ParseText("# 99999999999999999999 \"" + std::string(1000, 'f') + "\" 1\nint a b;");
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.db.errors[0].find(", line"), 256u);  // the file name keeps 256 characters
  // The number saturates instead of wrapping, in both marker forms and on the lines after it.
  EXPECT_EQ(p.db.errors[0].substr(256, 18), ", line 2147483647:");
  // 4294967297 is 2^32 + 1, so a 32-bit wrap would give a small number. Three lines later the
  // number still sits at the maximum.
  auto old_form = ParseText("#line 4294967297 \"f.h\"\n\n\nint a b;");
  ASSERT_EQ(old_form.count, 1);
  EXPECT_EQ(old_form.db.errors[0].substr(0, 23), "\"f.h\", line 2147483647:");
}

TEST(HostileInput, ZeroDimensionsStayAccepted) {
  // A zero dimension, an empty dimension and a dimension that evaluates to 2 - 2 are all accepted.
  auto p = ParseText("struct S { int n; char data[0]; }; typedef char E[]; int k[2 - 2];");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  // data[0] adds nothing, so S keeps the size of its int.
  EXPECT_EQ(p.db.FindStruct("S")->size, 4u);
  EXPECT_EQ(p.db.FindStruct("S")->members.at(1).dims, (DimList{0}));
}

TEST(HostileInput, SelfContainingAndCyclicTypesGetSizeZeroInside) {
  auto p = ParseText(
      "struct A { int x; struct A inner; };\n"
      "typedef struct B TB; struct B { int y; TB again[2]; };\n"
      "union C { union C c; char d; };\n");
  // A member that holds its own record, directly or through a typedef, is sized 0. A is 4 from x
  // alone, B is 4 from y alone (again[2] of size 0), and C is 1 from d.
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  EXPECT_EQ(p.db.FindStruct("A")->size, 4u);
  EXPECT_EQ(p.db.FindStruct("B")->size, 4u);
  EXPECT_EQ(p.db.FindUnion("C")->size, 1u);
}

TEST(HostileInput, HugeDimensionsSaturate) {
  // Each T is 0x7fffffff * 0x7fffffff * 4 bytes, far past 32 bits.
  auto p = ParseText("typedef int T[0x7fffffff][0x7fffffff]; struct S { T a; T b; char c; };");
  ASSERT_EQ(p.count, 0);
  // The size saturates at 0xFFFFFFFF, and the structure summing two saturated members and a char
  // stays there.
  EXPECT_EQ(p.db.FindTypedef("T")->size, 0xFFFFFFFFu);
  EXPECT_EQ(p.db.FindStruct("S")->size, 0xFFFFFFFFu);
}

// T0 is the base, and each Ti names T(i-1), so Ti lies i typedefs away from the base. A length of
// 1 gives only T0.
std::string TypedefChain(int length, const std::string& base = "int") {
  std::string text = "typedef " + base + " T0;\n";
  for (int i = 1; i < length; ++i) text += "typedef T" + std::to_string(i - 1) + " T" + std::to_string(i) + ";\n";
  return text;
}

// A chain deeper than the reader follows is an error line that fails the parse, never a size.
TEST(HostileInput, TypedefChainTooDeepIsAnError) {
  // T500 lies past the reader's depth limit, so the structure that holds it fails.
  auto p = ParseText(TypedefChain(5000) + "struct tc { T500 v; int w; };\n");
  ASSERT_GE(p.count, 1);
  EXPECT_TRUE(AllLinesWellFormed(p.db.errors));
  const auto has = [&](const std::string& line) {
    return std::find(p.db.errors.begin(), p.db.errors.end(), line) != p.db.errors.end();
  };
  EXPECT_TRUE(has("struct \"tc\" is nested too deeply."));
  // Only records past the limit are dropped. T498 keeps its size of 4, while T4999 is reported and
  // left out.
  EXPECT_TRUE(has("type \"T4999\" is nested too deeply."));
  EXPECT_FALSE(has("type \"T498\" is nested too deeply."));
  EXPECT_EQ(p.db.FindTypedef("T498")->size, 4u);
  EXPECT_EQ(p.db.FindTypedef("T4999"), nullptr);

  auto in_sizeof = ParseText(TypedefChain(600) + "int n = sizeof(T599);\n");
  ASSERT_GE(in_sizeof.count, 1);
  EXPECT_EQ(in_sizeof.db.errors[0], ", line 601: brix error: column 20: Type is nested too deeply.");

  // Just short of the limit everything is laid out.
  auto ok = ParseText(TypedefChain(499) + "struct tc { T498 v; int w; };\n");
  ASSERT_EQ(ok.count, 0) << ok.db.errors[0];
  // An offset of 4 for w shows that v resolved through 498 typedefs to a 4-byte int.
  EXPECT_EQ(ok.db.FindStruct("tc")->members.at(1).offset, 4u);
}

// Pointer counts follow typedefs and records held by value as deep as layouts do; deeper is an error
// line, never a wrong count.
TEST(HostileInput, PointerCountsFollowAsDeepAsLayouts) {
  // The pointer at the base of a 300-typedef chain is still counted once.
  auto chain = ParseText(TypedefChain(300, "char *") + "struct S { T299 t; };\n");
  ASSERT_EQ(chain.count, 0) << chain.db.errors[0];
  EXPECT_EQ(chain.db.FindStruct("S")->pointer_count, 1);
  // Named so that the outermost record is counted first and its count goes the whole depth.
  auto nested = [](int depth) {
    // R9999 is the innermost record and holds the pointer. Each R(9999-i) holds R(10000-i) by
    // value, so the outermost name is R(10000-depth).
    std::string text = "struct R9999 { char *p; };\n";
    for (int i = 1; i < depth; ++i)
      text += "struct R" + std::to_string(9999 - i) + " { struct R" + std::to_string(10000 - i) + " r; };\n";
    return ParseText(text);
  };
  auto followed = nested(300);
  ASSERT_EQ(followed.count, 0) << followed.db.errors[0];
  EXPECT_EQ(followed.db.FindStruct("R9700")->pointer_count, 1);
  // At 600 levels, the count of the outermost record, R9400, runs past the limit and becomes an
  // error line rather than a count.
  auto too_deep = nested(600);
  ASSERT_EQ(too_deep.count, 1);
  EXPECT_EQ(too_deep.db.errors[0], "struct \"R9400\" is nested too deeply.");
}

TEST(HostileInput, RandomBinaryFailsCleanly) {
  // Fixed seeds make every random input the same on each run.
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    std::string text(4096, '\0');
    for (char& c : text) c = static_cast<char>(rng() & 0xFF);
    auto p = ParseText(text);
    // Random bytes must produce at least one error line, and every line must be well formed.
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
    // The soup may parse or fail; only the shape of any error lines is checked.
    for (int i = 0; i < 300; ++i) text += std::string(pieces[rng() % std::size(pieces)]) + " ";
    auto p = ParseText(text);
    EXPECT_TRUE(AllLinesWellFormed(p.db.errors)) << "seed " << seed;
  }
}

// The cost of a shape must grow linearly with its size. The processor time of a four times larger input
// is compared with the smaller one's (best of three runs each): linear work gives about 4, the
// quadratic steps these shapes once hit gave 16 and more.
double BestCpuSeconds(const std::string& text) {
  // Keeping the fastest of three runs filters out scheduling noise.
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const std::clock_t start = std::clock();
    ParseText(text);
    // std::clock measures processor time, which CLOCKS_PER_SEC turns into seconds.
    best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

struct GrowthCase {
  const char* name;
  std::function<std::string(size_t)> make;  // an input of about the given size
};

class LinearCost : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(LinearCost, FourTimesTheInputCostsAtMostAboutFourTimesAsMuch) {
  // The small input is 1 MiB and the large one 4 MiB.
  constexpr size_t kSmall = 1 << 20;
  const double small = BestCpuSeconds(GetParam().make(kSmall));
  const double large = BestCpuSeconds(GetParam().make(4 * kSmall));
  // Wide on purpose: the bound catches growth with the square of the size, not noise.
  EXPECT_LE(large, 8 * small + 0.05) << GetParam().name << ": " << small << " s, then " << large << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LinearCost,
    ::testing::Values(
        GrowthCase{"NulBytes", [](size_t n) { return "struct S { int a; };" + std::string(n, '\0'); }},
        GrowthCase{"NulBytesInAComment", [](size_t n) { return "struct S { int a; }; /*" + std::string(n, '\0') + "*/"; }},
        GrowthCase{"NulBytesInALineMarker", [](size_t n) { return "# 1 \"a" + std::string(n, '\0') + "\"\nint a;"; }},
        GrowthCase{"BlanksInsideAStructure",
                   [](size_t n) { return "struct S { int a;" + std::string(n, ' ') + "int b; };"; }},
        GrowthCase{"NewlinesInsideAStructure",
                   [](size_t n) { return "struct S { int a;" + std::string(n, '\n') + "int b; };"; }},
        GrowthCase{"TwoLongMemberNames",
                   [](size_t n) {
                     // The two names share a prefix of n/2 characters and differ only in the
                     // second's final b.
                     return "struct S { int " + std::string(n / 2, 'a') + "; int " + std::string(n / 2, 'a') + "b; };";
                   }},
        GrowthCase{"TwoLongUnknownNames",
                   [](size_t n) { return std::string(n / 2, 'a') + " " + std::string(n / 2, 'b') + ";"; }},
        GrowthCase{"LongTypedefChain", [](size_t n) { return TypedefChain(static_cast<int>(n / 128)); }}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brix
