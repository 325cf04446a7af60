// The scanner: tokens and their values, positions and line markers, skipped text, and the decision
// between IDENTIFIER and TYPE_NAME as the grammar sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_test_util.h"

namespace brix {
namespace {

using testing::RawParse;
using testing::RunRaw;

// Runs the whole raw parse over the text and keeps only the token numbers, in the order the
// grammar received them. The 0 that ends every expected list below is traced when the input runs
// out. When errors is given, it receives every report of the same run, so a caller can check
// tokens and messages from one parse.
std::vector<int> Tokens(const std::string& text, std::vector<std::string>* errors = nullptr) {
  RawParse r;
  RunRaw(r, text);
  if (errors) *errors = r.errors;
  std::vector<int> out;
  for (const TracedToken& t : r.tokens) out.push_back(t.token);
  return out;
}

// The value of the constant in `int a[<text>];`.
ConstValue ConstantOf(const std::string& text, std::vector<std::string>* errors = nullptr) {
  // Putting the text between the brackets of an array declaration makes the grammar read it where
  // a constant expression is expected. Only the first CONSTANT token is returned, so text that
  // scans as several tokens yields the value of the first. When none appears, the test is failed
  // and the invalid NoValue() is returned, whose fields are all zero.
  RawParse r;
  RunRaw(r, "int a[" + text + "];");
  if (errors) *errors = r.errors;
  for (const TracedToken& t : r.tokens)
    if (t.token == CONSTANT) return t.value;
  ADD_FAILURE() << "no constant in " << text;
  return NoValue();
}

// The first two lists pin exact token numbers, so renumbering the grammar's tokens breaks them
// even if scanning is unchanged. Single-character punctuation such as ';', '{', ':' and '*'
// appears as its character code.
TEST(CLexer, KeywordsAndOperatorsHaveTheirTokenNumbers) {
  EXPECT_EQ(Tokens("unsigned long x;"), (std::vector<int>{293, 291, 257, ';', 0}));
  EXPECT_EQ(Tokens("typedef struct S { int a : 3; } T; extern const volatile T *v;"),
            (std::vector<int>{283, 299, 257, '{', 290, 257, ':', 258, ';', '}', 257, ';', 284, 296, 297, 282, '*', 257,
                              ';', 0}));
  // Each two-character operator must be one token. int, a and [, eleven numbers, the eight
  // two-character operators, ? and :, ] and ;, and the final 0 make 27. Splitting any of <<, >>,
  // <=, >=, ==, !=, && or || would raise the count.
  EXPECT_EQ(Tokens("int a[1 << 2 >> 1 <= 2 >= 3 == 4 != 5 && 6 || 7 ? 8 : 9];").size(), 27u);
  // These four tokens are looked up by name anywhere in the list, so only their presence is
  // checked, not their position.
  const std::vector<int> ops = Tokens("void f(int, ...); union U { char c; }; enum E { A }; int g[sizeof(int)];");
  EXPECT_NE(std::find(ops.begin(), ops.end(), ELLIPSIS), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), UNION), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), ENUM), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), SIZEOF), ops.end());
}

// One row of the integer table: the literal as written, the word the lexer must give it, and its
// value in ConstValue::i.
struct ConstantCase {
  const char* text;
  uint16_t word;
  int64_t value;
};

class CLexerIntegerConstants : public ::testing::TestWithParam<ConstantCase> {};

// Each literal goes through ConstantOf, so it is scanned inside `int a[...]`. It has to come back
// valid with the expected word and integer.
TEST_P(CLexerIntegerConstants, TypeAndValue) {
  const ConstValue v = ConstantOf(GetParam().text);
  EXPECT_TRUE(v.valid);
  EXPECT_EQ(v.word, GetParam().word) << GetParam().text;
  EXPECT_EQ(v.i, GetParam().value) << GetParam().text;
}

