// The header parse driver: progress lines, the reference check, the two phases and the layout of
// the records they store.
#include "header_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "reader_test_util.h"

namespace brix {
namespace {

using testing::Parsed;
using testing::ParseText;

TEST(HeaderParser, ProgressLinesInOrder) {
  auto ok = ParseText("int a;");
  EXPECT_EQ(ok.count, 0);
  const std::regex three("Start Parsing: \\d\\d:\\d\\d:\\d\\d\nPhase 1: \\d\\d:\\d\\d:\\d\\d\nPhase 2: \\d\\d:\\d\\d:\\d\\d\n");
  EXPECT_TRUE(std::regex_match(ok.out, three)) << ok.out;

  auto bad = ParseText("int a b;\nstruct S { int x; };");
  EXPECT_EQ(bad.count, 1);
  ASSERT_EQ(bad.db.errors.size(), 1u);
  EXPECT_EQ(bad.db.errors[0], ", line 1: brix error: column 8: syntax error");
  EXPECT_TRUE(std::regex_match(bad.out, std::regex("Start Parsing: \\d\\d:\\d\\d:\\d\\d\n"))) << bad.out;
  EXPECT_TRUE(bad.db.structs.empty());
}

TEST(HeaderParser, LexerErrorsAlsoPreventThePhases) {
  auto p = ParseText("struct S { char c; }; int a['\\q'];");
  EXPECT_EQ(p.count, 1);
  EXPECT_TRUE(p.db.structs.empty());
}

TEST(HeaderParser, ReferenceCheckOfTheFirstMember) {
  auto p = ParseText(
      "struct A { struct Missing m; int x; };\n"
      "struct B { int x; struct Missing m; };\n"
      "union C { enum Gone e; };\n"
      "typedef struct Nowhere N; typedef N M; typedef union U V;\n"
      "typedef struct B BB; typedef BB BBB;\n");
  EXPECT_EQ(p.count, 5);
  EXPECT_EQ(p.db.errors, (std::vector<std::string>{"struct \"Missing\" is undefined.", "enum \"Gone\" is undefined.",
                                                     "type \"N\" is defined as illegal type.",
                                                     "type \"M\" is defined as illegal type.",
                                                     "type \"V\" is defined as illegal type."}));
  EXPECT_FALSE(p.db.FindStruct("A"));
  ASSERT_TRUE(p.db.FindStruct("B"));
  EXPECT_EQ(p.db.FindStruct("B")->members[1].size, 0u);
  EXPECT_EQ(p.db.FindStruct("B")->size, 4u);
  EXPECT_FALSE(p.db.FindUnion("C"));
  EXPECT_FALSE(p.db.FindTypedef("N"));
  EXPECT_FALSE(p.db.FindTypedef("M"));
  ASSERT_TRUE(p.db.FindTypedef("BBB"));
  EXPECT_EQ(p.db.FindTypedef("BBB")->size, 4u);
}

// Opaque handles: a pointer needs nothing of its target, at any depth and at the end of a typedef
// chain; a non-pointer use of an undefined tag keeps failing.
TEST(HeaderParser, PointersToUndefinedTagsPassTheReferenceCheck) {
  auto p = ParseText(
      "struct S { struct opaque *p; int n; };\n"
      "union U { union gone **pp; };\n"
      "struct E { enum later *e; };\n"
      "typedef struct handle_impl *handle_t; struct H { handle_t h; };\n"
      "typedef struct dir_impl DIR; typedef DIR *DIRP; struct D { DIRP d; DIR *d2; };\n"
      "struct N { struct opaque o; };\n");
  EXPECT_EQ(p.db.errors, (std::vector<std::string>{"struct \"opaque\" is undefined.",
                                                     "type \"DIR\" is defined as illegal type."}));
  for (const char* name : {"S", "E", "H", "D"}) EXPECT_TRUE(p.db.FindStruct(name)) << name;
  EXPECT_TRUE(p.db.FindUnion("U"));
  EXPECT_EQ(p.db.FindStruct("S")->size, 8u);
  EXPECT_TRUE(p.db.FindTypedef("handle_t"));
  EXPECT_TRUE(p.db.FindTypedef("DIRP"));
  EXPECT_FALSE(p.db.FindTypedef("DIR"));
  EXPECT_FALSE(p.db.FindStruct("N"));
}

TEST(HeaderParser, FirstRecordWins) {
  auto p = ParseText("typedef int T; typedef char T; enum A { X = 1 }; enum B { X = 2, Y };");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  EXPECT_EQ(p.db.FindTypedef("T")->type, 0x00080000u);
  EXPECT_EQ(p.db.FindEnumValue("X"), 1);
  EXPECT_EQ(p.db.FindEnum("B")->enumerators.at(0).second, 2);
  EXPECT_EQ(p.db.FindEnumValue("Y"), 3);
}

TEST(HeaderParser, StructureLayoutWithPackingLimit) {
  PlatformDescription d = testing::Target32();
  d.max_align = 2;
  auto p = ParseText("struct S { char c; int i; }; struct D { char c; double d; short s; };", d);
  ASSERT_EQ(p.count, 0);
  const StructInfo* s = p.db.FindStruct("S");
  EXPECT_EQ(s->members[1].offset, 2u);
  EXPECT_EQ(s->members[1].align, 2u);
  EXPECT_EQ(s->size, 6u);
  EXPECT_EQ(s->align, 2u);
  EXPECT_EQ(p.db.FindStruct("D")->size, 12u);
}

TEST(HeaderParser, UnionSizeIsRaisedAndReported) {
  auto p = ParseText("union U { char c[3]; short s; }; struct H { char c; union U u; };");
  ASSERT_EQ(p.count, 0);
  EXPECT_EQ(p.db.FindUnion("U")->size, 4u);
  EXPECT_EQ(p.db.FindUnion("U")->align, 2u);
  EXPECT_EQ(p.db.FindUnion("U")->is_union, 1u);
  // The structure closes after the union it holds, but is laid out first: the union's size is
  // already known to it.
  EXPECT_EQ(p.db.FindStruct("H")->members[1].offset, 2u);
  EXPECT_EQ(p.db.FindStruct("H")->size, 6u);
  const std::string line = "Modify size of union U from 3 to 4\n";
  ASSERT_NE(p.out.find(line), std::string::npos) << p.out;
  EXPECT_EQ(p.out.find(line), p.out.rfind(line)) << "printed more than once";
}

TEST(HeaderParser, UnionAlignmentIsNotLimited) {
  PlatformDescription d = testing::Target32();
  d.max_align = 1;
  auto p = ParseText("union U { int i; char c; }; struct S { char c; union U u; };", d);
  ASSERT_EQ(p.count, 0);
  EXPECT_EQ(p.db.FindUnion("U")->align, 4u);
  EXPECT_EQ(p.db.FindStruct("S")->members[1].offset, 1u);  // as a member it is limited
}

TEST(HeaderParser, EnumUnderlyingTypes) {
  PlatformDescription d = testing::Target32();
  d.enum_mode = 0;
  auto p = ParseText("enum A { A0, A1 = 200 }; enum B { B0 = -1, B1 = 100 }; enum C { C0, C1 = 70000 };", d);
  ASSERT_EQ(p.count, 0);
  EXPECT_EQ(p.db.FindEnum("A")->base.type, 0x80020000u);
  EXPECT_EQ(p.db.FindEnum("A")->size, 1u);
  EXPECT_EQ(p.db.FindEnum("B")->base.type, 0x00020000u);
  EXPECT_EQ(p.db.FindEnum("C")->base.type, 0x00080000u);
  EXPECT_EQ(p.db.FindEnum("C")->size, 4u);
  auto q = ParseText("enum A { A0, A1 = 200 }; struct S { char c; enum A a; };");
  EXPECT_EQ(q.db.FindEnum("A")->size, 4u);  // enum_mode 1: always the default type
  EXPECT_EQ(q.db.FindStruct("S")->size, 8u);
}

TEST(HeaderParser, PointerCountsAndVariableArrays) {
  auto p = ParseText(
      "struct In { int *p; };\n"
      "union Un { int *a; struct In b[2]; };\n"
      "typedef int *IP;\n"
      "struct S { int *p; char *q[3]; struct In in; union Un u; IP ip; char **pp;\n"
      "           int no_x; int x_size; char *x; int no_y; int y_size; int *y; };\n"
      "struct Broken { int no_a; int no_b; int b_size; int *b; int no_c; int c_size; int c; };\n");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  EXPECT_EQ(p.db.FindStruct("In")->pointer_count, 1u);
  EXPECT_EQ(p.db.FindUnion("Un")->pointer_count, 0u);
  // p 1, q 3, in 1, u max(1, 2), ip 1, pp 0, x 1, y 1
  EXPECT_EQ(p.db.FindStruct("S")->pointer_count, 10u);
  EXPECT_EQ(p.db.FindStruct("S")->var_arrays, (std::vector<uint32_t>{6, 9}));
  EXPECT_TRUE(p.db.FindStruct("Broken")->var_arrays.empty());
}

TEST(HeaderParser, MemberFieldsAreComplete) {
  auto p = ParseText(
      "# 1 \"fw.h\"\n"
      "typedef unsigned short u16;\n"
      "typedef struct { u16 id; char name[2][5]; struct Tag { long l; } *tag; } Rec;\n");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  const StructInfo* s = p.db.FindStruct("struct_gename_0");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->members.size(), 3u);
  const FieldInfo& id = s->members[0];
  EXPECT_EQ(id.type, 0x10000000u);
  EXPECT_EQ(id.type_name, "u16");
  EXPECT_EQ(id.name, "id");
  EXPECT_EQ(id.size, 2u);
  EXPECT_EQ(id.align, 2u);
  const FieldInfo& name = s->members[1];
  EXPECT_EQ(name.type, 0x00020020u);
  EXPECT_EQ(name.dims, (std::vector<uint32_t>{2, 5}));
  EXPECT_EQ(name.offset, 2u);
  EXPECT_EQ(name.size, 10u);
  const FieldInfo& tag = s->members[2];
  EXPECT_EQ(tag.type, 0x04000001u);
  EXPECT_EQ(tag.type_name, "Tag");
  EXPECT_EQ(tag.offset, 12u);
  EXPECT_EQ(s->size, 16u);
  EXPECT_EQ(p.db.FindTypedef("Rec")->size, 16u);
  EXPECT_EQ(p.db.FindTypedef("u16")->type, 0x80040000u);
}

TEST(HeaderParser, EachParseStartsFresh) {
  TypeDatabase db;
  db.SetDescription(testing::Target32());
  const std::string first = "typedef int T; enum { A = 1 }; struct S { int a; };";
  const std::string second = "T x;";  // T is unknown in a new parse
  std::FILE* f = testing::OpenText(first);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(db.ParseHeader(f), 0);
  std::fclose(f);
  f = testing::OpenText(second);
  EXPECT_EQ(db.ParseHeader(f), 1);
  std::fclose(f);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(db.errors.at(0), ", line 1: brix error: column 2: type T is not defined");
}


// Headers whose records a database that already holds something stores one by one; a fresh database
// takes a quicker way. Both must end with the same records, pointer counts, lines and messages.
std::string NestedChain(int levels) {
  // A000 holds A001 ... holds the pointer in the last: counted from A000, the nesting runs past the
  // depth limit, and the counts remembered on the way depend on the order of the names.
  std::string text;
  auto name = [](int i) { return "A" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i); };
  text += "struct " + name(levels) + " { int *p; };\n";
  for (int i = levels - 1; i >= 0; --i) text += "struct " + name(i) + " { struct " + name(i + 1) + " in; int *q; };\n";
  return text;
}

