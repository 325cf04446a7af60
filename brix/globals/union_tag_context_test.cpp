// Union-tag declarations against a small type model: both tables, duplicates and every message.
#include "union_tag_context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_files.h"

namespace brix {
namespace {

// kind_t gives the enumerator values. body is a direct union member and alt is a union through a
// typedef. plain is an int that is refused as a union field, and other is a non-enum field that
// still works as a tag.
constexpr const char* kHeader = R"(
typedef enum { KIND_A = 1, KIND_B = 2 } kind_t;
union payload { int a; short b; char c; };
typedef union payload payload_t;
typedef struct msg_s { kind_t kind; int other; union payload body; payload_t alt; int plain; } msg_t;
)";

// Each test gets a fresh database whose target types come from kHeader, with 4-byte int, long and
// pointer.
class UnionTagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformDescription d;
    d.char_size = 1, d.short_size = 2, d.int_size = 4, d.long_size = 4, d.pointer_size = 4;
    d.char_align = 1, d.short_align = 2, d.int_align = 4, d.long_align = 4, d.pointer_align = 4;
    d.max_align = 4, d.enum_mode = 1, d.default_enum_type = 8;
    db_.target_types.SetDescription(d);
    std::string header = kHeader;
    std::FILE* f = host::TextFile(header);
    ::testing::internal::CaptureStdout();
    // The header parser's stdout is captured only to keep it out of the test output; the text is
    // thrown away.
    ASSERT_EQ(db_.target_types.ParseHeader(f), 0);
    ::testing::internal::GetCapturedStdout();
    std::fclose(f);
  }

  // Returns the parser's status when it is non-zero, otherwise the number of reported messages. A
  // clean run therefore gives 0, and any semantic error gives non-zero.
  int Parse(std::string text) {
    UnionTagContext context;
    context.Reset(&db_, [this](const std::string& line) { errors_.push_back(line); });
    std::FILE* f = host::TextFile(text);
    int result = ParseUnionTagFile(context, f);
    std::fclose(f);
    return result != 0 ? result : context.error_count();
  }

  Database db_;
  std::vector<std::string> errors_;
};

// Blank input, a lone ";", comments and a line marker all parse and declare nothing.
TEST_F(UnionTagTest, EmptyFilesDeclareNothing) {
  for (const char* text : {"", ";", "// nothing\n/* at all */\n# 1 \"x.h\"\n"}) {
    EXPECT_EQ(Parse(text), 0) << text;
  }
  EXPECT_TRUE(db_.union_tags.empty());
  EXPECT_TRUE(db_.union_tag_fields.empty());
}

// Case keys hold the structure, tag field and value but not the union field, so body and alt share
// the "kind" entries. The second KIND_A (value 1) keeps "a", which means the first entry wins.
TEST_F(UnionTagTest, CasesMixEnumeratorsAndNumbersAndFirstEntriesWin) {
  ASSERT_EQ(Parse("msg_t kind body : { KIND_A a; 2 b; -1 c; 0x1F a; KIND_A c; };\n"
                  "msg_s other body : { 7 c; KIND_B a; };\n"
                  "msg_t kind alt : { +3 b; };\n"),
            0);
  // msg_t and msg_s fold into the same "msg_s" key, so three declarations give two tags.
  ASSERT_EQ(db_.union_tags.size(), 2u);
  EXPECT_EQ(db_.union_tags.at({"msg_s", "body"}).tag_field, "kind");
  EXPECT_EQ(db_.union_tags.at({"msg_s", "alt"}).tag_field, "kind");
  auto member = [&](const char* tag, uint32_t value) {
    return db_.union_tag_fields.at(UnionTagCaseKey{"msg_s", tag, value}).member;
  };
  EXPECT_EQ(member("kind", 1), "a");
  EXPECT_EQ(member("kind", 2), "b");
  // "-1" is stored as 0xFFFFFFFF.
  EXPECT_EQ(member("kind", 0xFFFFFFFFu), "c");
  EXPECT_EQ(member("kind", 0x1F), "a");
  EXPECT_EQ(member("kind", 3), "b");
  EXPECT_EQ(member("other", 7), "c");
  EXPECT_EQ(member("other", 2), "a");
  // Five entries under kind plus two under other; the duplicate KIND_A added none.
  EXPECT_EQ(db_.union_tag_fields.size(), 7u);
}

TEST_F(UnionTagTest, EveryMessage) {
  struct Case {
    const char* text;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"msg_t kind body : { KIND_Z a; };", {"1: Invalid enum name: KIND_Z"}},
      {"nope kind body : { 1 a; };", {"1: Invalid structure name: nope"}},
      {"msg_t kinds body : { 1 a; };", {"1: Invalid tag_field name: kinds"}},
      {"msg_t kind body :\n{ 1 x;\n 2 y; };", {"3: Invalid field name: x in union: body", "3: Invalid field name: y in union: body"}},
      {"msg_t kind bodies : { 1 a; };", {"1: Invalid union_field name: bodies"}},
      {"msg_t kind plain : { 1 a; };", {"1: Invalid union_field name: plain"}},
      {"msg_t kind body : { };", {"1: syntax error"}},
      {"\n\nmsg_t kind body { 1 a; };", {"3: syntax error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    errors_.clear();
    // Every row reports at least one message, so Parse is non-zero.
    EXPECT_NE(Parse(c.text), 0);
    EXPECT_EQ(errors_, c.errors);
  }
  // Checked after all rows: no row stored a single case.
  EXPECT_TRUE(db_.union_tag_fields.empty());
}

}  // namespace
}  // namespace brix