// Rows that share a word with "10" show how a value that does not fit is stored. 0xFFFFFFFF keeps
// its low 32 bits and, with the top one set, reads back as -1. 4294967296 is 2 to the 32nd, whose
// low 32 bits are 0. A u suffix shows up as the 0x8000 bit added to the word of the unsuffixed
// form, as with 5u and 017u. Character constants, escaped in hex, octal or by letter, all share
// one word, and '\377' reads back as -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CLexerIntegerConstants,
    ::testing::Values(ConstantCase{"10", 0x0008, 10}, ConstantCase{"077", 0x0008, 63}, ConstantCase{"0", 0x0008, 0},
                      ConstantCase{"0x1fUL", 0x8010, 31}, ConstantCase{"0X1F", 0x0008, 31},
                      ConstantCase{"5u", 0x8008, 5}, ConstantCase{"7L", 0x0010, 7}, ConstantCase{"12LL", 0x0020, 12},
                      ConstantCase{"0xfull", 0x8020, 15}, ConstantCase{"100ul", 0x8010, 100},
                      ConstantCase{"0xFFFFFFFF", 0x0008, -1}, ConstantCase{"4294967296", 0x0008, 0},
                      ConstantCase{"0x100000000LL", 0x0020, 0x100000000LL}, ConstantCase{"017u", 0x8008, 15},
                      ConstantCase{"'A'", 0x0002, 65}, ConstantCase{"'\\x41'", 0x0002, 65},
                      ConstantCase{"'\\x4a'", 0x0002, 74}, ConstantCase{"'\\n'", 0x0002, 10},
                      ConstantCase{"'\\r'", 0x0002, 13}, ConstantCase{"'\\t'", 0x0002, 9},
                      ConstantCase{"'\\\\'", 0x0002, 92}, ConstantCase{"'\\''", 0x0002, 39},
                      ConstantCase{"'\\101'", 0x0002, 65}, ConstantCase{"'\\0'", 0x0002, 0},
                      ConstantCase{"'\\377'", 0x0002, -1}));

// The values are compared exactly as doubles, so a float literal is expected as the float-rounded
// number: 0.1f must equal static_cast<double>(0.1f), not 0.1. Only word and value are checked
// here, not validity.
TEST(CLexer, FloatingConstants) {
  const struct {
    const char* text;
    uint16_t word;
    double value;
  } cases[] = {{"1.5f", 0x0040, 1.5}, {"2.5", 0x0080, 2.5}, {"1e3", 0x0080, 1000.0}, {".5L", 0x0100, 0.5},
               {"3.", 0x0080, 3.0}, {"0.1f", 0x0040, static_cast<double>(0.1f)}};
  for (const auto& c : cases) {
    const ConstValue v = ConstantOf(c.text);
    EXPECT_EQ(v.word, c.word) << c.text;
    EXPECT_EQ(v.f, c.value) << c.text;
  }
}

// Each text is a character constant whose escape cannot be read: \q is no known escape, \x has no
// hex digit, and \xZ1 starts with a non-hex one. The value must be 0 and exactly one report, with
// the literal-constant message, must be written. A second report, such as a syntax error, fails
// the size check. ASSERT then ends the whole test, so errors[0] is never read from an empty list.
TEST(CLexer, BadEscapeIsReportedAndGivesZero) {
  for (const char* text : {"'\\q'", "'\\x'", "'\\xZ1'"}) {
    std::vector<std::string> errors;
    const ConstValue v = ConstantOf(text, &errors);
    EXPECT_EQ(v.i, 0) << text;
    ASSERT_EQ(errors.size(), 1u) << text;
    EXPECT_NE(errors[0].find(": Incorrect literal constant."), std::string::npos) << errors[0];
  }
}

// The error line names the file and line of the last marker and the column after the bad token.
struct PositionCase {
  const char* text;
  // The whole first report, compared as a string. With no marker seen, the file part is empty and
  // the line starts with a comma.
  const char* error;
};

class CLexerPositions : public ::testing::TestWithParam<PositionCase> {};

// Only the first report is compared; any later ones are ignored.
TEST_P(CLexerPositions, ErrorLine) {
  std::vector<std::string> errors;
  Tokens(GetParam().text, &errors);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CLexerPositions,
    ::testing::Values(
        PositionCase{"int a;\nint b c;", ", line 2: brix error: column 7: syntax error"},
        PositionCase{"#line 40 \"src/a.h\"\nint a;\nint b c;", "\"src/a.h\", line 41: brix error: column 7: syntax error"},
        PositionCase{"# 40 \"src/a.h\" 1 3\nint a;\nint b c;", "\"src/a.h\", line 41: brix error: column 7: syntax error"},
        PositionCase{"# 7 \"C:\\\\fw\\\\x.h\"\nint b c;", "\"C:\\\\fw\\\\x.h\", line 7: brix error: column 7: syntax error"},
        // #line markers keep the older rule: the name runs to the end of the line.
        PositionCase{"#line 40 \"src/a.h\" 2\nint b c;", "\"src/a.h\" 2, line 40: brix error: column 7: syntax error"},
        // A marker line shorter than 12 characters changes only the marker line.
        PositionCase{"#line 9 \"a\"\nint b c;", ", line 1: brix error: column 7: syntax error"},
        PositionCase{"\tint b c;", ", line 1: brix error: column 11: syntax error"},
        PositionCase{"int\tb c;", ", line 1: brix error: column 11: syntax error"},
        PositionCase{"/* a\n comment */ int b c;", ", line 2: brix error: column 19: syntax error"}));

