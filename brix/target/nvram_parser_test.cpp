// The NVRAM data language against a small target type model: declaration forms, headers, record-count
// expressions, bit definitions, field paths, descriptions, error lines and syntax errors.
#include "nvram_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "header_parser.h"
#include "test_files.h"

namespace brix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Type codes combine the unsigned flag with the base type.
constexpr uint32_t kUChar = typecode::kUnsigned | typecode::kChar;
constexpr uint32_t kUShort = typecode::kUnsigned | typecode::kShort;
constexpr uint32_t kUInt = typecode::kUnsigned | typecode::kInt;

// Encodes the dimension count into the type code. Offsets and sizes are left for LayoutStruct and
// LayoutUnion to fill in.
FieldInfo Member(uint32_t type, const std::string& name, std::vector<uint32_t> dims = {},
                 const std::string& type_name = "") {
  FieldInfo f;
  f.type = typecode::WithDimCount(type, static_cast<uint32_t>(dims.size()));
  f.type_name = type_name;
  f.name = name;
  f.dims.assign(dims.begin(), dims.end());
  return f;
}

// The target types of these tests, laid out for a 32-bit platform:
//   struct inner_struct { unsigned char flags; unsigned short mode; };             size 4
//   union pick_union { unsigned char b; unsigned int w; };                         size 4
//   struct item_struct { unsigned char x; inner_struct arr[3]; pick_union u;
//                        unsigned int word; unsigned char raw[2][4];
//                        unsigned char blob[64]; };                                 size 96
//   typedef struct item_struct item_t;
//   enum nvram_lid { NV_A_LID = 1, NV_B_LID = 2, A = 3, B = 4 };
class NvramParserTest : public ::testing::Test {
 protected:
  // These sizes and alignments give the layouts in the comment above. For example, in
  // inner_struct, mode is aligned to 2 after the one-byte flags, so the size is 4.
  void SetUp() override {
    TypeDatabase& t = db_.target_types;
    PlatformDescription d{};
    d.char_size = 1, d.short_size = 2, d.int_size = 4, d.long_size = 4, d.long_long_size = 8;
    d.float_size = 4, d.double_size = 8, d.long_double_size = 8, d.pointer_size = 4;
    d.char_align = 1, d.short_align = 2, d.int_align = 4, d.long_align = 4, d.long_long_align = 4;
    d.float_align = 4, d.double_align = 4, d.long_double_align = 4, d.pointer_align = 4;
    d.max_align = 4, d.enum_mode = 1, d.default_enum_type = 8;
    t.SetDescription(d);

    StructInfo inner;
    inner.name = "inner_struct";
    inner.members = {Member(kUChar, "flags"), Member(kUShort, "mode")};
    t.LayoutStruct(inner);
    t.AddStruct(inner);

    StructInfo pick;
    pick.name = "pick_union";
    pick.members = {Member(kUChar, "b"), Member(kUInt, "w")};
    t.LayoutUnion(pick);
    t.AddUnion(pick);

    StructInfo item;
    item.name = "item_struct";
    item.members = {Member(kUChar, "x"),
                    Member(typecode::kStruct, "arr", {3}, "inner_struct"),
                    Member(typecode::kUnion, "u", {}, "pick_union"),
                    Member(kUInt, "word"),
                    Member(kUChar, "raw", {2, 4}),
                    Member(kUChar, "blob", {64})};
    t.LayoutStruct(item);
    t.AddStruct(item);

    FieldInfo alias = Member(typecode::kStruct, "item_t", {}, "item_struct");
    t.LayoutTypedef(alias);
    t.AddTypedef(alias);

    EnumInfo lids;
    lids.name = "nvram_lid";
    lids.enumerators = {{"NV_A_LID", 1}, {"NV_B_LID", 2}, {"A", 3}, {"B", 4}};
    t.LayoutEnum(lids);
    t.AddEnum(lids);
  }

  // Parses `text` and returns the parser's result; error lines collect in errors_.
  int Parse(const std::string& text) {
    std::FILE* file = host::TextFile(text);
    EXPECT_NE(file, nullptr);
    NvramParser parser;
    // db_ persists across Parse calls within one test, so records and member notes add up. Each
    // error line is appended to errors_ in the order reported.
    parser.Prepare(db_, file, [this](const std::string& line) { errors_.push_back(line); });
    int result = parser.Parse();
    std::fclose(file);
    return result;
  }

