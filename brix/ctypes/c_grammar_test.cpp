// The grammar's actions: type combination, anonymous names, enumerators, bit-fields, dimensions,
// constant expressions and every message of the failure table.
#include <gtest/gtest.h>

#include <string>

#include "reader_test_util.h"

namespace brix {
namespace {

using testing::ParseText;
using testing::RawParse;
using testing::RunRaw;

// Error messages begin with a line and column prefix, so most tests compare only their ending. The
// size check comes first so that s.size() - tail.size() cannot wrap below zero.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One row of the specifier tables: the specifiers written, and either the expected upper half of
// the type code or the ending of the expected first error.
struct CombinationCase {
  const char* specifiers;
  uint32_t word;        // expected upper half of the type code, when no error
  const char* message;  // expected error message, or nullptr
};

// Runs each CombinationCase as the specifiers of a one-name typedef.
class DeclarationSpecifiers : public ::testing::TestWithParam<CombinationCase> {};

// The specifiers are wrapped as "typedef <specifiers> T;". An expected message is matched against
// the ending of the first error. Otherwise the parse must report no error, and the upper 16 bits
// of T's type code are compared.
TEST_P(DeclarationSpecifiers, Combine) {
  const CombinationCase& c = GetParam();
  auto p = ParseText(std::string("typedef ") + c.specifiers + " T;");
  if (c.message) {
    ASSERT_GE(p.count, 1) << c.specifiers;
    EXPECT_TRUE(EndsWith(p.db.errors[0], c.message)) << c.specifiers << ": " << p.db.errors[0];
  } else {
    ASSERT_EQ(p.count, 0) << c.specifiers << ": " << p.db.errors[0];
    ASSERT_TRUE(p.db.FindTypedef("T")) << c.specifiers;
    // Shifting by 16 keeps only the upper half, so the lower half is not checked here.
    EXPECT_EQ(p.db.FindTypedef("T")->type >> 16, c.word) << c.specifiers;
  }
}

// The codes combine additively: unsigned adds 0x8000 to the base code, so "unsigned char" is
// 0x8000 + 2 and "unsigned long long" is 0x8000 + 32. Qualifiers, _Complex and _Atomic add
// nothing, so "const int" stays 8 and "_Complex double" stays 128. Order matters: "long unsigned
// int" is accepted, while "int long" and "char unsigned" are errors. A repeated unsigned is
// accepted but a third long is not. A bare "signed" is an error in a typedef.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclarationSpecifiers,
    ::testing::Values(CombinationCase{"unsigned char", 0x8002, nullptr}, CombinationCase{"signed char", 2, nullptr},
                      CombinationCase{"long long int", 32, nullptr}, CombinationCase{"unsigned long long", 0x8020, nullptr},
                      CombinationCase{"long double", 256, nullptr}, CombinationCase{"unsigned short int", 0x8004, nullptr},
                      CombinationCase{"unsigned", 0x8008, nullptr}, CombinationCase{"long unsigned int", 0x8010, nullptr},
                      CombinationCase{"short int", 4, nullptr}, CombinationCase{"const int", 8, nullptr},
                      CombinationCase{"unsigned unsigned int", 0x8008, nullptr}, CombinationCase{"void", 1, nullptr},
                      CombinationCase{"volatile float", 64, nullptr}, CombinationCase{"long unsigned long", 0x8020, nullptr},
                      CombinationCase{"int long", 0, "Incorrect data type."},
                      CombinationCase{"char unsigned", 0, "Incorrect data type."},
                      CombinationCase{"long long long", 0, "Incorrect data type."},
                      CombinationCase{"double float", 0, "Incorrect data type."},
                      CombinationCase{"signed", 0, "Incorrect data type."},
                      // A type specifier before qualifiers, storage classes or attributes alone is the type.
                      CombinationCase{"int const", 8, nullptr}, CombinationCase{"char const volatile", 2, nullptr},
                      CombinationCase{"long unsigned const", 0x8010, nullptr},
                      CombinationCase{"signed const", 0, "Incorrect data type."},
                      // _Complex and _Atomic stand on either side of the type.
                      CombinationCase{"_Complex double", 128, nullptr}, CombinationCase{"float _Complex", 64, nullptr},
                      CombinationCase{"_Atomic unsigned short", 0x8004, nullptr},
                      CombinationCase{"_Atomic signed char", 2, nullptr}));

// Runs the same kind of table on a member that follows a first member, "int a;", inside a
// structure.
class MemberSpecifiers : public ::testing::TestWithParam<CombinationCase> {};

TEST_P(MemberSpecifiers, Combine) {
  const CombinationCase& c = GetParam();
  // The member under test is always the second one, so it is read at index 1.
  auto p = ParseText(std::string("struct S { int a; ") + c.specifiers + " m; };");
  if (c.message) {
    ASSERT_GE(p.count, 1) << c.specifiers;
    EXPECT_TRUE(EndsWith(p.db.errors[0], c.message)) << c.specifiers << ": " << p.db.errors[0];
    return;
  }
  ASSERT_EQ(p.count, 0) << c.specifiers << ": " << p.db.errors[0];
  // at() throws if the structure holds fewer than two members, instead of reading past the end.
  const FieldInfo& m = p.db.FindStruct("S")->members.at(1);
  EXPECT_EQ(m.type >> 16, c.word) << c.specifiers;
  // A code of bare unsigned (0x8000) or zero names no sized type, so such a member must have size
  // 0.
  if (c.word == 0x8000 || c.word == 0) {
    EXPECT_EQ(m.size, 0u) << c.specifiers;
  }
}

// Inside a structure, a bare "unsigned" gets no int code (0x8000) and a bare "signed" gets code 0,
// both without error. This differs from a typedef, where "unsigned" is 0x8008 and "signed" is an
// error. The bare forms give members of size 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemberSpecifiers,
    ::testing::Values(CombinationCase{"unsigned", 0x8000, nullptr}, CombinationCase{"signed", 0, nullptr},
                      CombinationCase{"signed int", 8, nullptr}, CombinationCase{"int const", 8, nullptr},
                      CombinationCase{"const unsigned char", 0x8002, nullptr},
                      CombinationCase{"unsigned int", 0x8008, nullptr},
                      CombinationCase{"signed unsigned", 0, "Incorrect data type."},
                      CombinationCase{"signed float", 0, "Incorrect data type."}));

