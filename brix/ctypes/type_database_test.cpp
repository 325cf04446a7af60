// Layout rules and record keeping of the type model.
#include "type_database.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace brix {
namespace {

using namespace typecode;

// A 32-bit target: 1/2/4/4/8 byte integers, 4-byte pointers, natural alignment up to 4.
PlatformDescription Target32(uint32_t max_align = 4) {
  PlatformDescription d;
  // Each line chains several field assignments with the comma operator, so every field gets its
  // value in order.
  d.char_size = 1, d.short_size = 2, d.int_size = 4, d.long_size = 4, d.long_long_size = 8;
  d.float_size = 4, d.double_size = 8, d.long_double_size = 8, d.pointer_size = 4;
  d.char_align = 1, d.short_align = 2, d.int_align = 4, d.long_align = 4, d.long_long_align = 8;
  d.float_align = 4, d.double_align = 8, d.long_double_align = 8, d.pointer_align = 4;
  // The default enum type is held as the kind code shifted down 16 bits, the same form
  // ChooseEnumBaseWord returns (compare kLong >> 16 below).
  d.max_align = max_align, d.enum_mode = 0, d.default_enum_type = kInt >> 16, d.platform_extra = 0;
  return d;
}

// The dimension count is written into the type code from the length of `dims`, so callers pass the
// element code and the list, and the two always agree.
FieldInfo Member(const std::string& name, uint32_t type, const std::string& type_name = "",
                 std::vector<uint32_t> dims = {}) {
  FieldInfo f;
  f.name = name;
  f.type = WithDimCount(type, static_cast<uint32_t>(dims.size()));
  f.type_name = type_name;
  f.dims.assign(dims.begin(), dims.end());
  return f;
}

StructInfo Record(const std::string& name, std::vector<FieldInfo> members) {
  StructInfo s;
  s.name = name;
  s.members = std::move(members);
  return s;
}

// Every test of this fixture starts from the 32-bit target with max_align 4; tests that need
// another limit call SetDescription again.
class TypeDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { db.SetDescription(Target32()); }
  TypeDatabase db;
};

// The expectations pin the code layout to fixed constants, so any change to how kind, sign,
// pointer depth, dimension count or bit width are packed fails here first.
TEST(TypeCodeTest, ExamplesDecode) {
  EXPECT_EQ(kUnsigned | kChar, 0x80020000u);
  EXPECT_EQ(kInt, 0x00080000u);
  const uint32_t code = 0x00020021u;  // char *[4][2]
  EXPECT_EQ(PointerDepth(code), 1u);
  EXPECT_EQ(DimCount(code), 2u);
  EXPECT_EQ(Kind(code), kChar);
  EXPECT_EQ(Kind(0x80020000u), kChar);
  EXPECT_TRUE(IsUnsigned(0x80020000u));
  EXPECT_EQ(BitWidth(kInt | kBitField | (5u << kBitWidthShift)), 5u);
}

TEST_F(TypeDatabaseTest, SizesOfArraysPointersAndTypedefs) {
  // A missing result gives a 0xBAD sentinel instead of throwing from value(), so the size or align
  // check also fails and names the case.
  auto layout = [&](uint32_t type, const std::string& name, const DimList& dims) {
    const std::optional<SizeAlign> r = db.LayoutOf(type, name, dims);
    EXPECT_TRUE(r.has_value());
    return r.value_or(SizeAlign{0xBAD, 0xBAD});
  };
  // Three 4-byte pointers: 3 * 4 = 12.
  EXPECT_EQ(layout(WithDimCount(kInt | 1, 1), "", {3}).size, 12u);  // int *p[3]
  // A char[2][3] holds 2 * 3 = 6 one-byte elements.
  EXPECT_EQ(layout(WithDimCount(kChar, 2), "", {2, 3}).size, 6u);
  // A pointer to pointer to double takes the 4-byte pointer size, not the 8 of a double.
  EXPECT_EQ(layout(kDouble | 2, "", {}).size, 4u);
  EXPECT_EQ(layout(WithDimCount(kShort, 1), "", {7}).align, 2u);
  // Void and unknown struct or typedef names give a result of size and alignment 0, not an empty
  // optional; the lambda checks that a value is present.
  EXPECT_EQ(layout(kVoid, "", {}).size, 0u);
  EXPECT_EQ(layout(kStruct, "Missing", {}).size, 0u);
  EXPECT_EQ(layout(kTypedef, "Missing", {}).align, 0u);

  // T is short[5]: 5 * 2 = 10 bytes.
  FieldInfo t = Member("T", WithDimCount(kShort, 1), "", {5});
  EXPECT_TRUE(db.LayoutTypedef(t));
  EXPECT_EQ(t.size, 10u);
  db.AddTypedef(t);
  FieldInfo u = Member("U", kTypedef, "T");
  EXPECT_TRUE(db.LayoutTypedef(u));
  db.AddTypedef(u);
  // U names T, so U[3] is 3 * 10 = 30 bytes.
  EXPECT_EQ(layout(WithDimCount(kTypedef, 1), "U", {3}).size, 30u);
  // The alignment of short (2) survives two typedef levels.
  EXPECT_EQ(layout(kTypedef, "U", {}).align, 2u);
}