TEST(CLexer, SeveralReportsOnOneLineEachHaveTheirColumn) {
  std::vector<std::string> errors;
  Tokens("int a['\\q' +\t'\\q' + '\\q'];\n\tint b c;", &errors);
  EXPECT_EQ(errors, (std::vector<std::string>{", line 1: brix error: column 11: Incorrect literal constant.",
                                              ", line 1: brix error: column 20: Incorrect literal constant.",
                                              ", line 1: brix error: column 27: Incorrect literal constant.",
                                              ", line 2: brix error: column 11: syntax error"}));
}

// Drives the position tracker directly rather than through a parse. After StartScan, only
// token_end is moved between reads, and Line() and Column() must describe the point token_end
// marks. Under the tab rule a tab counts one column and then moves to the next multiple of four
// above, so 9 becomes 10 and then 12.
TEST(CLexer, TabAdvancesToTheNextMultipleOfFour) {
  ParseContext ctx;
  ctx.Reset(nullptr);
  const char text[] = "a\tab\n\t\tx\tyz";
  ctx.position.StartScan(text);
  ctx.position.token_end = text + 2;  // after "a\t": column 2 moves to 4
  EXPECT_EQ(ctx.position.Column(), 4);
  ctx.position.token_end = text + 5;  // after the newline
  EXPECT_EQ(ctx.position.Column(), 0);
  EXPECT_EQ(ctx.position.Line(), 2);
  ctx.position.token_end = text + 7;  // two tabs from column 0
  EXPECT_EQ(ctx.position.Column(), 8);
  ctx.position.token_end = text + 11;  // "x" to 9, a tab to 12, "yz" to 14
  EXPECT_EQ(ctx.position.Column(), 14);
  EXPECT_EQ(ctx.position.Line(), 2);
}

// Text without NUL bytes is read by the full-table scanner, other text by the compressed one. The
// same text behind a comment that holds a NUL byte must give the same tokens, values and error lines.
TEST(CLexer, BothScannersReadTextAlike) {
  // The texts cover typedef names, constants of each kind, bad escapes, both marker forms,
  // comments and strings, skipped inline bodies and NVRAM blocks, and stray characters. They also
  // cover input that stops inside a comment, a string, an inline body or an NVRAM block.
  const char* const texts[] = {
      "typedef unsigned long T; struct S { T a : 3; char b[0x1F + 017 + 12UL]; } *p;\nvoid f(const T *q, ...);",
      "int a[sizeof(int) * 2 >> 1 <= 3 && 4 || 5 ? 1.5e3f : .5];\tenum E { A = 'a', B = '\\n', C = '\\x41' };",
      "int a['\\q' + '\\777' + '\\''];",
      "# 12 \"f.h\" 1 3\nint a;\n#line 40 \"src/a.h\" 2\n\tint b c;",
      "#line 9 \"a\"\nint\tb;\n\n\t  int c d;",
      "int a; /* a\n\tcomment */ // line\n char *s = \"x\\\"y\";",
      "__inline int f(void) { if (x) { y(); } }\nBEGIN_NVRAM_DATA LID x E { }\n END_NVRAM_DATA int a; @ $ \x80\xff\v\f\r",
      "__inline } int a;\n__inline } int b;",
      "int a;\n/* open\n\t",
      "int a;\n\t\"open",
      "int a;\n__inline int f(void) {\n{",
      "int a; BEGIN_NVRAM_DATA int b; E",
      "typedef int T; void f(T);\nint g(T a, T T);",
  };
  for (const char* text : texts) {
    RawParse full, compressed;
    RunRaw(full, "\n" + std::string(text));
    RunRaw(compressed, std::string("/*\0*/\n", 6) + text);
    // Checking which scanner each run took keeps the test from comparing one scanner with itself.
    // A non-null table_scanner marks the full-table run.
    EXPECT_NE(full.ctx.table_scanner, nullptr) << text;
    EXPECT_EQ(compressed.ctx.table_scanner, nullptr) << text;
    EXPECT_EQ(full.errors, compressed.errors) << text;
    EXPECT_EQ(full.result, compressed.result) << text;
    // Sizes must match before the loop, which indexes both lists by the same i.
    ASSERT_EQ(full.tokens.size(), compressed.tokens.size()) << text;
    for (size_t i = 0; i < full.tokens.size(); ++i) {
      const TracedToken& a = full.tokens[i];
      const TracedToken& b = compressed.tokens[i];
      EXPECT_EQ(a.token, b.token) << text << " token " << i;
      EXPECT_EQ(a.text, b.text) << text << " token " << i;
      EXPECT_EQ(a.value.valid, b.value.valid) << text << " token " << i;
      EXPECT_EQ(a.value.word, b.value.word) << text << " token " << i;
      EXPECT_EQ(a.value.i, b.value.i) << text << " token " << i;
      // The float part is compared even for integer constants, whose f the descriptions below show
      // as 0.
      EXPECT_EQ(a.value.f, b.value.f) << text << " token " << i;
    }
  }
}