// Anonymous records are named <kind>_gename_N, with a separate counter for each kind. The counter
// follows the order in which records close, not the order in which they open.
TEST(CGrammar, AnonymousRecordsGetNumberedNames) {
  auto p = ParseText(
      "typedef struct { int a; char b[3]; } T;\n"
      "typedef union { int x; struct { char c; } in; } U;\n"
      "typedef enum { E0 } E;\n");
  // errors[0] is streamed only as a diagnostic when the assertion fails.
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  ASSERT_TRUE(p.db.FindStruct("struct_gename_0"));
  // The anonymous structure of T keeps both of its members, a and b.
  EXPECT_EQ(p.db.FindStruct("struct_gename_0")->members.size(), 2u);
  EXPECT_TRUE(p.db.FindStruct("struct_gename_1"));  // the inner structure of U closes before U
  EXPECT_TRUE(p.db.FindUnion("union_gename_0"));
  EXPECT_TRUE(p.db.FindEnum("enum_gename_0"));
  const FieldInfo* t = p.db.FindTypedef("T");
  ASSERT_TRUE(t);
  // A typedef of a structure has the upper half 0x0400. The record itself is found through
  // type_name, not through the code.
  EXPECT_EQ(t->type, 0x04000000u);
  EXPECT_EQ(t->type_name, "struct_gename_0");
  // Member "in" of the anonymous union refers to the inner anonymous structure by its generated
  // name.
  EXPECT_EQ(p.db.FindUnion("union_gename_0")->members.at(1).type_name, "struct_gename_1");
}

// An enumerator without a value is the previous one plus 1. In E the values are A 0, B 5, C 6. In
// F, Z follows Y = -3, so it is -2. In G, N follows 0x7fffffff and wraps to INT32_MIN. The
// trailing comma after N is accepted.
TEST(CGrammar, EnumeratorValues) {
  auto p = ParseText("enum E { A, B = 5, C }; enum F { X, Y = -3, Z }; enum G { M = 0x7fffffff, N, };");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  const auto& e = p.db.FindEnum("E")->enumerators;
  ASSERT_EQ(e.size(), 3u);
  // Each enumerator is stored as a name and int32_t pair, in declaration order.
  EXPECT_EQ(e[0], (std::pair<Ident, int32_t>{"A", 0}));
  EXPECT_EQ(e[1].second, 5);
  EXPECT_EQ(e[2].second, 6);
  // FindEnumValue finds an enumerator by its name alone, across all enums.
  EXPECT_EQ(p.db.FindEnumValue("X"), 0);
  EXPECT_EQ(p.db.FindEnumValue("Z"), -2);
  EXPECT_EQ(p.db.FindEnumValue("N"), INT32_MIN);
}