TEST_F(TypeDatabaseTest, TypedefCycleAndHugeArraysStayBounded) {
  db.AddTypedef(Member("A", kTypedef, "B"));
  db.AddTypedef(Member("B", kTypedef, "A"));
  // The two typedefs name each other; the lookup stops at its depth limit instead of looping.
  EXPECT_EQ(db.LayoutOf(kTypedef, "A", {}), std::nullopt);  // too deep: no size at all
  EXPECT_EQ(db.ResolveStruct("A"), nullptr);
  // 100000 * 100000 * 4 bytes needs more than 32 bits, so the size saturates at the largest
  // uint32_t rather than wrapping to a small value.
  EXPECT_EQ(db.LayoutOf(WithDimCount(kInt, 2), "", {100000, 100000})->size, 0xFFFFFFFFu);
}

TEST_F(TypeDatabaseTest, StructureLayoutIsLimitedByMaxAlign) {
  db.SetDescription(Target32(2));
  // With max_align 2 the int's alignment drops from 4 to 2: c at 0, i at 2, size 2 + 4 = 6.
  StructInfo s = Record("S", {Member("c", kChar), Member("i", kInt)});
  db.LayoutStruct(s);
  EXPECT_EQ(s.members[1].offset, 2u);
  EXPECT_EQ(s.members[1].align, 2u);
  EXPECT_EQ(s.size, 6u);
  EXPECT_EQ(s.align, 2u);
  EXPECT_EQ(s.is_union, 0u);
}

TEST_F(TypeDatabaseTest, StructureLayoutPadsAndNests) {
  // Inner: c at 0, s at 2 after one byte of padding, size 4, alignment 2.
  StructInfo inner = Record("Inner", {Member("c", kChar), Member("s", kShort)});
  db.LayoutStruct(inner);
  EXPECT_EQ(inner.size, 4u);
  db.AddStruct(inner);
  // Outer: c at 0, Inner[3] at 2 (alignment 2) taking 12 bytes up to 14, i aligned up to 16, t at
  // 20, and 21 bytes padded to the int's alignment give 24.
  StructInfo outer = Record("Outer", {Member("c", kChar), Member("in", kStruct, "Inner", {3}),
                                      Member("i", kInt), Member("t", kChar)});
  db.LayoutStruct(outer);
  EXPECT_EQ(outer.members[1].offset, 2u);
  EXPECT_EQ(outer.members[1].size, 12u);
  EXPECT_EQ(outer.members[2].offset, 16u);
  EXPECT_EQ(outer.members[3].offset, 20u);
  EXPECT_EQ(outer.size, 24u);
  EXPECT_EQ(outer.align, 4u);

  // A structure without members has size 0 and alignment 0, not 1.
  StructInfo empty = Record("E", {});
  db.LayoutStruct(empty);
  EXPECT_EQ(empty.size, 0u);
  EXPECT_EQ(empty.align, 0u);
}

