// A header read once and parsed for two platforms (ParseForTwoPlatforms): whichever route the second
// parse takes, each platform must get what an independent parse of the same text gives, records,
// messages and printed lines alike, and the route must be the one the header calls for.
#include "header_parser.h"

#include <gtest/gtest.h>

#include <regex>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <string>
#include <vector>

#include "reader_test_util.h"
#include "token_tape.h"

namespace brix {
namespace {

using testing::OpenText;
using testing::ParseText;
using testing::Parsed;
using testing::Target32;

// Pointers, longs, alignments, the packing limit and the enums' base types differ from Target32's;
// char, short and int do not.
PlatformDescription OtherLayouts() {
  PlatformDescription d = Target32();
  d.long_size = d.long_align = 8;
  d.pointer_size = d.pointer_align = 8;
  d.long_long_align = d.double_align = 8;
  d.max_align = 8;
  d.enum_mode = 0;
  return d;
}

// The same with a 2-byte int: every size that goes through sizeof differs from Target32's.
PlatformDescription Wide64() {
  PlatformDescription d = OtherLayouts();
  d.int_size = d.int_align = 2;
  return d;
}

// The printed lines without the times of day, which two runs need not share.
std::string Untimed(const std::string& out) { return std::regex_replace(out, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T"); }

struct BothParsed {
  Parsed first, second;
  SecondParse route = SecondParse::kNotRun;
};

// Both parses of the header read from `f` where it stands, each captured as ParseText captures an
// independent one. The second runs unless `stop_after_first`. `f` is closed.
BothParsed ParseBothFrom(std::FILE* f, const PlatformDescription& a, const PlatformDescription& b, bool replay = true,
                         bool stop_after_first = false) {
  BothParsed r;
  r.first.db.SetDescription(a);
  r.second.db.SetDescription(b);
  ::testing::internal::CaptureStdout();
  r.route = ParseForTwoPlatforms(
      f, r.first.db, r.second.db,
      [&](TypeDatabase& types, int count) {
        Parsed& p = &types == &r.first.db ? r.first : r.second;
        p.count = count;
        std::fflush(stdout);
        p.out = ::testing::internal::GetCapturedStdout();
        if (&p == &r.first && !stop_after_first) ::testing::internal::CaptureStdout();
        return !stop_after_first;
      },
      replay);
  std::fclose(f);
  return r;
}

// The same for `text`.
BothParsed ParseBoth(const std::string& text, const PlatformDescription& a, const PlatformDescription& b, bool replay = true,
                     bool stop_after_first = false) {
  return ParseBothFrom(OpenText(text), a, b, replay, stop_after_first);
}

void ExpectSameAsIndependent(const std::string& text, const Parsed& got, const PlatformDescription& d) {
  const Parsed want = ParseText(text, d);
  EXPECT_EQ(got.count, want.count);
  EXPECT_EQ(got.db.errors, want.db.errors);
  EXPECT_TRUE(got.db == want.db);
  EXPECT_EQ(Untimed(got.out), Untimed(want.out));
}

// Headers whose layouts depend on the platform in every way the grammar computes them.
const char* const kPlatformDependent[] = {
    // dimensions and enumerators through sizeof, a typedef chain, a nested and an anonymous record
    "typedef long L; typedef L LL[sizeof(int) + 1];\n"
    "enum E { A = sizeof(long), B = sizeof(LL) * 2, C, D = sizeof(struct S *) << 4 };\n"
    "struct S { char c; LL l; struct { short s; int i[D >> 4]; } in; enum E e; };\n"
    "typedef struct S TS; TS arr[B];\n",
    // bit-fields whose widths come from sizeof, unions that change size, padding members
    "union U { char c[sizeof(long) + 1]; long l; double d; };\n"
    "struct B { unsigned a : sizeof(int) * 4; unsigned : sizeof(long); int b : 3; union U u[2]; };\n"
    "typedef union { struct B b; char raw[sizeof(struct B) + 3]; } V;\n",
    // constants of every kind, casts, conditionals and enums that need a wider base type
    "typedef char T8; typedef double D;\n"
    "enum W { P = 0x7f, Q = 0777, R = 'a', S = '\\x41', T = (T8)300, X = sizeof(int) > 2 ? 70000 : -1 };\n"
    "struct F { float f; double d[(D)2.5e0 + sizeof(short)]; long double ld; char s[10UL % sizeof(long)]; };\n"
    "int (*fp)(int, char *);\n"
    "int n[sizeof(struct F) / 4 + (D)1.5f];\n"
    "struct no_x { int no_buf; int buf_size; char *buf; };\n",
    // anonymous records and enums, whose made names a replay takes again, one of them also a tag's
    "struct struct_gename_1 { long l; };\n"
    "typedef struct { struct { char c; } in[sizeof(long)]; enum { M = sizeof(void *) } e; } A1;\n"
    "union { long l; struct { int i; } s; } anon_u[sizeof(A1)];\n",
    // qualifiers after the type, aligned without a value, _Complex, _Atomic, vectors, array parameters
    "typedef char const *cs; struct al { char c; short s __attribute__((aligned)); };\n"
    "typedef _Complex double cd; typedef _Atomic long long all; typedef int v8 __attribute__((vector_size(8)));\n"
    "struct m { char c; cd z; all a; v8 v; _Atomic struct al x; cs p[sizeof(cd) / 8]; long const k; };\n"
    "void f(int a[static 4], unsigned long n, int b[__restrict n], char [const 2]);\n",
};

// Headers whose every sizeof gives the same value on Target32 and OtherLayouts, while their records
// are laid out differently.
const char* const kSameSizeofs[] = {
    // records, unions, enums, typedef chains and bit-fields, sized through types both agree on
    "typedef unsigned int U32; typedef U32 W; enum E { A = sizeof(W) * 2, B = 300 };\n"
    "struct S { char c; long l; void *p; enum E e; W w[A]; struct { char x; double d; } in; };\n"
    "union U { char c[sizeof(short) + 1]; long l; double d; };\n"
    "typedef struct S TS; TS arr[B]; struct T { unsigned a : sizeof(int); union U u[2]; TS *next; };\n",
    // records sized before they are complete, enum values as dimensions, a variable-length array
    "struct A; enum { N = sizeof(struct A) + 3 }; struct A { long l; char c[N]; };\n"
    "struct B { struct C c; int i; }; enum { K = sizeof(struct B) }; struct C { long l; };\n"
    "struct D { struct B b[K]; short s[sizeof(struct B) + sizeof(short)]; };\n"
    "struct no_x { int no_buf; int buf_size; char *buf; };\n",
    // the reference check refuses records on both platforms alike
    "struct R { struct Missing m; int x[sizeof(int)]; };\nstruct P { long l; };\ntypedef union Gone G;\n",
};

TEST(TwoPlatformParse, TakesTheRouteTheHeaderCallsForAndMatchesIndependentParses) {
  struct Case {
    std::string text;
    PlatformDescription first, second;
    SecondParse route;
    bool replay = true;
  };
  std::vector<Case> cases;
  // Every sizeof agrees while the layouts differ: the tables serve both.
  for (const char* text : kSameSizeofs) cases.push_back({text, Target32(), OtherLayouts(), SecondParse::kSharedTables});
  // Sizeof values differ: the tokens are replayed, or scanned again when asked.
  for (const char* text : kPlatformDependent) {
    cases.push_back({text, Target32(), Wide64(), SecondParse::kReplayed});
    cases.push_back({text, Wide64(), Target32(), SecondParse::kReplayed});
    cases.push_back({text, Target32(), Wide64(), SecondParse::kRescanned, false});
  }
  // One differing sizeof at the very end, through a pointer, an enum's base type, a record holding one.
  const std::string agreeing = kSameSizeofs[0];
  for (const char* tail : {"int z[sizeof(void *)];\n", "enum F { X }; int y[sizeof(enum F)];\n",
                           "struct G { struct S s; }; int y[sizeof(struct G)];\n"}) {
    cases.push_back({agreeing + tail, Target32(), OtherLayouts(), SecondParse::kReplayed});
  }
  // The second parse reports what the first did not: its lines need the scanner's positions.
  cases.push_back({"struct A { int a; };\n\tchar a[sizeof(long) - 5];\n", OtherLayouts(), Target32(), SecondParse::kRescanned});
  // The first parse reported: nothing of it is kept for the second.
  cases.push_back({"# 7 \"fw.h\" 1\nstruct A { int a; };\n\tint x = \"s\";\nstruct A { char c; };\n", Target32(), Target32(),
                   SecondParse::kRescanned});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + "route " + RouteName(c.route));
    const BothParsed both = ParseBoth(c.text, c.first, c.second, c.replay);
    EXPECT_EQ(both.route, c.route);
    ExpectSameAsIndependent(c.text, both.first, c.first);
    ExpectSameAsIndependent(c.text, both.second, c.second);
  }
}

// The cases above are only worth their names if the platforms give different records.
TEST(TwoPlatformParse, CasesLayOutDifferentlyOnTheTwoPlatforms) {
  for (const char* text : kSameSizeofs) EXPECT_FALSE(ParseText(text, Target32()).db == ParseText(text, OtherLayouts()).db) << text;
  for (const char* text : kPlatformDependent) EXPECT_FALSE(ParseText(text, Target32()).db == ParseText(text, Wide64()).db) << text;
}

TEST(TwoPlatformParse, HeadersWithErrorsGiveTheSameLinesBothWays) {
  const char* const cases[] = {
      "typedef int T;\nint f(T);\nint g(T, T x, int T);\nint h[q];\n",
      "struct S { int a; };\nint a b;\nstruct T { int b; };\n",
      "enum E { A = '\\q' };\n/* never closed",
      "struct A { struct Missing m; int x[sizeof(int)]; };\ntypedef union Gone G;\n",
  };
  for (const std::string text : cases) {
    SCOPED_TRACE(text);
    const BothParsed both = ParseBoth(text, Target32(), Wide64());
    ASSERT_NE(both.first.count, 0);
    ExpectSameAsIndependent(text, both.first, Target32());
    ExpectSameAsIndependent(text, both.second, Wide64());
  }
}

// A replay that reports sends the second parse back to the text, which the first store no longer
// holds in memory: it is read again from where the header started, or kept when the stream cannot
// be read twice.
TEST(TwoPlatformParse, RescanAfterReplayReadsTheHeaderFromWhereItStarted) {
  const std::string text = "struct A { int a; };\n\tchar a[sizeof(long) - 5];\n";
  std::vector<std::FILE*> files;
  std::FILE* offset = OpenText("skipped\n" + text);
  char skipped[8];
  ASSERT_EQ(std::fread(skipped, 1, sizeof skipped, offset), sizeof skipped);
  files.push_back(offset);
#ifndef _WIN32
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  files.push_back(fdopen(ends[0], "r"));
#endif
  for (std::FILE* f : files) {
    ASSERT_NE(f, nullptr);
    const BothParsed both = ParseBothFrom(f, OtherLayouts(), Target32());
    EXPECT_EQ(both.route, SecondParse::kRescanned);
    ExpectSameAsIndependent(text, both.first, OtherLayouts());
    ExpectSameAsIndependent(text, both.second, Target32());
  }
}

TEST(TwoPlatformParse, CallerMayStopAfterTheFirst) {
  const std::string text = "struct S { long l; };\n";
  const BothParsed both = ParseBoth(text, Target32(), Wide64(), true, true);
  EXPECT_EQ(both.route, SecondParse::kNotRun);
  ExpectSameAsIndependent(text, both.first, Target32());
  EXPECT_TRUE(both.second.db.structs.empty());
}

TEST(TokenTape, KeepsTokensCompactly) {
  std::string text = "# 1 \"big.h\"\n";
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    text += "typedef struct tag_" + n + " {\n  unsigned char version_" + n + ";\n  unsigned long address[0x" + n +
            "0 + sizeof(int)];\n  struct tag_" + n + " *next;\n} rec_" + n + "_t;\nextern int get_" + n + "(rec_" + n +
            "_t *r, unsigned int flags);\n";
  }
  ParseContext ctx;
  std::vector<std::string> errors;
  ctx.Reset(&errors);
  TokenTape tape;
  std::FILE* f = OpenText(text);
  ASSERT_EQ(RunDeclarationParser(ctx, Target32(), f, &tape), 0);
  std::fclose(f);
  EXPECT_TRUE(errors.empty());
  EXPECT_GT(tape.token_count(), text.size() / 8);
  EXPECT_LT(tape.MemoryBytes(), text.size());
}

}  // namespace
}  // namespace brix