// An unnamed bit-field becomes a member named "Padding" with its own type code. The upper halves
// 0x8008, 0x0008 and 0x0002 follow the specifier table, and the width is carried in the lower
// half.
TEST(CGrammar, BitFieldsAndPadding) {
  auto p = ParseText("struct S { unsigned int : 3; int f : 5; char *p : 2; };");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  const StructInfo* s = p.db.FindStruct("S");
  ASSERT_EQ(s->members.size(), 3u);
  EXPECT_EQ(s->members[0].name, "Padding");
  EXPECT_EQ(s->members[0].type, 0x80084300u);
  EXPECT_EQ(s->members[1].type, 0x00084500u);
  // f starts at offset 4, after the unsigned int that holds the padding.
  EXPECT_EQ(s->members[1].offset, 4u);
  EXPECT_EQ(s->members[2].type, 0x00024200u);  // the pointer is replaced by the width
  // With the pointer replaced, the member is a char, so its size is 1.
  EXPECT_EQ(s->members[2].size, 1u);
  EXPECT_EQ(s->size, 12u);
}

// Plain declarators and those with a pointer, a dimension, attributes or a width share one list, in
// the order written (offsets as gcc lays the structure out with 4-byte pointers).
TEST(CGrammar, DeclaratorListsKeepEveryFormInOrder) {
  // Expected layout: a at 0; b, a pointer, at 4; c[3] fills 8 to 10; d is raised to 12 by
  // aligned(4); f lands at 14 after d and the bit-field e. The size 16 rounds the end up to a
  // multiple of 4.
  auto p = ParseText(
      "struct S { char a, *b, c[3], d __attribute__((aligned(4))), e : 4, f; };\n"
      "typedef int T1, *T2, T3[2], T4 __attribute__((aligned(4))), T5;");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  const StructInfo* s = p.db.FindStruct("S");
  ASSERT_EQ(s->members.size(), 6u);
  const char* names[] = {"a", "b", "c", "d", "e", "f"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s->members[i].name, names[i]) << i;
  // The low four bits of the type code are 1 for a single pointer declarator, here b and, below,
  // T2.
  EXPECT_EQ(s->members[1].type & 0xFu, 1u);
  EXPECT_EQ(s->members[2].dims, (std::vector<uint32_t>{3}));
  EXPECT_EQ(s->members[1].offset, 4u);
  EXPECT_EQ(s->members[2].offset, 8u);
  EXPECT_EQ(s->members[3].offset, 12u);
  EXPECT_EQ(s->members[5].offset, 14u);
  EXPECT_EQ(s->size, 16u);
  for (const char* t : {"T1", "T2", "T3", "T4", "T5"}) ASSERT_TRUE(p.db.FindTypedef(t)) << t;
  // The aligned attribute on T4 does not carry over to T5, whose type code equals that of T1.
  EXPECT_EQ(p.db.FindTypedef("T1")->type, p.db.FindTypedef("T5")->type);
  EXPECT_EQ(p.db.FindTypedef("T2")->type & 0xFu, 1u);
  // T3 is two 4-byte ints. T4 keeps size 4 even though it is aligned(4).
  EXPECT_EQ(p.db.FindTypedef("T3")->size, 8u);
  EXPECT_EQ(p.db.FindTypedef("T4")->size, 4u);
}