TEST_F(TypeDatabaseTest, BitFieldsTakeAWholeUnit) {
  // Each bit field takes a whole unit of its declared type: a takes the 4-byte int at 0, the 2-bit
  // short takes 2 bytes at 4, c lands at 6, and 7 bytes pad to 8.
  StructInfo s = Record("B", {Member("a", kInt | kBitField | (3u << kBitWidthShift)),
                              Member("Padding", kUnsigned | kShort | kBitField | (2u << kBitWidthShift)),
                              Member("c", kChar)});
  db.LayoutStruct(s);
  EXPECT_EQ(s.members[1].offset, 4u);
  EXPECT_EQ(s.members[2].offset, 6u);
  EXPECT_EQ(s.size, 8u);
}

TEST_F(TypeDatabaseTest, UnionRaisesSizeAndSaysSoOncePerRaise) {
  // The largest member is 3 bytes, but the short asks for alignment 2, so the size rounds up to 4
  // and one message reports the change.
  StructInfo u = Record("U", {Member("a", WithDimCount(kChar, 1), "", {3}), Member("s", kShort)});
  ::testing::internal::CaptureStdout();
  db.LayoutUnion(u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Modify size of union U from 3 to 4\n");
  EXPECT_EQ(u.size, 4u);
  EXPECT_EQ(u.align, 2u);
  EXPECT_EQ(u.is_union, 1u);

  // The alignment of a union is not limited by max_align, unlike its members' in a structure.
  db.SetDescription(Target32(1));
  // The int keeps its alignment of 4 although max_align is 1, so the 5 bytes of the char array
  // round up to 8.
  StructInfo w = Record("W", {Member("i", kInt), Member("c", WithDimCount(kChar, 1), "", {5})});
  ::testing::internal::CaptureStdout();
  db.LayoutUnion(w);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Modify size of union W from 5 to 8\n");
  EXPECT_EQ(w.align, 4u);
  EXPECT_EQ(w.size, 8u);
}

// One enum range with the platform settings that matter and the base type code and size expected
// for it.
struct EnumCase {
  int32_t lo, hi;
  uint32_t enum_mode, short_size;
  uint32_t expected_code;
  uint8_t expected_size;
};

void PrintTo(const EnumCase& c, std::ostream* os) {
  *os << c.lo << ".." << c.hi << " mode " << c.enum_mode << " short " << c.short_size;
}

class EnumRuleTest : public ::testing::TestWithParam<EnumCase> {};

// Each case sets enum_mode and short_size on the 32-bit target and lays out an enum with two
// enumerators at the range ends.
TEST_P(EnumRuleTest, ChoosesSmallestFittingType) {
  const EnumCase& c = GetParam();
  TypeDatabase db;
  PlatformDescription d = Target32();
  d.enum_mode = c.enum_mode;
  d.short_size = c.short_size;
  db.SetDescription(d);
  EnumInfo e;
  e.name = "E";
  e.enumerators = {{"LO", c.lo}, {"HI", c.hi}};
  db.LayoutEnum(e);
  EXPECT_EQ(e.base.type, c.expected_code);
  EXPECT_EQ(e.size, c.expected_size);
  EXPECT_EQ(e.base.size, c.expected_size);
  EXPECT_EQ(e.align, e.base.align);
}

// Ranges 0..200 and 0..255 fit an unsigned char and -1..100 a signed char; 0..256 and -129..0 need
// two bytes; 0..70000 needs four, which with a 4-byte short a code other than int already gives;
// enum_mode 1 gives int even for 0..1.
INSTANTIATE_TEST_SUITE_P(
    Ranges, EnumRuleTest,
    ::testing::Values(EnumCase{0, 200, 0, 2, 0x80020000u, 1}, EnumCase{0, 255, 0, 2, 0x80020000u, 1},
                      EnumCase{-1, 100, 0, 2, 0x00020000u, 1}, EnumCase{-128, 127, 0, 2, 0x00020000u, 1},
                      EnumCase{0, 256, 0, 2, 0x80040000u, 2}, EnumCase{-129, 0, 0, 2, 0x00040000u, 2},
                      EnumCase{0, 70000, 0, 2, 0x00080000u, 4}, EnumCase{0, 70000, 0, 4, 0x80040000u, 4},
                      EnumCase{INT32_MIN, INT32_MAX, 0, 2, 0x00080000u, 4},
                      EnumCase{0, 1, 1, 2, 0x00080000u, 4}));

// With a 2-byte int and 2-byte short, neither 0..70000 nor -40000..0 fits the types tried, so the
// result is the default word set here.
TEST(EnumRuleTest, FallsBackToDefaultWhenNothingHolds) {
  PlatformDescription d = Target32();
  d.int_size = 2;
  d.default_enum_type = kLong >> 16;
  EXPECT_EQ(ChooseEnumBaseWord(d, 0, 70000), kLong >> 16);
  EXPECT_EQ(ChooseEnumBaseWord(d, -40000, 0), kLong >> 16);
}

struct VarArrayCase {
  // Listed in order they become the structure's members; each names either an int member or a char
  // pointer member.
  std::vector<std::string> names;  // a leading '*' makes the member a pointer
  std::vector<uint32_t> expected;
};

void PrintTo(const VarArrayCase& c, std::ostream* os) {
  for (const std::string& n : c.names) *os << n << ' ';
}

class VarArrayTest : public ::testing::TestWithParam<VarArrayCase> {};

// A variable array is the run "no_X", "X_size", then pointer X, with nothing in between;
// var_arrays lists the index of each "no_" member.
TEST_P(VarArrayTest, RecognisesTriples) {
  TypeDatabase db;
  db.SetDescription(Target32());
  StructInfo s;
  s.name = "S";
  for (const std::string& n : GetParam().names) {
    s.members.push_back(n[0] == '*' ? Member(n.substr(1), kChar | 1) : Member(n, kInt));
  }
  db.LayoutStruct(s);
  EXPECT_EQ(s.var_arrays, GetParam().expected);
}

// In the second case the runs start at members 1 and 4, after the leading a and after the first
// run.
INSTANTIATE_TEST_SUITE_P(
    Members, VarArrayTest,
    ::testing::Values(VarArrayCase{{"no_x", "x_size", "*x"}, {0}},
                      VarArrayCase{{"a", "no_x", "x_size", "*x", "no_y", "y_size", "*y"}, {1, 4}},
                      VarArrayCase{{"no_x", "x_size", "x"}, {}},          // not a pointer
                      VarArrayCase{{"no_x", "size", "*x"}, {}},           // wrong size member
                      VarArrayCase{{"no_x", "x_size", "b", "*x"}, {}},    // interrupted
                      VarArrayCase{{"no_a", "no_x", "x_size", "*x"}, {}},  // the breaking member starts nothing
                      VarArrayCase{{"no_", "_size", "*"}, {}}              // "no_" alone names no array
                      ));

TEST_F(TypeDatabaseTest, PointerCounts) {
  // In counts 3 pointers; the stored count goes only to structures, as the union check below
  // shows.
  StructInfo inner = Record("In", {Member("p", kChar | 1), Member("q", WithDimCount(kInt | 1, 1), "", {2}),
                                   Member("pp", kChar | 2)});
  db.LayoutStruct(inner);
  db.AddStruct(inner);
  StructInfo u = Record("Un", {Member("a", kInt | 1), Member("in", kStruct, "In")});
  db.LayoutUnion(u);
  db.AddUnion(u);
  db.AddTypedef(Member("PT", kChar | 1));
  db.AddTypedef(Member("PT2", kTypedef, "PT"));
  db.AddTypedef(Member("InT", kStruct, "In"));
  StructInfo outer = Record("Out", {Member("in", kStruct, "In", {2}), Member("u", kUnion, "Un"),
                                    Member("t", kTypedef, "PT2"), Member("it", kTypedef, "InT"),
                                    Member("x", kInt)});
  db.LayoutStruct(outer);
  db.AddStruct(outer);
  db.UpdatePointerCounts();
  EXPECT_EQ(db.structs["In"].pointer_count, 3);
  // Out adds In[2] at 3 * 2, the union at 3, t through two typedefs to a char pointer at 1, it
  // through a typedef to In at 3, and x at 0.
  EXPECT_EQ(db.structs["Out"].pointer_count, 3 * 2 + 3 + 1 + 3);
  EXPECT_EQ(db.unions["Un"].pointer_count, 0);  // only structures get a stored count
  // PointerCount still gives the union a count of 3 (not 1 + 3 for its two members), though none
  // is stored for it.
  EXPECT_EQ(db.PointerCount(db.unions["Un"]), 3u);
}

TEST_F(TypeDatabaseTest, PointerCountsOfDeepSharingAndCyclesStayCheap) {
  // Sixty levels that each hold the level below twice: counted naively, 2^60 visits.
  StructInfo base = Record("L0", {Member("p", kChar | 1)});
  db.AddStruct(base);
  // Each level Li holds two copies of L(i-1), so the count doubles per level: L8 has 2^8 = 256.
  for (int i = 1; i <= 60; ++i) {
    const std::string below = "L" + std::to_string(i - 1);
    db.AddStruct(Record("L" + std::to_string(i), {Member("a", kStruct, below), Member("b", kStruct, below)}));
  }
  EXPECT_EQ(db.PointerCount(db.structs["L8"]), 256u);
  // Records that hold each other by value (only a hostile header can say so).
  db.AddStruct(Record("A", {Member("b", kStruct, "B"), Member("p", kInt | 1)}));
  db.AddStruct(Record("B", {Member("a", kStruct, "A"), Member("q", kInt | 1)}));
  db.UpdatePointerCounts();
  // The stored count is one byte: 2^60 keeps no low bits and becomes 0, while L7's 128 fits.
  EXPECT_EQ(db.structs["L60"].pointer_count, 0);  // 2^60 truncated to one byte
  EXPECT_EQ(db.structs["L7"].pointer_count, 128);
  EXPECT_EQ(db.structs["A"].pointer_count, 2);
}

// A chain of typedefs or of records held by value, `depth` levels from a pointer at level 0 up to the
// one a structure "Top" holds. The rules follow it to kMaxTypeDepth; a deeper one is an error, never a
// size or a pointer count.
struct DepthCase {
  // True for a chain of records held by value, false for a chain of typedefs.
  bool records;
  int depth;
  // Whether the rules are expected to follow a chain this deep.
  bool followed;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << (c.records ? "records " : "typedefs ") << c.depth; }

class StoredDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(StoredDepthTest, ADepthTheRulesDoNotFollowIsAnError) {
  const DepthCase& c = GetParam();
  TypeDatabase db;
  db.SetDescription(Target32());
  // Records are named so that the outermost comes first in the map: its count goes the whole depth.
  auto level = [&](int i) { return c.records ? "R" + std::to_string(9999 - i) : "T" + std::to_string(i); };
  for (int i = 0; i < c.depth; ++i) {
    if (c.records)
      db.AddStruct(Record(level(i), {i == 0 ? Member("p", kChar | 1) : Member("r", kStruct, level(i - 1))}));
    else
      db.AddTypedef(i == 0 ? Member(level(0), kChar | 1) : Member(level(i), kTypedef, level(i - 1)));
  }
  // For records the outermost level is itself the top structure; typedef chains get a structure
  // "Top" that holds the last typedef.
  const std::string top = c.records ? level(c.depth - 1) : "Top";
  if (!c.records) {
    db.AddStruct(Record(top, {Member("t", kTypedef, level(c.depth - 1))}));
    FieldInfo alias = Member("X", kTypedef, level(c.depth - 1));
    EXPECT_EQ(db.LayoutTypedef(alias), c.followed);
    EXPECT_EQ(db.LayoutOf(kTypedef, level(c.depth - 1), {}).has_value(), c.followed);
    // The chain ends in a char pointer, so a followed alias has the 4-byte pointer size; one not
    // followed stays 0.
    EXPECT_EQ(alias.size, c.followed ? 4u : 0u);
  }
  // The single pointer at level 0 counts once through every level; a chain too deep gives no count
  // at all.
  EXPECT_EQ(db.PointerCount(db.structs[top]), c.followed ? std::optional<uint64_t>(1) : std::nullopt);
  db.UpdatePointerCounts();
  if (c.followed) {
    EXPECT_TRUE(db.errors.empty());
    EXPECT_EQ(db.structs[top].pointer_count, 1);
  } else {
    // A chain too deep leaves exactly one error, naming the top structure.
    EXPECT_EQ(db.errors, std::vector<std::string>{"struct \"" + top + "\" is nested too deeply."});
  }
}

// The depths bracket kMaxTypeDepth: 300 levels are followed, 600 are not.
INSTANTIATE_TEST_SUITE_P(Chains, StoredDepthTest,
                         ::testing::Values(DepthCase{false, 300, true}, DepthCase{false, 600, false},
                                           DepthCase{true, 300, true}, DepthCase{true, 600, false}));

// Entries named MSG_TAG_ are dropped only from the message enum (3 become 2); other keeps
// MSG_TAG_Y, and the first MSG_ID_A stored (1) wins over other's 9.
TEST_F(TypeDatabaseTest, FirstRecordWinsAndMsgTagsAreLeftOut) {
  EnumInfo msg;
  msg.name = "msg_type";
  msg.enumerators = {{"MSG_ID_A", 1}, {"MSG_TAG_X", 2}, {"MSG_ID_B", 3}};
  EXPECT_TRUE(db.AddEnum(msg));
  EnumInfo other;
  other.name = "other";
  other.enumerators = {{"MSG_ID_A", 9}, {"MSG_TAG_Y", 4}};
  EXPECT_TRUE(db.AddEnum(other));
  EXPECT_FALSE(db.AddEnum(other));
  EXPECT_EQ(db.enums["msg_type"].enumerators.size(), 2u);
  EXPECT_FALSE(db.FindEnumValue("MSG_TAG_X").has_value());
  EXPECT_EQ(db.FindEnumValue("MSG_TAG_Y"), 4);
  EXPECT_EQ(db.FindEnumValue("MSG_ID_A"), 1);

  // A second structure of the same name is refused, and the first keeps its one member.
  EXPECT_TRUE(db.AddStruct(Record("S", {Member("a", kInt)})));
  EXPECT_FALSE(db.AddStruct(Record("S", {})));
  EXPECT_EQ(db.FindStruct("S")->members.size(), 1u);
}

// ResolveStruct follows typedef chains to a structure but not through a pointer typedef or to a
// union; FindStruct takes only tag names.
TEST_F(TypeDatabaseTest, ResolvesTagsThroughTypedefChains) {
  db.AddStruct(Record("S", {}));
  db.AddUnion(Record("U", {}));
  db.AddTypedef(Member("T1", kStruct, "S"));
  db.AddTypedef(Member("T2", kTypedef, "T1"));
  db.AddTypedef(Member("PT", kStruct | 1, "S"));
  db.AddTypedef(Member("TU", kUnion, "U"));
  EXPECT_EQ(db.ResolveStruct("T2"), db.FindStruct("S"));
  EXPECT_EQ(db.ResolveStruct("S"), db.FindStruct("S"));
  EXPECT_EQ(db.ResolveStruct("PT"), nullptr);
  EXPECT_EQ(db.ResolveStruct("TU"), nullptr);
  EXPECT_EQ(db.ResolveUnion("TU"), db.FindUnion("U"));
  EXPECT_EQ(db.FindStruct("T2"), nullptr);
}

// Reset restores the platform and the default enum names and empties the typedefs.
TEST_F(TypeDatabaseTest, ResetAndDefaults) {
  db.platform = kPcPlatform;
  db.msg_enum_name = "my_msgs";
  db.AddTypedef(Member("T", kInt));
  // ModuleEnumName keeps its default while the message name is changed.
  EXPECT_EQ(db.MsgEnumName(), "my_msgs");
  EXPECT_EQ(db.ModuleEnumName(), "module_type");
  db.Reset();
  EXPECT_EQ(db.platform, kTargetPlatform);
  EXPECT_EQ(db.MsgEnumName(), "msg_type");
  EXPECT_EQ(db.SapEnumName(), "sap_type");
  EXPECT_TRUE(db.typedefs.empty());
}

// The description is kept per platform and read through a static call, so two databases on
// different platforms see separate values.
TEST(ProcessDescriptionTest, KeptPerPlatform) {
  TypeDatabase target, pc;
  pc.platform = kPcPlatform;
  target.SetDescription(Target32(4));
  pc.SetDescription(Target32(8));
  EXPECT_EQ(TypeDatabase::ProcessDescription(kTargetPlatform).max_align, 4u);
  EXPECT_EQ(TypeDatabase::ProcessDescription(kPcPlatform).max_align, 8u);
  // A default-built description reads 0 at any index; Target32 reads its set values.
  EXPECT_EQ(PlatformDescription{}.at(21), 0u);
  EXPECT_EQ(Target32().at(18), 4u);
}

// Dropping the first dimension of short[2][3][4] leaves {3, 4}, lowers the count in the code to 2
// and divides 48 bytes by 2 to get 24.
TEST(FieldInfoTest, RemovingDimensions) {
  FieldInfo f = Member("a", WithDimCount(kShort, 3), "", {2, 3, 4});
  f.size = 48;
  f.RemoveFirstDim();
  EXPECT_EQ(f.dims, (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(DimCount(f.type), 2u);
  EXPECT_EQ(f.size, 24u);
}

// A dimension list behaves as a std::vector over a random run of every operation, across the move
// between inline and heap storage in both directions.
TEST(DimListTest, FollowsAVectorThroughEveryOperation) {
  // A fixed seed makes each run the same, so the step named in a failure can be replayed.
  std::mt19937 random(7);
  DimList list;
  std::vector<uint32_t> model;
  for (int step = 0; step < 5000; ++step) {
    const uint32_t value = random();
    // Three of eight choices push, so the list often grows past its inline capacity before erases
    // and assigns shrink it.
    switch (random() % 8) {
      case 0:
      case 1:
      case 2:
        list.push_back(value);
        model.push_back(value);
        break;
      case 3:
        if (!model.empty()) {
          const size_t at = random() % model.size();
          // Erase returns an iterator at the erased position, as std::vector's does.
          EXPECT_EQ(list.erase(list.begin() + at) - list.begin(), static_cast<std::ptrdiff_t>(at));
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
        break;
      case 4: {
        std::vector<uint32_t> values(random() % 7, value);
        for (size_t i = 0; i < values.size(); ++i) values[i] += static_cast<uint32_t>(i);
        list.assign(values.begin(), values.end());
        model = values;
        break;
      }
      case 5: {
        DimList copy(list);
        list.clear();
        EXPECT_TRUE(list.empty());
        list = copy;  // copy assignment into an emptied list
        DimList moved(std::move(copy));
        // A moved-from list is left empty.
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(moved, list);
        break;
      }
      case 6: {
        // Moving the list out and back leaves its values unchanged, so the model needs no update.
        DimList other{value, value + 1, value + 2, value + 3};
        other = std::move(list);
        list = std::move(other);
        break;
      }
      default:
        // One time in four the default case assigns from an initializer list; otherwise nothing
        // changes.
        if (random() % 4 == 0) {
          list = {value, 1, 2, 3, 4};
          model = {value, 1, 2, 3, 4};
        }
        break;
    }
    ASSERT_EQ(list.size(), model.size()) << "step " << step;
    ASSERT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end())) << "step " << step;
    if (!model.empty()) {
      EXPECT_EQ(list.front(), model.front());
      EXPECT_EQ(list[model.size() - 1], model.back());
      EXPECT_EQ(list.at(model.size() - 1), model.back());
    }
    // at() throws on index size(), also on an empty list.
    EXPECT_THROW(list.at(model.size()), std::out_of_range);
  }
}

TEST(DimListTest, EqualityComparesValuesNotStorage) {
  const DimList inline_list{1, 2, 3};
  DimList grown{1, 2, 3, 4};
  // The list shrinks after it has moved to the heap, so equality must compare values, not storage.
  grown.erase(grown.begin() + 3);  // back to three values after living on the heap
  EXPECT_EQ(inline_list, grown);
  EXPECT_EQ(inline_list, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_FALSE(inline_list == (std::vector<uint32_t>{1, 2}));
  EXPECT_FALSE(inline_list == (DimList{1, 2, 4}));
  EXPECT_EQ(DimList{}, DimList());
}

}  // namespace
}  // namespace brix