  // The error lines that carry the physical line number, with that number removed.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    // Errors come in pairs, so every even entry is the physical-line form. For example, "4: Error:
    // Version Number > 999\n" becomes "Error: Version Number > 999\n".
    for (size_t i = 0; i < errors_.size(); i += 2) {
      out.push_back(errors_[i].substr(errors_[i].find(": ") + 2));
    }
    return out;
  }

  const NvramRecord* Item(const std::string& lid) const {
    auto it = db_.module_table.nvram_items.find(lid);
    return it == db_.module_table.nvram_items.end() ? nullptr : &it->second;
  }

  // Reads the notes that a parse wrote into db_'s target types, looking in structures first and
  // then unions. When the member is missing, the first member is returned so that the test can go
  // on after the recorded failure.
  const FieldInfo& TargetMember(const std::string& record, const std::string& member) const {
    const StructInfo* s = db_.target_types.FindStruct(record);
    if (!s) s = db_.target_types.FindUnion(record);
    for (const FieldInfo& f : s->members) {
      if (f.name == member) return f;
    }
    ADD_FAILURE() << "no member " << member;
    return s->members.front();
  }

  Database db_;
  std::vector<std::string> errors_;
};

// Surrounds the body with ordinary C text, which the scanner must pass over outside the block.
std::string Block(const std::string& body) {
  return "int before;\nBEGIN_NVRAM_DATA\n" + body + "\nEND_NVRAM_DATA\nint after;\n";
}

// Only the bare marker opens a block: one inside a comment or inside a longer name does not.
TEST_F(NvramParserTest, HeaderWithoutBlocksGivesNothing) {
  EXPECT_EQ(Parse("typedef struct { int LID_BIT; } s;\n/* BEGIN_NVRAM_DATA */\nMY_BEGIN_NVRAM_DATA x;\n"),
            0);
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_THAT(db_.module_table.nvram_items, IsEmpty());
}

TEST_F(NvramParserTest, DeclarationsWithoutFieldsStoreTheirHeaderAndCount) {
  ASSERT_EQ(Parse(Block("LID_BIT MULTIPLE_LID 7 NV_A_LID item_t * 2 { };\n"
                        "LID_BIT NV_B_LID kal_uint8 * 0x10 {};\n"
                        "LID_BIT 3 NV_B_LID item_struct * 9 {};")),
            0);
  EXPECT_THAT(errors_, IsEmpty());
  const NvramRecord* a = Item("NV_A_LID");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->lid_name, "NV_A_LID");
  EXPECT_EQ(a->lid_value, 1u);
  EXPECT_EQ(a->record_count, 2u);
  // The version 7 and MULTIPLE_LID come from this declaration's header. has_structure is 1 because
  // item_t resolves through the typedef to item_struct.
  EXPECT_EQ(a->version, 7);
  EXPECT_EQ(a->multiple, 1);
  EXPECT_EQ(a->has_structure, 1);
  EXPECT_EQ(a->type_name, "item_t");
  EXPECT_THAT(a->fields, IsEmpty());
  // The second declaration of NV_B_LID does not replace the first.
  const NvramRecord* b = Item("NV_B_LID");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type_name, "kal_uint8");
  EXPECT_EQ(b->has_structure, 0);
  // The record count 0x10 is read as hex, giving 16. This second declaration carries no version,
  // so version and multiple are 0.
  EXPECT_EQ(b->record_count, 16u);
  EXPECT_EQ(b->version, 0);
  EXPECT_EQ(b->multiple, 0);
}

TEST_F(NvramParserTest, FieldsAreKeyedByByteOffsetWithPositionsAndValueTexts) {
  ASSERT_EQ(Parse(Block("LID_BIT NV_A_LID item_t * 1 {\n"
                        "  arr[2].mode { on : 1 \"switch\" { 0 : \"off\"; 1 : \"on\"; };\n"
                        "                level : 3 { };\n"
                        "                kind : 2 { 3 : \"max\"; }; };\n"
                        "  raw[1][2] { low : 4 { }; };\n"
                        "  u.w { all : 32 { 0xFFFFFFFF : \"every\"; }; };\n"
                        "};")),
            0)
      << ::testing::PrintToString(errors_);
  const NvramRecord* a = Item("NV_A_LID");
  ASSERT_NE(a, nullptr);
  // x at 0, arr at 2 (elements of 4 bytes, mode at +2), u at 16, word at 20, raw at 24 (rows of 4).
  std::vector<uint32_t> offsets;
  for (const auto& [offset, bits] : a->fields) offsets.push_back(offset);
  // The expected offsets: arr[2].mode is 12, u.w is 16 because w starts its union, and raw[1][2]
  // is 30. The fields come out in ascending order of offset.
  ASSERT_THAT(offsets, ElementsAre(2 + 2 * 4 + 2, 16, 24 + 1 * 4 + 2));
  const std::vector<NvramBitDef>& mode = a->fields.at(2 + 2 * 4 + 2);
  ASSERT_EQ(mode.size(), 3u);
  EXPECT_EQ(mode[0].name, "on");
  EXPECT_EQ(mode[0].description, "switch");
  EXPECT_EQ(mode[0].width, 1);
  // Positions add up the widths before them: on has width 1 at 0, level has width 3 at 1, and kind
  // starts at 4.
  EXPECT_EQ(mode[0].position, 0);
  EXPECT_THAT(mode[0].values, ElementsAre(NvramNamedValue{0, "0:off"}, NvramNamedValue{1, "1:on"}));
  EXPECT_EQ(mode[1].position, 1);
  EXPECT_THAT(mode[1].values, IsEmpty());
  EXPECT_EQ(mode[2].position, 4);
  EXPECT_THAT(mode[2].values, ElementsAre(NvramNamedValue{3, "3:max"}));
  EXPECT_EQ(a->fields.at(24 + 1 * 4 + 2).at(0).name, "low");
  // At width 32 the limit is 0xFFFFFFFF, so this value is kept, and its text shows the number in
  // decimal.
  EXPECT_THAT(a->fields.at(16).at(0).values, ElementsAre(NvramNamedValue{0xFFFFFFFFu, "4294967295:every"}));
}