// Dimensions are listed outermost first. A[2][3] of 4-byte int is 2 * 3 * 4 = 24 bytes. P is 4 * 2
// pointers of 4 bytes, giving 32.
TEST(CGrammar, DimensionsAndDeclaratorWords) {
  auto p = ParseText(
      "typedef int A[2][3]; typedef char *P[4][2]; typedef int (*Q)[3]; typedef int F(int);\n"
      "typedef char E[]; typedef int (*G)(void);");
  ASSERT_EQ(p.count, 0) << p.db.errors[0];
  const FieldInfo* a = p.db.FindTypedef("A");
  EXPECT_EQ(a->dims, (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(a->size, 24u);
  EXPECT_EQ(p.db.FindTypedef("P")->type, 0x00020021u);
  EXPECT_EQ(p.db.FindTypedef("P")->size, 32u);
  EXPECT_EQ(p.db.FindTypedef("Q")->type, 0x00080011u);
  EXPECT_EQ(p.db.FindTypedef("Q")->size, 12u);  // sized as an array of pointers
  // A function type keeps its return type (int, 0x0008) in the upper half.
  EXPECT_EQ(p.db.FindTypedef("F")->type, 0x00088000u);
  // An array of unknown bound is recorded with dimension 0, which gives size 0.
  EXPECT_EQ(p.db.FindTypedef("E")->dims, (std::vector<uint32_t>{0}));
  EXPECT_EQ(p.db.FindTypedef("E")->size, 0u);
  // A pointer to a function is the function's code with the pointer value 1 added in the low bits.
  EXPECT_EQ(p.db.FindTypedef("G")->type, 0x00088001u);
}

// Declaring an object or a function prototype creates no typedef. It only binds a symbol of kind
// kObjectSymbol in the scopes.
TEST(CGrammar, ObjectsRecordNoTypeEntry) {
  RawParse r;
  // RunRaw exposes the parse context itself, so the scope table can be inspected after the parse.
  RunRaw(r, "unsigned long int x; extern int f(int a, char *b);");
  ASSERT_TRUE(r.errors.empty()) << r.errors[0];
  EXPECT_TRUE(r.ctx.tables.typedefs.empty());
  const Binding* x = r.ctx.scopes.FindSymbol(r.ctx.Intern("x"));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->kind, kObjectSymbol);
  // "unsigned long int" gives the upper half 0x8010, and the lower half is 0.
  EXPECT_EQ(x->type, 0x80100000u);
  EXPECT_EQ(r.ctx.scopes.FindSymbol(r.ctx.Intern("a")), nullptr);  // parameters are discarded
}

// One constant-expression row: declarations parsed first, the expression, and the array dimension
// it must produce.
struct ExprCase {
  const char* prelude;
  const char* expression;
  uint32_t value;
};

class ConstantExpressions : public ::testing::TestWithParam<ExprCase> {};

// Each expression is used as the dimension of "typedef char X[...]", under Target32. With
// Target32, sizeof and alignment results are fixed: 2-byte short, and 4-byte int, long and
// pointers.
TEST_P(ConstantExpressions, DimensionValue) {
  const ExprCase& c = GetParam();
  PlatformDescription d = testing::Target32();
  auto p = ParseText(std::string(c.prelude) + "\ntypedef char X[" + c.expression + "];", d);
  ASSERT_EQ(p.count, 0) << c.expression << ": " << p.db.errors[0];
  EXPECT_EQ(p.db.FindTypedef("X")->dims.at(0), c.value) << c.expression;
}

// Worked values: (1 << 4) + sizeof(short) is 16 + 2 = 18. 1 << 40 overflows int and gives 0, while
// (long long) 1 << 40 >> 38 keeps 64 bits and gives 4. 2.5 * 2 truncates to 5. Casts wrap as in C:
// (u8)300 and (signed char) 200 + 100 both give 44, because -56 + 100 = 44. (unsigned) -1 >> 28 is
// 15. Assignments and increments have values: v += 2 gives 5, and v++ gives 3. _Bool yields 1 + 10
// + 100 + 0 = 111. _Alignof(double) is 4 on Target32.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstantExpressions,
    ::testing::Values(ExprCase{"", "(1 << 4) + sizeof(short)", 18}, ExprCase{"", "10 / 3 * 3 + 10 % 3", 10},
                      ExprCase{"", "1 ? 7 : 9", 7}, ExprCase{"", "0 ? 7 : 9", 9}, ExprCase{"", "-(-5)", 5},
                      ExprCase{"", "~0 & 0xff", 255}, ExprCase{"", "!0 + !5", 1}, ExprCase{"", "3 > 2 && 2 >= 2", 1},
                      ExprCase{"", "(1, 2)", 1}, ExprCase{"", "1 << 40", 0},
                      ExprCase{"", "'a'", 97}, ExprCase{"", "2.5 * 2", 5},
                      ExprCase{"enum { N = 3, M };", "N * M", 12},
                      ExprCase{"enum { N = 3 };", "sizeof(int) * N", 12},
                      ExprCase{"struct S { char c; int i; };", "sizeof(struct S)", 8},
                      ExprCase{"typedef struct { short s[3]; } T;", "sizeof(T)", 6},
                      ExprCase{"typedef struct { short s[3]; } T;", "sizeof(T *) + sizeof(T[2])", 16},
                      ExprCase{"typedef unsigned char u8;", "(u8)300", 44},
                      ExprCase{"static const int K = 7;", "K", 7},
                      ExprCase{"static const unsigned char K = 258;", "K", 2},
                      ExprCase{"extern int k;", "k", 0},  // an object without a value gives none
                      ExprCase{"", "sizeof 1", 0}, ExprCase{"int v = 3; int w = v += 2;", "w", 5},
                      ExprCase{"int v = 3; int w = v = 9;", "w", 9}, ExprCase{"int v = 3;", "v++", 3},
                      ExprCase{"int v = 3;", "++v", 4},
                      // Casts to base types convert as C does.
                      ExprCase{"", "(int) 4", 4}, ExprCase{"", "(unsigned char) 300", 44},
                      ExprCase{"", "(unsigned long) sizeof (short)", 2}, ExprCase{"", "(signed char) 200 + 100", 44},
                      ExprCase{"", "(unsigned) -1 >> 28", 15}, ExprCase{"", "(short) 65537", 1},
                      ExprCase{"", "(long long) 1 << 40 >> 38", 4}, ExprCase{"", "(int) 2.9 + 1", 3},
                      ExprCase{"", "(const unsigned short) 65539", 3},
                      // A value converted to _Bool is 0 or 1, not truncated to a byte.
                      ExprCase{"", "(_Bool) 2 + (_Bool) 256 * 10 + (_Bool) 0.5 * 100 + (_Bool) 0 * 1000", 111},
                      ExprCase{"typedef _Bool B;", "(const B) 512", 1},
                      ExprCase{"static const _Bool K = 7;", "K + K", 2},
                      // __alignof__ and _Alignof give the alignment the layout uses.
                      ExprCase{"", "_Alignof(double) + __alignof__(short)", 6},
                      ExprCase{"struct S { char c; short s; };", "__alignof__ (struct S) * 10 + __alignof(char)", 21},
                      ExprCase{"typedef int A __attribute__((aligned(16)));", "_Alignof(A)", 16},
                      // Each operator level against the next and its grouping, with the values gcc gives.
                      ExprCase{"", "1 - 2 - 3 + 10", 6}, ExprCase{"", "100 / 10 / 5", 2}, ExprCase{"", "7 % 4 * 3", 9},
                      ExprCase{"", "10 - 2 * 3", 4}, ExprCase{"", "1 << 2 + 1", 8}, ExprCase{"", "64 >> 2 >> 1", 8},
                      ExprCase{"", "(2 << 1 < 3) + 7", 7}, ExprCase{"", "3 != 2 > 1", 1}, ExprCase{"", "1 < 2 == 1", 1},
                      ExprCase{"", "5 & 3 == 3", 1}, ExprCase{"", "2 ^ 3 & 1", 3}, ExprCase{"", "1 | 1 ^ 1", 1},
                      ExprCase{"", "1 | 2 ^ 3 & 4", 3}, ExprCase{"", "1 || 0 && 0", 1}, ExprCase{"", "1 + 2 * 3 << 1 | 1", 15},
                      ExprCase{"", "0 || 1 ? 4 : 5", 4}, ExprCase{"", "1 ? 2 : 0 ? 3 : 4", 2},
                      ExprCase{"", "0 ? 2 : 0 ? 3 : 4", 4}, ExprCase{"", "1 ? 0 ? 5 : 6 : 7", 6},
                      ExprCase{"", "-2 * -3 - -1", 7}, ExprCase{"", "- 2 + 5", 3}, ExprCase{"", "~1 + 3", 1},
                      ExprCase{"", "(unsigned char) 200 * 2", 400}, ExprCase{"", "(char) 1 + (short) 2 * (int) 3", 7}));