// The tokens with their names and values, and the reports, of one text as a line.
std::string Describe(const RawParse& r) {
  std::string out;
  for (const TracedToken& t : r.tokens) {
    if (!out.empty()) out += ' ';
    if (t.token == IDENTIFIER || t.token == TYPE_NAME) {
      out += (t.token == IDENTIFIER ? "id:" : "type:") + t.text;
    } else if (t.token == CONSTANT) {
      out += "c" + std::to_string(t.value.word) + ":" +
             (t.value.valid ? std::to_string(t.value.i) + "/" + std::to_string(t.value.f) : "?");
    } else if (t.token > 0 && t.token < 256) {
      out += static_cast<char>(t.token);
    } else {
      out += std::to_string(t.token);
    }
  }
  for (const std::string& e : r.errors) out += " | " + e;
  return out;
}

// Unfinished tokens (a scanner could only read them by backing up to a shorter match): each at the
// end of the text, before a blank and before another token, read by both scanners.
TEST(CLexer, UnfinishedTokensGiveTheLongestCompleteOne) {
  // Where a prefix such as 1e or 0x cannot be completed, the constant ends at the longest complete
  // prefix and the rest is scanned anew. So "1e" gives the constant 1 and the identifier e, and
  // with "x];" appended the identifier grows to ex. The digits 8 and 9 end an octal constant, so
  // 0779 is 077 (63) followed by 9. An unclosed character constant is no constant: 'a gives the
  // identifier a.
  const struct {
    const char* text;
    const char* tokens[3];  // the text, then followed by " ];", then by "x];"
  } cases[] = {
      {"int a[1e",
         {"290 id:a [ c8:1/0.000000 id:e | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:1/0.000000 id:e | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:1/0.000000 id:ex | , line 2: brix error: column 9: syntax error"}},
      {"int a[1e+",
         {"290 id:a [ c8:1/0.000000 id:e | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:1/0.000000 id:e | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:1/0.000000 id:e | , line 2: brix error: column 8: syntax error"}},
      {"int a[12E-",
         {"290 id:a [ c8:12/0.000000 id:E | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c8:12/0.000000 id:E | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c8:12/0.000000 id:E | , line 2: brix error: column 9: syntax error"}},
      {"int a[0x",
         {"290 id:a [ c8:0/0.000000 id:x | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 id:x | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 id:xx | , line 2: brix error: column 9: syntax error"}},
      {"int a[0Xg",
         {"290 id:a [ c8:0/0.000000 id:Xg | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c8:0/0.000000 id:Xg | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c8:0/0.000000 id:Xgx | , line 2: brix error: column 10: syntax error"}},
      {"int a[08",
         {"290 id:a [ c8:0/0.000000 c8:8/0.000000 | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 c8:8/0.000000 | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 c8:8/0.000000 | , line 2: brix error: column 8: syntax error"}},
      {"int a[0779",
         {"290 id:a [ c8:63/0.000000 c8:9/0.000000 | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c8:63/0.000000 c8:9/0.000000 | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c8:63/0.000000 c8:9/0.000000 | , line 2: brix error: column 10: syntax error"}},
      {"int a[079u",
         {"290 id:a [ c8:7/0.000000 c32776:9/0.000000 | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c8:7/0.000000 c32776:9/0.000000 | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c8:7/0.000000 c32776:9/0.000000 | , line 2: brix error: column 10: syntax error"}},
      {"int a[08e",
         {"290 id:a [ c8:0/0.000000 c8:8/0.000000 | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 c8:8/0.000000 | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 c8:8/0.000000 | , line 2: brix error: column 8: syntax error"}},
      {"int a[0e+",
         {"290 id:a [ c8:0/0.000000 id:e | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 id:e | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c8:0/0.000000 id:e | , line 2: brix error: column 8: syntax error"}},
      {"int a[.5e",
         {"290 id:a [ c128:0/0.500000 id:e | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c128:0/0.500000 id:e | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c128:0/0.500000 id:ex | , line 2: brix error: column 10: syntax error"}},
      {"int a[5.e+",
         {"290 id:a [ c128:0/5.000000 id:e | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c128:0/5.000000 id:e | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c128:0/5.000000 id:e | , line 2: brix error: column 9: syntax error"}},
      {"int a[1.5E-",
         {"290 id:a [ c128:0/1.500000 id:E | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c128:0/1.500000 id:E | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c128:0/1.500000 id:E | , line 2: brix error: column 10: syntax error"}},
      {"int a[.5",
         {"290 id:a [ c128:0/0.500000 0 | , line 2: brix error: column 8: syntax error",
          "290 id:a [ c128:0/0.500000 ] ; 0",
          "290 id:a [ c128:0/0.500000 id:x | , line 2: brix error: column 9: syntax error"}},
      {"int a[1 ..",
         {"290 id:a [ c8:1/0.000000 . . | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c8:1/0.000000 . . | , line 2: brix error: column 10: syntax error",
          "290 id:a [ c8:1/0.000000 . . | , line 2: brix error: column 10: syntax error"}},
      {"int a[1 ..5",
         {"290 id:a [ c8:1/0.000000 . c128:0/0.500000 | , line 2: brix error: column 11: syntax error",
          "290 id:a [ c8:1/0.000000 . c128:0/0.500000 | , line 2: brix error: column 11: syntax error",
          "290 id:a [ c8:1/0.000000 . c128:0/0.500000 | , line 2: brix error: column 11: syntax error"}},
      {"int a['a",
         {"290 id:a [ id:a 0 | , line 2: brix error: column 8: a is not defined. | , line 2: brix error: column 8: syntax error",
          "290 id:a [ id:a ] ; 0 | , line 2: brix error: column 8: a is not defined.",
          "290 id:a [ id:ax ] ; 0 | , line 2: brix error: column 9: ax is not defined."}},
      {"int a['\\",
         {"290 id:a [ 0 | , line 2: brix error: column 8: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 2: brix error: column 9: x is not defined."}},
      {"int a['\\n",
         {"290 id:a [ id:n 0 | , line 2: brix error: column 9: n is not defined. | , line 2: brix error: column 9: syntax error",
          "290 id:a [ id:n ] ; 0 | , line 2: brix error: column 9: n is not defined.",
          "290 id:a [ id:nx ] ; 0 | , line 2: brix error: column 10: nx is not defined."}},
      {"int a['\\'",
         {"290 id:a [ c2:92/0.000000 0 | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c2:92/0.000000 ] ; 0",
          "290 id:a [ c2:92/0.000000 id:x | , line 2: brix error: column 10: syntax error"}},
      {"int a['''",
         {"290 id:a [ c2:39/0.000000 0 | , line 2: brix error: column 9: syntax error",
          "290 id:a [ c2:39/0.000000 ] ; 0",
          "290 id:a [ c2:39/0.000000 id:x | , line 2: brix error: column 10: syntax error"}},
      {"int a['\n",
         {"290 id:a [ 0 | , line 3: brix error: column 0: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 3: brix error: column 1: x is not defined."}},
      {"int b;\n#pragma pac",
         {"290 id:b ; 0",
          "290 id:b ; 0",
          "290 id:b ; 0"}},
      {"#pragma pac\nint a[",
         {"290 id:a [ 0 | , line 1: brix error: column 6: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 1: brix error: column 7: x is not defined."}},
      {"# pragma\tpacked\nint a[",
         {"321 c8:0/0.000000 290 id:a [ 0 | , line 0: brix error: column 18: Incorrect #pragma pack. | , line 1: brix error: column 6: syntax error",
          "321 c8:0/0.000000 290 id:a [ ] ; 0 | , line 0: brix error: column 18: Incorrect #pragma pack.",
          "321 c8:0/0.000000 290 id:a [ id:x ] ; 0 | , line 0: brix error: column 18: Incorrect #pragma pack. | , line 1: brix error: column 7: x is not defined."}},
      {"#pr\nint a[",
         {"290 id:a [ 0 | , line 1: brix error: column 6: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 1: brix error: column 7: x is not defined."}},
      {"# \t pragma\t\nint a[",
         {"290 id:a [ 0 | , line 1: brix error: column 6: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 1: brix error: column 7: x is not defined."}},
      {"#pragmax\nint a[",
         {"290 id:a [ 0 | , line 1: brix error: column 6: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 1: brix error: column 7: x is not defined."}},
      {"typedef int x; __typeof__",
         {"283 290 id:x ; type:__typeof__ 0 | , line 2: brix error: column 25: type __typeof__ is not defined | , line 2: brix error: column 25: syntax error",
          "283 290 id:x ; type:__typeof__ ] | , line 2: brix error: column 25: type __typeof__ is not defined | , line 2: brix error: column 27: syntax error",
          "283 290 id:x ; type:__typeof__x ] | , line 2: brix error: column 26: type __typeof__x is not defined | , line 2: brix error: column 27: syntax error"}},
      {"typedef int x; __typeof__ x;\nint a[",
         {"283 290 id:x ; type:__typeof__ id:x ; 290 id:a [ 0 | , line 2: brix error: column 25: type __typeof__ is not defined | , line 3: brix error: column 6: syntax error",
          "283 290 id:x ; type:__typeof__ id:x ; 290 id:a [ ] ; 0 | , line 2: brix error: column 25: type __typeof__ is not defined",
          "283 290 id:x ; type:__typeof__ id:x ; 290 id:a [ id:x ] ; 0 | , line 2: brix error: column 25: type __typeof__ is not defined | , line 3: brix error: column 7: This is a type name."}},
      {"int __typeof  \n",
         {"290 id:__typeof 0 | , line 3: brix error: column 0: syntax error",
          "290 id:__typeof ] | , line 3: brix error: column 2: syntax error",
          "290 id:__typeof id:x | , line 3: brix error: column 1: syntax error"}},
      {"__typeof (int) b; int a[",
         {"314 id:b ; 290 id:a [ 0 | , line 2: brix error: column 24: syntax error",
          "314 id:b ; 290 id:a [ ] ; 0",
          "314 id:b ; 290 id:a [ id:x ] ; 0 | , line 2: brix error: column 25: x is not defined."}},
      {"BEGIN_NVRAM_DATA y END_NVRAM_DAT",
         {"0 | , line 2: brix error: column 32: syntax error",
          "0 | , line 2: brix error: column 35: syntax error",
          "0 | , line 2: brix error: column 35: syntax error"}},
      {"BEGIN_NVRAM_DATA y ENEND_NVRAM_DAT END_NVRAM_DATA int a[",
         {"290 id:a [ 0 | , line 2: brix error: column 56: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 2: brix error: column 57: x is not defined."}},
      {"BEGIN_NVRAM_DATA y END_NVRAM_DATA",
         {"0 | , line 2: brix error: column 33: syntax error",
          "] | , line 2: brix error: column 35: syntax error",
          "type:x ] | , line 2: brix error: column 34: type x is not defined | , line 2: brix error: column 35: syntax error"}},
      {"BEGIN_NVRAM_DATA EEND_NVRAM_DATA int a[",
         {"290 id:a [ 0 | , line 2: brix error: column 39: syntax error",
          "290 id:a [ ] ; 0",
          "290 id:a [ id:x ] ; 0 | , line 2: brix error: column 40: x is not defined."}},
      {"inline int f(void) { \"a{ } int a[",
         {"0 | , line 2: brix error: column 33: Incorrect inline function. | , line 2: brix error: column 33: syntax error",
          "0 | , line 2: brix error: column 36: Incorrect inline function. | , line 2: brix error: column 36: syntax error",
          "0 | , line 2: brix error: column 36: Incorrect inline function. | , line 2: brix error: column 36: syntax error"}},
      {"inline int f(void) { 'a\\",
         {"0 | , line 2: brix error: column 24: Incorrect inline function. | , line 2: brix error: column 24: syntax error",
          "0 | , line 2: brix error: column 27: Incorrect inline function. | , line 2: brix error: column 27: syntax error",
          "0 | , line 2: brix error: column 27: Incorrect inline function. | , line 2: brix error: column 27: syntax error"}},
      {"inline int f(void) { '}' } int a[",
         {"; 290 id:a [ 0 | , line 2: brix error: column 33: syntax error",
          "; 290 id:a [ ] ; 0",
          "; 290 id:a [ id:x ] ; 0 | , line 2: brix error: column 34: x is not defined."}},
      {"inline int f(void) { \"x\\\n}\" } int a[",
         {"; 0 | , line 3: brix error: column 11: Unterminated string literal.",
          "; 0 | , line 3: brix error: column 14: Unterminated string literal.",
          "; 0 | , line 3: brix error: column 14: Unterminated string literal."}},
      {"__attribute__((x(\"a)) int a[",
         {"303 ( ( 304 ) 304 | , line 2: brix error: column 25: syntax error",
          "303 ( ( 304 ) 304 | , line 2: brix error: column 25: syntax error",
          "303 ( ( 304 ) 304 | , line 2: brix error: column 25: syntax error"}},
      {"typedef __typeof__( 'x ) int a[",
         {"283 314 290 id:a [ 0 | , line 2: brix error: column 30: Incorrect data type. | , line 2: brix error: column 31: syntax error",
          "283 314 290 id:a [ ] ; 0 | , line 2: brix error: column 30: Incorrect data type. | , line 2: brix error: column 34: __typeof__ is not supported.",
          "283 314 290 id:a [ id:x ] ; 0 | , line 2: brix error: column 30: Incorrect data type. | , line 2: brix error: column 32: x is not defined. | , line 2: brix error: column 34: __typeof__ is not supported."}},
      {"__attribute__((x(\"a\\",
         {"303 ( ( 304 0 | , line 2: brix error: column 20: Unbalanced parenthesis. | , line 2: brix error: column 20: syntax error",
          "303 ( ( 304 0 | , line 2: brix error: column 23: Unbalanced parenthesis. | , line 2: brix error: column 23: syntax error",
          "303 ( ( 304 0 | , line 2: brix error: column 23: Unbalanced parenthesis. | , line 2: brix error: column 23: syntax error"}},
      {"__attribute__((x('(' ))) int a[",
         {"303 ( ( 304 ) ) 290 id:a [ 0 | , line 2: brix error: column 31: syntax error",
          "303 ( ( 304 ) ) 290 id:a [ ] ; 0",
          "303 ( ( 304 ) ) 290 id:a [ id:x ] ; 0 | , line 2: brix error: column 32: x is not defined."}},
  };
  // Each case runs with three tails. With none, the unfinished token is last in the input. With "
  // ];", a blank follows it. With "x];", an identifier character follows it and can join it, as in
  // 1ex. Both scanners must produce the table's description for every tail.
  const char* const tails[] = {"", " ];", "x];"};
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      const std::string text = c.text + std::string(tails[i]);
      RawParse full, compressed;
      // The same two prefixes as in the previous test select the full and the compressed scanner.
      RunRaw(full, "\n" + text);
      RunRaw(compressed, std::string("/*\0*/\n", 6) + text);
      EXPECT_EQ(Describe(full), c.tokens[i]) << text;
      EXPECT_EQ(Describe(compressed), c.tokens[i]) << text;
    }
  }
}