struct VersionCase {
  std::string header;
  uint16_t version;
  bool error;
};

class NvramVersionTest : public NvramParserTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(NvramVersionTest, HeaderVersion) {
  const VersionCase& c = GetParam();
  Parse(Block(c.header + " NV_A_LID item_t * 1 {};"));
  const NvramRecord* a = Item("NV_A_LID");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->version, c.version);
  if (c.error) {
    EXPECT_THAT(Messages(), ElementsAre("Error: Version Number > 999\n"));
  } else {
    EXPECT_THAT(errors_, IsEmpty());
  }
}

// "0012" reads as 12. A quoted version takes its leading digits, and "v3" gives 0 without an
// error. A version over 999, bare or quoted, is reported and stored as 0.
INSTANTIATE_TEST_SUITE_P(Versions, NvramVersionTest,
                         ::testing::Values(VersionCase{"LID_BIT", 0, false},
                                           VersionCase{"LID_BIT 999", 999, false},
                                           VersionCase{"LID_BIT 0012", 12, false},
                                           VersionCase{"LID_BIT 1000", 0, true},
                                           VersionCase{"LID_BIT \"12abc\"", 12, false},
                                           VersionCase{"LID_BIT \"v3\"", 0, false},
                                           VersionCase{"LID_BIT \"1000\"", 0, true},
                                           VersionCase{"LID_BIT MULTIPLE_LID \"5\"", 5, false}));

struct CountCase {
  std::string expression;
  uint32_t count;  // the stored count
  std::vector<std::string> messages;
};

class NvramCountTest : public NvramParserTest, public ::testing::WithParamInterface<CountCase> {};

// The kal_uint8 type needs no fields, so only the count and the LID decide the messages.
TEST_P(NvramCountTest, RecordCountExpression) {
  const CountCase& c = GetParam();
  Parse(Block("LID_BIT NV_A_LID kal_uint8 * " + c.expression + " {};"));
  EXPECT_EQ(Messages(), c.messages);
  const NvramRecord* a = Item("NV_A_LID");
  ASSERT_NE(a, nullptr);  // a bad count is reported, the declaration still stored
  EXPECT_EQ(a->record_count, c.count);
}

const char kWrongCount[] = "Wrong record/byte number.\n";

// Division and remainder by zero give 0, so "5/0+1" is 1, while "5/0" alone is a bad count. "3-5"
// is -2, refused as 0. "MISSING+1" counts the unknown name as 0, giving 1 with one message.
INSTANTIATE_TEST_SUITE_P(
    Expressions, NvramCountTest,
    ::testing::Values(CountCase{"(A+B)*2", 14, {}}, CountCase{"2+3*4", 14, {}},
                      CountCase{"10-2-3", 5, {}}, CountCase{"64/4/2", 8, {}},
                      CountCase{"7%4*2", 6, {}}, CountCase{"((((1))))", 1, {}},
                      CountCase{"5/0+1", 1, {}}, CountCase{"5%0+2", 2, {}},
                      CountCase{"5/0", 0, {kWrongCount}}, CountCase{"5%0", 0, {kWrongCount}},
                      CountCase{"3-5", 0, {kWrongCount}}, CountCase{"0", 0, {kWrongCount}},
                      CountCase{"0x100000000", 0, {kWrongCount}},
                      CountCase{"4294967295", 0xFFFFFFFFu, {}},
                      CountCase{"MISSING+1", 1, {"[NVram] ID: MISSING, is invalid or undefined\n"}}));

