// Platform configuration files: keywords, defaults, the number rule and the single error line.
#include "platform_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "test_files.h"

namespace brix {
namespace {

struct ReadResult {
  int status;
  PlatformDescription d;
  std::string err;
};

// Starts from the defaults, reads the text through a temporary FILE and captures everything
// written to the error stream, so tests can compare exact lines.
ReadResult Read(const std::string& text) {
  ReadResult r{};
  ResetPlatformConfig(r.d);
  std::FILE* f = host::TextFile(text);
  std::ostringstream err;
  r.status = ReadPlatformConfig(f, r.d, err);
  std::fclose(f);
  r.err = err.str();
  return r;
}

TEST(PlatformConfig, DefaultsDescribeA32BitTarget) {
  PlatformDescription d;
  ResetPlatformConfig(d);
  // Listed in at() index order: the nine sizes, the nine alignments, max_align, then enum mode,
  // default enum type and the byte-order value.
  const uint32_t expected[22] = {1, 2, 4, 4, 8, 4, 8, 8, 4, 1, 2, 4, 4, 4, 4, 4, 4, 4, 4, 1, 8, 0};
  for (size_t i = 0; i < PlatformDescription::kCount; ++i) EXPECT_EQ(d.at(i), expected[i]) << "value " << i;
}

TEST(PlatformConfig, EveryNumericKeywordSetsItsOwnValue) {
  const char* keywords[19] = {"CHAR_SIZE",   "SHORT_SIZE",   "INT_SIZE",     "LONG_SIZE",   "LLONG_SIZE",
                              "FLOAT_SIZE",  "DOUBLE_SIZE",  "LDOUBLE_SIZE", "POINTER_SIZE", "CHAR_ALIGN",
                              "SHORT_ALIGN", "INT_ALIGN",    "LONG_ALIGN",   "LLONG_ALIGN", "FLOAT_ALIGN",
                              "DOUBLE_ALIGN", "LDOUBLE_ALIGN", "POINTER_ALIGN", "STRUCT_ALIGN"};
  std::string text;
  // Each keyword gets its own value 100+i, so a keyword that writes the wrong slot shows as a
  // mismatch; STRUCT_ALIGN 118, for example, must land in at(18).
  for (int i = 0; i < 19; ++i) text += std::string(keywords[i]) + " " + std::to_string(100 + i) + ";\n";
  ReadResult r = Read(text);
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t i = 0; i < 19; ++i) EXPECT_EQ(r.d.at(i), 100 + i) << keywords[i];
  EXPECT_EQ(r.err, "");
}

TEST(PlatformConfig, WordStatementsCaseAndLastSettingWins) {
  // Keywords and word values are matched without regard to case. Both comment forms are skipped, a
  // tab separates like a space, and the second INT_SIZE overrides the first.
  ReadResult r = Read(
      "INT_SIZE 2; int_size 4;\n"
      "Endian Big;\n"
      "ENUM_DEFAULT_USE FALSE;\n"
      "ENUM_DEFAULT_TYPE uchar; // trailing comment\n"
      "/* a comment\n over lines */ CHAR_ALIGN 1;\n"
      "Long_Size\t8;\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.d.int_size, 4u);
  EXPECT_EQ(r.d.platform_extra, 1u);
  EXPECT_EQ(r.d.enum_mode, 0u);
  // UCHAR is the char code 2 with 0x8000 added for unsigned.
  EXPECT_EQ(r.d.default_enum_type, 0x8002u);
  EXPECT_EQ(r.d.char_align, 1u);
  EXPECT_EQ(r.d.char_size, 1u);
  EXPECT_EQ(r.d.long_size, 8u);
}

TEST(PlatformConfig, EnumTypesAndByteOrder) {
  const struct {
    const char* text;
    uint32_t type;
  } cases[] = {{"CHAR", 2}, {"UCHAR", 0x8002}, {"SHORT", 4}, {"USHORT", 0x8004}, {"INT", 8}};
  for (const auto& c : cases) {
    ReadResult r = Read(std::string("ENUM_DEFAULT_TYPE ") + c.text + "; ENUM_DEFAULT_USE TRUE; ENDIAN LITTLE;");
    ASSERT_EQ(r.status, 0) << c.text << r.err;
    EXPECT_EQ(r.d.default_enum_type, c.type) << c.text;
    EXPECT_EQ(r.d.enum_mode, 1u);
    EXPECT_EQ(r.d.platform_extra, 0u);
  }
}

TEST(PlatformConfig, NumbersWrapAt32Bits) {
  // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1.
  ReadResult r = Read("POINTER_SIZE 4294967297;");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.d.pointer_size, 1u);
}

struct BadCase {
  const char* text;
  const char* err;
};

class PlatformConfigErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(PlatformConfigErrors, OneErrorLineWithTheLineOfTheOffendingToken) {
  ReadResult r = Read(GetParam().text);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformConfigErrors,
    ::testing::Values(BadCase{"POINTER_SIZE 0;", "Error: Line 1: syntax error\n"},
                      BadCase{"POINTER_SIZE 04;", "Error: Line 1: syntax error\n"},
                      BadCase{"INT_SIZE 4", "Error: Line 1: syntax error\n"},
                      BadCase{"INT_SIZE 4;\nINT_SIZE 4;\nINT_SIZE -4;\nINT_SIZE 4;\n", "Error: Line 3: syntax error\n"},
                      BadCase{"", "Error: Line 1: syntax error\n"},
                      BadCase{"// only a comment\n", "Error: Line 2: syntax error\n"},
                      BadCase{"INT_SIZE 4;\n/* open comment\nINT_SIZE 4;\n", "Error: Line 2: syntax error\n"},
                      BadCase{"CHARX;", "Error: Line 1: syntax error\n"},
                      BadCase{"ENUM_DEFAULT_TYPE LONG;", "Error: Line 1: syntax error\n"},
                      BadCase{"ENDIAN 1;", "Error: Line 1: syntax error\n"},
                      BadCase{"INT_SIZE 2+2;", "Error: Line 1: syntax error\n"}));

TEST(PlatformConfig, NulByteIsASyntaxError) {
  // The explicit length 14 (12 characters, the NUL, then ';') keeps the embedded NUL that the
  // literal alone would cut off.
  ReadResult r = Read(std::string("INT_SIZE 4;\n\0;", 14));
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, "Error: Line 2: syntax error\n");
}

TEST(PlatformConfig, ValuesBeforeTheErrorStayAndEachReadStartsAtLineOne) {
  // INT_SIZE 2 is applied before SHORT_SIZE 0 fails, so int_size stays 2.
  ReadResult first = Read("INT_SIZE 2;\nSHORT_SIZE 0;");
  EXPECT_NE(first.status, 0);
  EXPECT_EQ(first.d.int_size, 2u);
  EXPECT_EQ(first.err, "Error: Line 2: syntax error\n");
  ReadResult second = Read("\n\n;");
  EXPECT_EQ(second.err, "Error: Line 3: syntax error\n");
}

}  // namespace
}  // namespace brix