// One message row: the text to parse and the exact first error line expected.
struct MessageCase {
  const char* text;
  const char* line;
};

class GrammarMessages : public ::testing::TestWithParam<MessageCase> {};

// Unlike the other tests, this compares the whole first error line, including its line and column.
TEST_P(GrammarMessages, FirstLine) {
  RawParse r;
  RunRaw(r, GetParam().text);
  ASSERT_FALSE(r.errors.empty()) << GetParam().text;
  EXPECT_EQ(r.errors[0], GetParam().line);
}

// A structure declared inside another is registered at file scope. So the second "struct S" is a
// redefinition even though the first appears inside O. Names in dimensions must be objects or
// enumerators: an undefined N and a type name T are reported differently. A cast to a pointer type
// gives an empty name in the "is not defined" message.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarMessages,
    ::testing::Values(
        MessageCase{"int a b;", ", line 1: brix error: column 8: syntax error"},
        MessageCase{"(x);", ", line 1: brix error: column 5: Declaration has No type or storage class"},
        MessageCase{"static (p);", ", line 1: brix error: column 12: Type name is not available."},
        MessageCase{"U x;", ", line 1: brix error: column 2: type U is not defined"},
        MessageCase{"struct S { int a; };\nstruct S { int b; };", ", line 2: brix error: column 10: structure S is redefined."},
        MessageCase{"union U { int a; };\nunion U { int b; };", ", line 2: brix error: column 9: union U is redefined."},
        MessageCase{"enum E { A };\nenum E { B };", ", line 2: brix error: column 8: Enum E is redefined."},
        MessageCase{"struct O { struct S { int a; } s; };\nstruct S { int b; };",
                    ", line 2: brix error: column 10: structure S is redefined."},
        MessageCase{"long char x;", ", line 1: brix error: column 12: Incorrect data type."},
        MessageCase{"char *s = \"x\";", ", line 1: brix error: column 14: Initialization of string is not supported."},
        MessageCase{"int a[2] = {1, 2};",
                    ", line 1: brix error: column 18: Initialization of multiple initializer is not supported."},
        MessageCase{"int x; int *p = &x;", ", line 1: brix error: column 20: Address operator '&' is not supported."},
        MessageCase{"int a[*0];", ", line 1: brix error: column 10: Dereference operator '*' is not supported."},
        MessageCase{"typedef void V; int a[(V)1];",
                    ", line 1: brix error: column 28: Type cast of none internal data type is not supported."},
        MessageCase{"int a[N];", ", line 1: brix error: column 8: N is not defined."},
        // A cast to a base type converts; one to a pointer still names nothing.
        MessageCase{"int a[(int *)1];", ", line 1: brix error: column 16:  is not defined."},
        MessageCase{"typedef int T; int a[T];", ", line 1: brix error: column 23: This is a type name."}));