// The declaration with fields reports a bad count with its own text, and the record is still
// stored.
TEST_F(NvramParserTest, BadCountWithFieldsHasItsOwnMessage) {
  Parse(Block("LID_BIT NV_A_LID item_t * 3-3 { x { a : 1 { }; }; };"));
  EXPECT_THAT(Messages(), ElementsAre("Error Nvram record/byte number\n"));
  EXPECT_NE(Item("NV_A_LID"), nullptr);
}

// An unknown LID is reported, yet the record is stored under its name with value 0.
TEST_F(NvramParserTest, UnknownLidIsReportedButStored) {
  Parse(Block("LID_BIT NV_Z_LID item_t * 1 {};"));
  EXPECT_THAT(Messages(), ElementsAre("NVramID: NV_Z_LID, is invalid or undefined\n"));
  ASSERT_NE(Item("NV_Z_LID"), nullptr);
  EXPECT_EQ(Item("NV_Z_LID")->lid_value, 0u);
}

struct BitCase {
  std::string bits;
  std::vector<std::string> messages;
  std::vector<uint8_t> positions;  // of the bit definitions kept for field x
};

class NvramBitTest : public NvramParserTest, public ::testing::WithParamInterface<BitCase> {};

// Field x starts item_struct, so its definitions are stored under offset 0.
TEST_P(NvramBitTest, BitDefinitions) {
  const BitCase& c = GetParam();
  Parse(Block("LID_BIT NV_A_LID item_t * 1 { x { " + c.bits + " }; };"));
  EXPECT_EQ(Messages(), c.messages);
  const NvramRecord* a = Item("NV_A_LID");
  ASSERT_NE(a, nullptr);
  std::vector<uint8_t> positions;
  for (const NvramBitDef& bit : a->fields.at(0)) positions.push_back(bit.position);
  EXPECT_EQ(positions, c.positions);
}

// Only rejected definitions are missing from the positions: m is refused for the value 4 over
// width 2, for width 0 and for width 33. A later definition takes the next free bit, as n does at
// 0 and at 1.
INSTANTIATE_TEST_SUITE_P(
    Widths, NvramBitTest,
    ::testing::Values(
        BitCase{"m : 2 { 0:\"a\"; 1:\"b\"; 2:\"c\"; 3:\"d\"; };", {}, {0}},
        BitCase{"m : 2 { 4:\"e\"; }; n : 3 { };", {"bit value is over flow at m:2\n"}, {0}},
        BitCase{"m : 0 { }; n : 8 { 255:\"all\"; };", {"bit value is over flow at m:0\n"}, {0}},
        BitCase{"p : 1 { }; m : 33 { }; n : 7 { };", {"bit value is over flow at m:33\n"}, {0, 1}}));

// x is one byte, so 5 + 4 = 9 bits overflow it and NV_A_LID is not stored. The second declaration
// has two fields that each fit 32 bits, so it is stored.
TEST_F(NvramParserTest, TotalWidthBeyondTheMemberRejectsTheRecord) {
  Parse(Block("LID_BIT NV_A_LID item_t * 1 { x { a : 5 { }; b : 4 { }; }; };\n"
              "LID_BIT NV_B_LID item_t * 1 { raw[1] { a : 32 { }; }; word { b : 32 { }; }; };"));
  EXPECT_THAT(Messages(), ElementsAre("x 's total bit number is over flow in item_t\n"));
  EXPECT_EQ(Item("NV_A_LID"), nullptr);
  // raw[1] is a row of four bytes: 32 bits fit.
  ASSERT_NE(Item("NV_B_LID"), nullptr);
  EXPECT_EQ(Item("NV_B_LID")->fields.size(), 2u);
}

TEST_F(NvramParserTest, BitPositionsBeyondOneByteRejectTheRecord) {
  // blob holds 512 bits, but a position is stored in one byte: after eight definitions of 32 bits a
  // ninth would start at bit 256.
  std::string bits;
  for (int i = 0; i < 8; ++i) bits += "b" + std::to_string(i) + " : 32 { }; ";
  Parse(Block("LID_BIT NV_A_LID item_t * 1 { blob { " + bits + "last : 1 { }; }; };\n"
              "LID_BIT NV_B_LID item_t * 1 { blob { " + bits + "}; };"));
  EXPECT_THAT(Messages(), ElementsAre("blob 's total bit number is over flow in item_t\n"));
  EXPECT_EQ(Item("NV_A_LID"), nullptr);
  ASSERT_NE(Item("NV_B_LID"), nullptr);
  // blob is at offset 32, after raw's eight bytes at 24. With eight 32-bit definitions, the last
  // one starts at 224.
  EXPECT_EQ(Item("NV_B_LID")->fields.at(32).back().position, 224);
}