// Each input must reach the grammar as only int a; and the final 0. No tokens come from the whole
// inline definition, the NVRAM block up to END_NVRAM_DATA across a newline, the words __cdecl,
// __extension__ and __value_in_regs, or the characters @ and $.
TEST(CLexer, InlineBodiesAndNvramBlocksAreSkipped) {
  EXPECT_EQ(Tokens("__inline int f(void) { if (x) { y(); } { } } int a;"), (std::vector<int>{INT, IDENTIFIER, ';', 0}));
  EXPECT_EQ(Tokens("BEGIN_NVRAM_DATA LID x { } ; \n junk END_NVRAM_DATA int a;"),
            (std::vector<int>{INT, IDENTIFIER, ';', 0}));
  EXPECT_EQ(Tokens("__cdecl __extension__ __value_in_regs int a; @ $"), (std::vector<int>{INT, IDENTIFIER, ';', 0}));
  // Longer words are identifiers, not the skipped keywords.
  EXPECT_EQ(Tokens("int BEGIN_NVRAM_DATAX;"), (std::vector<int>{INT, IDENTIFIER, ';', 0}));
  // An NVRAM block without its end runs to the end of the input.
  EXPECT_EQ(Tokens("int a; BEGIN_NVRAM_DATA int b;"), (std::vector<int>{INT, IDENTIFIER, ';', 0}));
}