TEST(HeaderParser, FreshDatabaseGetsWhatAFilledOneGets) {
  const std::string headers[] = {
      // records holding each other by value, through tags and typedefs
      "struct A { struct B b; int *p; }; struct B { struct A a; int *q; };\n"
      "typedef struct C TC; struct C { TC self; char *r[2]; };\n",
      // typedef chains with a pointer on the way, a typedef name that is also a tag, a union's maximum
      "struct S { int *p; char *q[3]; }; typedef struct S TS; typedef TS TT; typedef TT *PT; typedef PT QT;\n"
      "struct S2 { int *a; int *b; }; typedef int S2;\n"
      "union U { struct S s; QT q; char c[3]; short h; };\n"
      "struct O { TT t[2]; QT q; PT r[4]; S2 odd; union U u; TS ts; };\n",
      // counts that wrap, and a union choosing among wrapped counts
      "struct W { char *p[1000000][1000000][1000000][1000000]; };\n"
      "struct V { struct W w[3]; int *x; };\n"
      "union UW { struct W w; struct V v; char *c[7]; };\n"
      "struct X { union UW u[5]; };\n",
      // names met twice (an anonymous record takes a generated name that a tag already has): the
      // first record of a name fails the reference check and the second wins, or the first wins
      "struct struct_gename_0 { struct Missing m; }; struct { int *a; int *b; } s0;\n"
      "struct struct_gename_1 { int *c; }; struct { long l; int *d[2]; } s1;\n"
      "union union_gename_0 { enum Gone g; }; union { char c[5]; int *p[3]; short s; } u0;\n"
      "union union_gename_1 { char c[3]; }; union { long l; } u1;\n"
      "typedef struct Nowhere T; typedef int *T; typedef char T;\n"
      "struct F { struct struct_gename_0 a; struct struct_gename_1 b[3]; union union_gename_0 u; T t; };\n",
      // enumerators: left out of msg_type, the first of a name wins, the first enum of a name wins
      "enum msg_type { MSG_TAG_A, MSG_ID_B = 5, MSG_TAG_C }; enum E { MSG_TAG_A = 7, X };\n"
      "enum enum_gename_0 { Y = 2 }; enum F { X = 9, Z }; enum { W = -3, Y = 4, V };\n"
      "union R { char c[5]; int i; }; union Q { char c[3]; short s; long l; };\n",
      NestedChain(300),
  };
  for (const std::string& text : headers) {
    auto fresh = ParseText(text);
    Parsed filled;
    filled.db.SetDescription(testing::Target32());
    filled.db.enum_values.emplace("zz_seed", 1);  // holds something, so the records are stored one by one
    std::FILE* f = testing::OpenText(text);
    ::testing::internal::CaptureStdout();
    filled.count = filled.db.ParseHeader(f);
    std::fflush(stdout);
    filled.out = ::testing::internal::GetCapturedStdout();
    std::fclose(f);
    filled.db.enum_values.erase("zz_seed");

    EXPECT_FALSE(fresh.db.structs.empty() && fresh.db.enums.empty()) << text;
    EXPECT_TRUE(fresh.db == filled.db) << text;
    EXPECT_EQ(fresh.db.errors, filled.db.errors) << text;
    const std::regex time("\\d\\d:\\d\\d:\\d\\d");
    EXPECT_EQ(std::regex_replace(fresh.out, time, "T"), std::regex_replace(filled.out, time, "T")) << text;
  }
}