TEST_F(NvramParserTest, PathsThatNameNoMemberRejectTheRecord) {
  // Each path fails differently: x is a char with no members, [3] is past arr's bound, arr is not
  // indexed before ".mode", arr has one dimension but gets two indexes, word is a scalar, and the
  // union has no q. The table and errors are cleared each round because db_ persists.
  for (const char* path : {"x.y[1].z", "arr[3].mode", "arr.mode", "arr[1][0].mode", "word.w", "u.q"}) {
    SCOPED_TRACE(path);
    errors_.clear();
    db_.module_table.nvram_items.clear();
    Parse(Block(std::string("LID_BIT NV_A_LID item_t * 1 { ") + path + " { a : 1 { }; }; };"));
    EXPECT_THAT(Messages(), ElementsAre(std::string(path) + " is an invalid field name in item_t\n"));
    EXPECT_EQ(Item("NV_A_LID"), nullptr);
  }
}

// Fields need a structure, so kal_uint8 with fields is refused, and pick_union is refused even
// without fields. The third declaration stores NV_A_LID as a byte type, since the first stored
// nothing.
TEST_F(NvramParserTest, TypeMustBeAStructureWhenFieldsAreGiven) {
  Parse(Block("LID_BIT NV_A_LID kal_uint8 * 1 { x { a : 1 { }; }; };\n"
              "LID_BIT NV_B_LID pick_union * 1 {};\n"
              "LID_BIT NV_A_LID kal_uint8 * 1 {};"));
  EXPECT_THAT(Messages(),
              ElementsAre("NVramID: NV_A_LID, type \"kal_uint8\" is invalid or undefined\n",
                          "NVramID: NV_B_LID, type \"pick_union\" is invalid or undefined..\n"));
  ASSERT_NE(Item("NV_A_LID"), nullptr);
  EXPECT_EQ(Item("NV_A_LID")->has_structure, 0);
  EXPECT_EQ(Item("NV_B_LID"), nullptr);
}

// A note lands on the member of the type that the path ends in. arr[1].mode therefore writes
// inner_struct's mode, which every element of arr shares.
TEST_F(NvramParserTest, DescriptionsBecomeMemberNotes) {
  Parse(Block("LID_BIT NV_A_LID item_t * 1 {\n"
              "  word : \"the word\";\n"
              "  arr[1].mode : \"operating mode\" { };\n"
              "  u.b : \"low byte\" { a : 1 { }; };\n"
              "  x : \"dropped bits\" ;\n"
              "};"));
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(TargetMember("item_struct", "word").note, "the word");
  EXPECT_EQ(TargetMember("inner_struct", "mode").note, "operating mode");
  EXPECT_EQ(TargetMember("pick_union", "b").note, "low byte");
  EXPECT_EQ(TargetMember("item_struct", "x").note, "dropped bits");
  const NvramRecord* a = Item("NV_A_LID");
  ASSERT_NE(a, nullptr);
  // Only u.b, at offset 16, carried bit definitions, so it is the only field stored.
  EXPECT_EQ(a->fields.size(), 1u);  // only u.b carried bit definitions
  EXPECT_TRUE(a->fields.count(16));
}

// The first bad field path drops the record. The notes still run in order until "nope" fails, so
// word gets its note and x does not.
TEST_F(NvramParserTest, DescriptionsApplyEvenWhenTheFieldCheckFails) {
  Parse(Block("LID_BIT NV_A_LID item_t * 1 { word : \"kept\"; bad { a : 1 { }; }; nope : \"x\"; "
              "x : \"not reached\"; };"));
  EXPECT_THAT(Messages(), ElementsAre("bad is an invalid field name in item_t\n",
                                      "nope is an invalid field name in item_t\n"));
  EXPECT_EQ(Item("NV_A_LID"), nullptr);
  EXPECT_EQ(TargetMember("item_struct", "word").note, "kept");
  EXPECT_EQ(TargetMember("item_struct", "x").note, "");
}