// 600 nested parentheses exceed the parser's stack and give exactly one error, with result 1. 100
// nested parentheses parse without error, so the limit lies between the two.
TEST(CGrammar, DeepNestingOverflowsTheParseStack) {
  RawParse r;
  RunRaw(r, "int a[" + std::string(600, '(') + "1" + std::string(600, ')') + "];");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(EndsWith(r.errors[0], ": yacc stack overflow")) << r.errors[0];
  EXPECT_EQ(r.result, 1);
  RawParse shallow;
  RunRaw(shallow, "int a[" + std::string(100, '(') + "1" + std::string(100, ')') + "];");
  EXPECT_TRUE(shallow.errors.empty());
}

// What gcc -E writes for system headers is read, and lays out as gcc lays it out (Target32: 4-byte
// int, long and pointers, max_align 4).
struct GnuCase {
  // Declarations to parse, as the preprocessor emits them.
  const char* text;
  const char* record;  // "S" or "U" (a union), whose layout is checked
  // Expected size and alignment of the checked record.
  uint32_t size;
  uint32_t align;
  // Expected offset of each member, in declaration order.
  std::vector<uint32_t> offsets;
};

// Runs each GnuCase and checks the layout of the named record.
class GnuDeclarations : public ::testing::TestWithParam<GnuCase> {};