// A header stored into a database that holds records of another (as a merge does): every name already
// present keeps its record, its enumerators and its values; the new records are laid out by the new
// header, and every structure's pointer count is taken again over the whole database.
TEST(HeaderParser, StoringIntoAFilledDatabaseKeepsWhatItHolds) {
  auto p = ParseText("struct A { int *p; }; typedef int T; enum E { X = 1 }; union V { char c[3]; short s; };\n"
                     "struct H { int *q; struct Later l; };");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  const std::string second =
      "struct A { char c; }; struct Later { int *a; int *b; }; struct B { struct A a; int *q; };\n"
      "typedef char T; typedef struct B TB; enum E { Y }; enum F { X = 5, Z = 7 };\n"
      "union U { char c[3]; short s; }; union V { char c[5]; int i; };";
  std::FILE* f = testing::OpenText(second);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(p.db.ParseHeader(f), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  std::fclose(f);

  EXPECT_EQ(p.db.FindStruct("A")->members.at(0).name, "p");  // kept
  EXPECT_EQ(p.db.FindStruct("A")->pointer_count, 1);
  const StructInfo* b = p.db.FindStruct("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->members.at(0).size, 1u);  // laid out by the header that defined it
  EXPECT_EQ(b->pointer_count, 2);        // counted over the database: the kept A holds a pointer
  EXPECT_EQ(p.db.FindStruct("H")->pointer_count, 3);  // now that Later is known
  EXPECT_EQ(p.db.FindTypedef("T")->size, 4u);
  EXPECT_EQ(p.db.FindTypedef("TB")->size, 8u);
  ASSERT_EQ(p.db.FindEnum("E")->enumerators.size(), 1u);
  EXPECT_EQ(p.db.FindEnum("F")->enumerators.size(), 2u);
  EXPECT_EQ(p.db.FindEnumValue("X"), 1);
  EXPECT_EQ(p.db.FindEnumValue("Z"), 7);
  EXPECT_FALSE(p.db.FindEnumValue("Y").has_value());
  EXPECT_EQ(p.db.FindUnion("V")->size, 4u);
  EXPECT_EQ(p.db.FindUnion("U")->size, 4u);
  // Only the union that was stored now reports its size change.
  EXPECT_NE(out.find("Modify size of union U from 3 to 4\n"), std::string::npos);
  EXPECT_EQ(out.find("union V"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& [name, s] : p.db.structs) names.push_back(name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "H", "Later"}));
}

// Storing the records frees the name table; a later lookup must still find every kept name once.
TEST(HeaderParser, NamesStayUniqueAfterTheParseStateIsReleased) {
  ParseContext ctx;
  std::vector<std::string> errors;
  ctx.Reset(&errors);
  std::vector<Name*> kept;
  for (int i = 0; i < 5000; ++i) kept.push_back(ctx.Intern("name_" + std::to_string(i)));
  ctx.ReleaseParseState(false);
  for (int i = 0; i < 5000; i += 7) EXPECT_EQ(ctx.Intern("name_" + std::to_string(i)), kept[i]) << i;
  Name* fresh = ctx.Intern("another");
  EXPECT_EQ(fresh->text(), "another");
  EXPECT_EQ(ctx.Intern("another"), fresh);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), fresh), 0);
}

}  // namespace
}  // namespace brix