TEST_F(NvramParserTest, EveryErrorGivesAPhysicalAndASourceLine) {
  Parse("int a;\n"                              // 1
        "# 40 \"fw/nvram_def.h\" 2\n"          // 2
        "BEGIN_NVRAM_DATA\n"                    // 3 (source 40)
        "LID_BIT 1000 NV_A_LID\n"         // 4 (source 41)
        "  kal_uint8 * 1 {};\n"                 // 5
        "#line 7 \"C:\\fw\\x.h\"\n"             // 6
        "\n"                                    // 7 (source 7)
        "LID_BIT NV_Q_LID kal_uint8 * 1 {};\n"  // 8 (source 8)
        "# 3 \"dir/\\\"odd\\\".h\" 1 3\n"    // 9: a quotation mark inside the name
        "LID_BIT NV_R_LID kal_uint8 * 1 {};\n"  // 10 (source 3)
        "END_NVRAM_DATA\n");
  EXPECT_THAT(errors_,
              ElementsAre("4: Error: Version Number > 999\n",
                          "\"fw/nvram_def.h\": line 41: Error: Version Number > 999\n",
                          "8: NVramID: NV_Q_LID, is invalid or undefined\n",
                          "\"C:\\fw\\x.h\": line 8: NVramID: NV_Q_LID, is invalid or undefined\n",
                          "10: NVramID: NV_R_LID, is invalid or undefined\n",
                          "\"dir/\\\"odd\\\".h\": line 3: NVramID: NV_R_LID, is invalid or undefined\n"));
}

struct SyntaxCase {
  std::string name;
  std::string body;
  std::string message;
};

class NvramSyntaxTest : public NvramParserTest, public ::testing::WithParamInterface<SyntaxCase> {};

// A syntax error stops the parse, so the valid NV_B_LID declaration after it is never stored.
TEST_P(NvramSyntaxTest, EndsTheParseWithOneReport) {
  const SyntaxCase& c = GetParam();
  EXPECT_NE(Parse(Block(c.body + "\nLID_BIT NV_B_LID kal_uint8 * 1 {};")), 0);
  EXPECT_THAT(Messages(), ElementsAre(c.message));
  EXPECT_EQ(Item("NV_B_LID"), nullptr);  // nothing after the error is read
}

// Keywords must match the whole name and its case. The LID_DESCRIPTION forms, a name starting with
// an underscore, unary minus, empty bit braces and a missing semicolon are all refused. 600 nested
// parentheses exceed the parser stack, giving "yacc stack overflow" instead.
INSTANTIATE_TEST_SUITE_P(
    Errors, NvramSyntaxTest,
    ::testing::Values(
        SyntaxCase{"Description", "LID_DESCRIPTION NV_A_LID \"x\";", "syntax error"},
        SyntaxCase{"DescriptionElem", "LID_BIT NV_A_LID item_t * 1 { LID_DESCRIPTION_ELEM; };",
                   "syntax error"},
        SyntaxCase{"KeywordPrefix", "LID_BITX NV_A_LID kal_uint8 * 1 {};", "syntax error"},
        SyntaxCase{"LowerCaseKeyword", "lid_bit NV_A_LID kal_uint8 * 1 {};", "syntax error"},
        SyntaxCase{"Underscore", "LID_BIT _LID kal_uint8 * 1 {};", "syntax error"},
        SyntaxCase{"UnaryMinus", "LID_BIT NV_A_LID kal_uint8 * -1 {};", "syntax error"},
        SyntaxCase{"EmptyBitBraces", "LID_BIT NV_A_LID item_t * 1 { x { }; };", "syntax error"},
        SyntaxCase{"MissingSemicolon", "LID_BIT NV_A_LID kal_uint8 * 1 {}", "syntax error"},
        SyntaxCase{"UnclosedString", "LID_BIT \"12 NV_A_LID kal_uint8 * 1 {};", "syntax error"},
        SyntaxCase{"DeepNesting",
                   "LID_BIT NV_A_LID kal_uint8 * " + std::string(600, '(') + "1" +
                       std::string(600, ')') + " {};",
                   "yacc stack overflow"}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return info.param.name; });

// The fixed seed makes every round repeatable. Each error must still arrive as a pair of lines,
// and the last message must be a syntax error.
TEST_F(NvramParserTest, BinaryInputEndsInASyntaxErrorNotACrash) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::string noise(2048, '\0');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    errors_.clear();
    int result = Parse("BEGIN_NVRAM_DATA\nLID_BIT " + noise);
    ASSERT_EQ(errors_.size() % 2, 0u);
    ASSERT_FALSE(errors_.empty());  // the block never ends, so the parse cannot succeed
    EXPECT_NE(result, 0);
    EXPECT_EQ(Messages().back(), "syntax error");
  }
  // A NUL byte inside a block is no end of file.
  EXPECT_NE(Parse(Block(std::string("LID_BIT NV_A_LID kal_uint8 * 1 {") + '\0' + "};")), 0);
  EXPECT_EQ(Item("NV_A_LID"), nullptr);
}