TEST_P(GnuDeclarations, ReadAndLaidOut) {
  const GnuCase& c = GetParam();
  auto p = ParseText(c.text);
  ASSERT_EQ(p.count, 0) << c.text << "\n" << p.db.errors[0];
  // Only the name "U" is looked up among the unions. Every other name is looked up among the
  // structures.
  const StructInfo* s = std::string(c.record) == "U" ? p.db.FindUnion("U") : p.db.FindStruct(c.record);
  ASSERT_TRUE(s) << c.text;
  EXPECT_EQ(s->size, c.size) << c.text;
  EXPECT_EQ(s->align, c.align) << c.text;
  std::vector<uint32_t> offsets;
  // Offsets are collected in member order, so the number and order of members are checked along
  // with the values.
  for (const FieldInfo& m : s->members) offsets.push_back(m.offset);
  EXPECT_EQ(offsets, c.offsets) << c.text;
}

// Traces: in the first case, d (u64, aligned 8) is cut to 4, so it sits at 8 and e at 16, for a
// size of 20. For packed S, c is at 0, i at 1 and s at 5, for a size of 7. With pack(2), c is at 0
// and i at 2, for a size of 6. With mode, q is 1 byte, r is a 4-byte word at 4 and x is 2 bytes at
// 8, rounded to 12. In the vector case, z (8 bytes) is at 4, a at 12, s at 20 and v at 24, for a
// size of 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, GnuDeclarations,
    ::testing::Values(
        // Syntax: attributes everywhere gcc puts them, asm labels, restrict, C11 keywords.
        GnuCase{"extern void *memcpy (void *__restrict __dest, const void *__restrict __src, unsigned long __n)\n"
                "  __attribute__ ((__nothrow__ , __leaf__)) __attribute__ ((__nonnull__ (1, 2)));\n"
                "extern int fscanf (int *__restrict __s, const char *__restrict __f, ...) __asm__ (\"\" \"__isoc99_fscanf\");\n"
                "extern _Noreturn void exit (int) __attribute__ ((__noreturn__));\n"
                "static __inline__ int f (int x) { if (x) { return '}'; } return 0; }\n"
                "inline int g (void);\n"
                "_Static_assert (sizeof (int) == 4, \"int\");\n"
                "typedef __signed__ char s8; typedef __const int ci; typedef _Bool B; typedef _Float32 f32;\n"
                "__extension__ typedef unsigned long long u64 __attribute__ ((__aligned__ (8)));\n"
                "struct S { s8 a; volatile B b; __volatile__ ci c; u64 d; f32 e; };",
                "S", 20, 4, {0, 1, 4, 8, 16}},  // u64's aligned(8) is limited by max_align, as #pragma pack would
        // C11 anonymous members and GNU C's empty body.
        GnuCase{"struct S { int a; union { char c; short s; }; struct { } e; int b; };", "S", 12, 4, {0, 4, 6, 8}},
        // packed on the record (before the tag or after the body) and on a member; aligned(N).
        GnuCase{"struct __attribute__((packed)) S { char c; int i; short s; };", "S", 7, 1, {0, 1, 5}},
        GnuCase{"struct S { char c; int i; } __attribute__ ((__packed__, aligned (2)));", "S", 6, 2, {0, 1}},
        GnuCase{"struct S { char c; int i __attribute__((packed)); char d __attribute__((aligned(4))); };", "S", 12, 4,
                {0, 1, 8}},
        GnuCase{"struct S { char c; _Alignas(short) char d; _Alignas(4) char e; };", "S", 8, 4, {0, 2, 4}},
        GnuCase{"typedef int A2 __attribute__((aligned(2))); struct S { char c; A2 a; };", "S", 6, 2, {0, 2}},
        GnuCase{"union U { char c[3]; short s; } __attribute__((aligned(8)));", "U", 8, 8, {0, 0}},
        // A union's member alignment is not limited by max_align; a #pragma pack limits it.
        GnuCase{"#pragma pack(push, 1)\nunion U { char c; long long l; };\n#pragma pack(pop)\n", "U", 8, 1, {0, 0}},
        GnuCase{"#pragma pack(2)\nstruct S { char c; int i; };\n#pragma pack()\nstruct T { char c; int i; };", "S", 6,
                2, {0, 2}},
        GnuCase{"#pragma pack(1)\n#pragma pack()\nstruct S { char c; int i; };", "S", 8, 4, {0, 4}},
        // A bare "#pragma pack" is ignored, as gcc ignores it.
        GnuCase{"#pragma pack(2)\n#pragma pack\nstruct S { char c; int i; };", "S", 6, 2, {0, 2}},
        // mode() gives an integer type another size: word and pointer are the size of a pointer.
        GnuCase{"typedef int r_t __attribute__ ((__mode__ (__word__))); typedef unsigned q_t __attribute__((mode(QI)));\n"
                "struct S { q_t q; r_t r; long long x __attribute__((mode(HI))); };",
                "S", 12, 4, {0, 4, 8}},
        // A packed enum takes the smallest type that holds its values.
        GnuCase{"enum __attribute__((packed)) E { A, B = 200 }; enum F { C = -1 } __attribute__((__packed__));\n"
                "struct S { enum E e; enum F f; int i; };",
                "S", 8, 4, {0, 1, 4}},
        // aligned alone is the largest alignment of the description's types.
        GnuCase{"struct S { char c; short s __attribute__((__aligned__)); };", "S", 8, 4, {0, 4}},
        // _Complex T is two T; _Atomic raises long long to its size and a vector of N bytes to N, both
        // here limited by the packing limit and the largest alignment of the description.
        GnuCase{"typedef int v2 __attribute__((vector_size(8)));\n"
                "struct S { char c; _Complex float z; _Atomic long long a; short s; v2 v; };", "S", 32, 4, {0, 4, 12, 20, 24}},
        // __builtin_va_list is an opaque pointer.
        GnuCase{"typedef __builtin_va_list va; struct S { char c; va v; va *p; };", "S", 12, 4, {0, 4, 8}}));