TEST(CLexer, NewlinesInSkippedTextAreCounted) {
  std::vector<std::string> errors;
  Tokens("__inline void f(void) {\n\n}\nBEGIN_NVRAM_DATA\n\nEND_NVRAM_DATA\nint b c;", &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], ", line 7: brix error: column 7: syntax error");
}

// A } with no open { after __inline gives one report of its own. The int a; that follows raises no
// further error.
TEST(CLexer, ExtraClosingBraceInInlineBody) {
  std::vector<std::string> errors;
  Tokens("__inline } int a;", &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], ", line 1: brix error: column 11: Incorrect inline function.");
}

// Which identifiers reach the grammar as TYPE_NAME.
struct NameCase {
  const char* text;
  const char* name;  // the identifier looked at (its last occurrence)
  int token;
};

class CLexerTypeNames : public ::testing::TestWithParam<NameCase> {};

// The loop keeps overwriting seen, so it ends with the token of the name's last occurrence. If the
// name never appears it stays -1, which matches no expected token.
TEST_P(CLexerTypeNames, Decision) {
  RawParse r;
  RunRaw(r, GetParam().text);
  int seen = -1;
  for (const TracedToken& t : r.tokens)
    if (t.text == GetParam().name) seen = t.token;
  EXPECT_EQ(seen, GetParam().token) << GetParam().text;
  // The message after << is built only when the check fails, so front() is reached only with a
  // non-empty list. Every case must parse without any report.
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CLexerTypeNames,
    ::testing::Values(NameCase{"typedef int T; T y;", "T", TYPE_NAME}, NameCase{"typedef int T; T y;", "y", IDENTIFIER},
                      NameCase{"enum { A, B };", "B", IDENTIFIER},
                      NameCase{"typedef int T; void f(T);", "T", TYPE_NAME},
                      NameCase{"typedef int T; void f(int a, T b);", "T", TYPE_NAME},
                      NameCase{"typedef int T; struct S { T a; };", "T", TYPE_NAME},
                      NameCase{"typedef int T; struct S { int a; T b; };", "T", TYPE_NAME},
                      // `const` after "(" keeps the position just after the parenthesis.
                      NameCase{"typedef int T; void f(const T *p);", "T", TYPE_NAME},
                      NameCase{"typedef int T; void f(volatile T *p);", "T", TYPE_NAME},
                      // An enumerator in a constant expression after sizeof is an operand.
                      NameCase{"enum { N = 2 }; int a[sizeof(int) * N];", "N", IDENTIFIER},
                      NameCase{"enum { N = 2 }; int a[sizeof(int)], b;", "b", IDENTIFIER},
                      NameCase{"enum { A = sizeof(int), B };", "B", IDENTIFIER},
                      NameCase{"typedef int T; enum { N = 2 }; int a[(T)N];", "N", IDENTIFIER},
                      NameCase{"enum { N = 2 }; int a[(N)];", "N", IDENTIFIER},
                      // A stale `struct` before an enum body, or `enum` before a structure body.
                      NameCase{"struct S *p; enum E { X };", "X", IDENTIFIER},
                      NameCase{"typedef int T; enum E e; struct S { T a; };", "T", TYPE_NAME}));

// Inside array brackets, an enumerator after "(" is an operand, as the cases above show. An object
// name after "(" outside brackets is instead reported as a redefinition, and that must be the
// first report.
TEST(CLexer, DeclaredObjectAfterParenthesisOutsideBracketsIsARedefinition) {
  RawParse r;
  RunRaw(r, "int x; void f(x);");
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0], ", line 1: brix error: column 16: Symbol redefined.");
}

}  // namespace
}  // namespace brix