// Bytes above 127 (UTF-8 text, stray bytes) are characters like any other, inside blocks and out.
TEST_F(NvramParserTest, BytesAboveSevenBitsAreText) {
  // The note mixes valid UTF-8 with the lone bytes 0x80 and 0xFF, and it must come back byte for
  // byte.
  const std::string note = "gr\xc3\xbc\xc3\x9f \x80\xff";
  Parse("/* caf\xc3\xa9 */ int \xe4\xff;\n" + Block("LID_BIT NV_A_LID item_t * 1 { word : \"" + note + "\"; };") +
        "\xfe int y\xc3;\n");
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(TargetMember("item_struct", "word").note, note);
  EXPECT_NE(Item("NV_A_LID"), nullptr);
}

// B is 4, and the second NV_B_LID leaves the first record in place. Q is unknown and counts as 0,
// which gives a bad count. With no marker, the source line is 1 + (8 - 1) - 1 = 7, and the file
// name is empty.
TEST_F(NvramParserTest, StringsSpanLinesAndBlocksRepeat) {
  Parse("BEGIN_NVRAM_DATA\nLID_BIT NV_A_LID item_t * 1 { word : \"two\nlines\"; };\nEND_NVRAM_DATA\n"
        "int x;\nBEGIN_NVRAM_DATA\nLID_BIT NV_B_LID kal_uint8 * B {};\n"
        "LID_BIT NV_B_LID kal_uint8 * Q {};\nEND_NVRAM_DATA\n");
  EXPECT_EQ(TargetMember("item_struct", "word").note, "two\nlines");
  ASSERT_NE(Item("NV_B_LID"), nullptr);
  EXPECT_EQ(Item("NV_B_LID")->record_count, 4u);
  // The physical line counts the line end inside the string.
  EXPECT_THAT(errors_, ElementsAre("8: [NVram] ID: Q, is invalid or undefined\n",
                                   ": line 7: [NVram] ID: Q, is invalid or undefined\n",
                                   "8: Wrong record/byte number.\n", ": line 7: Wrong record/byte number.\n"));
}