// Each construct here could change a record's layout, so it is rejected where a layout is built.
// The failing declaration then leaves neither a structure nor a typedef behind.
TEST(CGrammar, ConstructsThatCouldChangeALayoutAreErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"typedef __int128 i128;", "__int128 is not supported."},
      {"struct S { _Float128 f; };", "_Float128 is not supported."},
      {"int x; struct S { __typeof__ (x) y; };", "__typeof__ is not supported."},
      {"typedef int v4 __attribute__ ((__vector_size__ (12)));", "Vector size 12 is not a power of 2."},
      {"typedef int v4 __attribute__ ((vector_size (2)));", "Vector size 2 is not a multiple of its element's size."},
      {"typedef float f __attribute__((mode(SF)));", "Attribute mode SF is not supported."},
      {"struct S { int a __attribute__((aligned(3))); };", "Alignment 3 is not a power of 2."},
      {"struct S { char a[1/0]; };", "Division by zero."},
      {"struct S { char a[5 % (2 - 2)]; };", "Division by zero."},
      {"enum { Z = 0 }; typedef char T[(unsigned char) 7 / Z];", "Division by zero."},
      {"_Static_assert(sizeof(int) == 8, \"wide\");", "Static assertion failed."},
      {"#pragma pack(3)\nstruct S { int a; };", "Incorrect #pragma pack."},
      {"#pragma pack(pop)\nstruct S { int a; };", "#pragma pack (pop) without a matching push."},
  };
  for (const auto& [text, message] : cases) {
    auto p = ParseText(text);
    ASSERT_GE(p.count, 1) << text;
    EXPECT_TRUE(EndsWith(p.db.errors[0], message)) << text << ": " << p.db.errors[0];
    // Even the earlier "int x;" or anonymous enum leaves no structure or typedef, so a failure
    // records nothing of the failing declaration.
    EXPECT_TRUE(p.db.structs.empty() && p.db.typedefs.empty()) << text;
  }
  // Objects and prototypes need no layout: there the types are accepted.
  auto p = ParseText("extern _Float128 strtof128 (const char *); __int128 big; extern _Float16 h;");
  EXPECT_EQ(p.count, 0) << p.db.errors[0];
}

// After the first syntax error nothing more is read. So the second bad declaration adds no error,
// the parse returns 1, and the later struct S is never recorded.
TEST(CGrammar, TheFirstSyntaxErrorEndsTheParse) {
  RawParse r;
  RunRaw(r, "int a b; int c d; struct S { int x; };");
  EXPECT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.result, 1);
  EXPECT_TRUE(r.ctx.tables.structs.empty());
}

}  // namespace
}  // namespace brix