// The scanner's cost grows linearly with the text: the processor time of a four times larger text is
// compared with the smaller one's (best of three runs each). Linear work gives about 4; the shapes
// below once cost time in the square of their size.
TEST_F(NvramParserTest, CostGrowsLinearlyWithLongTokensAndUnclosedComments) {
  const struct {
    const char* name;
    std::string (*make)(size_t n);
  } shapes[] = {
      {"blanks", [](size_t n) { return "struct S {" + std::string(n, ' ') + "int a; };\n"; }},
      {"identifiers", [](size_t n) { return "int " + std::string(n / 2, 'a') + "; int " + std::string(n / 2, 'b') + ";"; }},
      {"unclosed comments", [](size_t n) {
         std::string s;
         while (s.size() < n) s += "/*";
         return s;
       }},
      {"zero bytes", [](size_t n) { return "int a;" + std::string(n, '\0'); }},
      {"a line marker with zero bytes", [](size_t n) { return "# 1 \"a" + std::string(n, '\0') + "\"\n"; }},
      {"a comment with zero bytes", [](size_t n) { return "/*" + std::string(n, '\0') + "*/"; }},
  };
  // The best of three processor-time runs lessens the effect of noise from other work on the
  // machine.
  auto best = [&](const std::string& text) {
    double seconds = 1e9;
    for (int run = 0; run < 3; ++run) {
      const std::clock_t start = std::clock();
      Parse(text);
      seconds = std::min(seconds, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return seconds;
  };
  // 1 MiB against 4 MiB: linear work gives a ratio of about 4, and the bound allows 8 plus 0.05 s.
  constexpr size_t kSmall = 1 << 20;
  for (const auto& shape : shapes) {
    const double small = best(shape.make(kSmall));
    const double large = best(shape.make(4 * kSmall));
    // Wide on purpose: the bound catches growth with the square of the size, not noise.
    EXPECT_LE(large, 8 * small + 0.05) << shape.name << ": " << small << " s, then " << large << " s";
  }
  // None of the shapes contains a block, so none of them may report an error.
  EXPECT_THAT(errors_, IsEmpty());
}

// A header that the C scanner has read is read in the blocks it noted when nothing outside them, and
// nothing at their edges, reads otherwise to this scanner; else as a whole. Either way every error
// line, record and member note equals that of a parse of the whole text.
TEST_F(NvramParserTest, BlocksNotedByTheCScanReadAsTheWholeText) {
  const std::string bad_lid = "LID_BIT NV_A_LID item_t * Q { word : \"w\"; };\n";
  const struct {
    const char* name;
    std::string text;
    NvramParser::Route route;
  } cases[] = {
      {"no block", "int a;\n# 4 \"a.h\"\nint b;\n", NvramParser::Route::kBlocks},
      {"markers before and inside blocks, strings over lines",
       "# 1 \"a.h\" 1\nint a;\n# 20 \"b.h\"\n# 7x \"odd.h\"\n#pragma pack\nint b;\nBEGIN_NVRAM_DATA\n" + bad_lid +
           "# 50 \"in.h\"\nLID_BIT NV_B_LID item_t * 1 { raw[1] : \"two\nlines\"; u.w : \"x\"; nothing { b : 2 { 4 : \"four\"; }; }; };\n"
           "END_NVRAM_DATA\nint c;\n\n/* # 1 \"comment.h\" */\n# 90 \"c.h\"\nBEGIN_NVRAM_DATA\n" + bad_lid + "END_NVRAM_DATA\n",
       NvramParser::Route::kBlocks},
      {"a block to the end of the text", "int a;\n# 3 \"a.h\"\nBEGIN_NVRAM_DATA\n" + bad_lid, NvramParser::Route::kBlocks},
      {"a line marker inside an inline body",
       "__inline int f(void)\n{\n# 30 \"fake.h\"\n  return 0;\n}\nint z;\nBEGIN_NVRAM_DATA\n" + bad_lid + "END_NVRAM_DATA\n",
       NvramParser::Route::kWholeText},
      {"a block opened inside an inline body",
       "__inline int f(void) { return 0; } int z;\n__inline int g(void)\n{ BEGIN_NVRAM_DATA\n" + bad_lid + "END_NVRAM_DATA }\nint y;\n",
       NvramParser::Route::kWholeText},
      {"a line marker in a character constant", "enum { HASH = '#' };\nBEGIN_NVRAM_DATA\n" + bad_lid + "END_NVRAM_DATA\n",
       NvramParser::Route::kWholeText},
      {"a quotation mark alone in a block",
       "BEGIN_NVRAM_DATA\nLID_BIT NV_A_LID item_t * 1 { word \" };\nEND_NVRAM_DATA\nint a;\nBEGIN_NVRAM_DATA\n" + bad_lid +
           "END_NVRAM_DATA\n",
       NvramParser::Route::kWholeText},
      {"the end marker inside a longer name", "BEGIN_NVRAM_DATA\n" + bad_lid + "OLD_END_NVRAM_DATA\nint a;\n",
       NvramParser::Route::kWholeText},
      {"the end marker followed by a name character", "BEGIN_NVRAM_DATA\n" + bad_lid + "END_NVRAM_DATAint a;\n",
       NvramParser::Route::kWholeText},
      {"the end marker inside a comment of a block",
       "BEGIN_NVRAM_DATA\n" + bad_lid + "/* END_NVRAM_DATA /* */\nint a;\n",
       NvramParser::Route::kWholeText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both routes start from the same types and an empty table, because notes are written into
    // db_'s target types.
    const Database fresh = db_;
    // The whole text, as a header that the C scanner has not read.
    db_ = fresh;
    errors_.clear();
    const int whole_result = Parse(c.text);
    const std::vector<std::string> whole_errors = errors_;
    const Database whole = db_;

    std::FILE* file = host::TextFile(c.text);
    ASSERT_NE(file, nullptr);
    TypeDatabase scanned, twin;
    scanned.SetDescription(fresh.target_types.description);
    twin.SetDescription(fresh.target_types.description);
    NvramBlocks blocks;
    int scan_errors = -1;
    ParseForTwoPlatforms(
        file, scanned, twin, [&](TypeDatabase&, int count) { scan_errors = count; return false; }, true, &blocks);
    ASSERT_EQ(scan_errors, 0) << scanned.ErrorLine(0);
    ASSERT_TRUE(blocks.complete());
    db_ = fresh;
    errors_.clear();
    NvramParser parser;
    parser.Prepare(db_, blocks, file, [this](const std::string& line) { errors_.push_back(line); });
    // The C scan has read the file, so it is rewound before the whole-text route reads it from the
    // start.
    std::rewind(file);
    EXPECT_EQ(parser.Parse(), whole_result);
    std::fclose(file);
    EXPECT_EQ(parser.route(), c.route);
    EXPECT_EQ(errors_, whole_errors);
    EXPECT_EQ(db_.module_table.nvram_items, whole.module_table.nvram_items);
    // Member notes are compared one by one, since ApplyNotes writes them into the target types and
    // not into the records.
    for (const FieldInfo& f : whole.target_types.FindStruct("item_struct")->members)
      EXPECT_EQ(TargetMember("item_struct", f.name.str()).note, f.note) << f.name.str();
  }
}

}  // namespace
}  // namespace brix
