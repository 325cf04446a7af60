// A header read once and parsed for two platforms: the replayed parse must give what an independent
// parse of the same text gives, records, messages and printed lines alike.
#include "token_tape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "header_parser.h"
#include "reader_test_util.h"

namespace brix {

struct TokenTapeTestPeer {
  static std::vector<uint16_t>& Codes(PreparedHeader& h) { return h.tape_.codes_; }
  static std::vector<uint32_t>& Names(PreparedHeader& h) { return h.tape_.names_; }
};

namespace {

using testing::OpenText;
using testing::ParseText;
using testing::Parsed;
using testing::Target32;

// A 64-bit side with 2-byte int, smallest-fitting enums and a packing limit of 8: every size that
// goes through sizeof differs from Target32's.
PlatformDescription Wide64() {
  PlatformDescription d = Target32();
  d.int_size = d.int_align = 2;
  d.long_size = d.long_align = 8;
  d.pointer_size = d.pointer_align = 8;
  d.long_long_align = d.double_align = 8;
  d.max_align = 8;
  d.enum_mode = 0;
  return d;
}

// `text` read for `parses` parses.
std::unique_ptr<PreparedHeader> Prepare(const std::string& text, int parses) {
  std::FILE* f = OpenText(text);
  auto header = std::make_unique<PreparedHeader>(f, parses);
  std::fclose(f);
  return header;
}

// The printed lines without the times of day, which two runs need not share.
std::string Untimed(const std::string& out) { return std::regex_replace(out, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T"); }

// One parse through a prepared header, captured as ParseText captures an independent one.
Parsed ParsePrepared(PreparedHeader& header, const PlatformDescription& d) {
  Parsed p;
  p.db.SetDescription(d);
  ::testing::internal::CaptureStdout();
  p.count = p.db.ParseHeader(header);
  std::fflush(stdout);
  p.out = ::testing::internal::GetCapturedStdout();
  return p;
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
};

TEST(PreparedHeader, ReplayEqualsIndependentParseOnEachPlatform) {
  for (const std::string text : kPlatformDependent) {
    SCOPED_TRACE(text);
    // The cases are only worth their name if the two platforms disagree.
    ASSERT_FALSE(ParseText(text, Target32()).db == ParseText(text, Wide64()).db);
    const auto prepared = Prepare(text, 3);
    PreparedHeader& header = *prepared;
    for (const PlatformDescription& d : {Target32(), Wide64(), Target32()}) ExpectSameAsIndependent(text, ParsePrepared(header, d), d);
    EXPECT_EQ(header.scans(), 1);
    EXPECT_EQ(header.replays(), 2);
    EXPECT_EQ(header.dropped_replays(), 0);
  }
}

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

TEST(PreparedHeader, NextParseTakesTheTablesWhenEverySizeofAgrees) {
  for (const std::string text : kSameSizeofs) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(ParseText(text, Target32()).db == ParseText(text, OtherLayouts()).db);
    const auto prepared = Prepare(text, 2);
    PreparedHeader& header = *prepared;
    header.PlanDescriptions({Target32(), OtherLayouts()});
    ExpectSameAsIndependent(text, ParsePrepared(header, Target32()), Target32());
    EXPECT_EQ(header.tape().token_count(), 0u);  // no replay will need them
    ExpectSameAsIndependent(text, ParsePrepared(header, OtherLayouts()), OtherLayouts());
    EXPECT_EQ(header.shared_tables(), 1);
    EXPECT_EQ(header.scans(), 1);
    EXPECT_EQ(header.replays(), 0);
  }
}

TEST(PreparedHeader, ASizeofThatDiffersOrAnUnplannedParseRunsTheGrammarAgain) {
  struct Case {
    std::string text;
    PlatformDescription first, second, planned_second;
    int replays;
  };
  std::vector<Case> cases;
  for (const char* text : kPlatformDependent) cases.push_back({text, Target32(), Wide64(), Wide64(), 1});
  const std::string agreeing = kSameSizeofs[0];
  // One differing sizeof at the very end, through a pointer or an enum's base type.
  cases.push_back({agreeing + "int z[sizeof(void *)];\n", Target32(), OtherLayouts(), OtherLayouts(), 1});
  cases.push_back({agreeing + "enum F { X }; int y[sizeof(enum F)];\n", Target32(), OtherLayouts(), OtherLayouts(), 1});
  cases.push_back({agreeing + "struct G { struct S s; }; int y[sizeof(struct G)];\n", Target32(), OtherLayouts(), OtherLayouts(), 1});
  // The second parse is not the one planned: the tokens were dropped for the planned one, the text is
  // scanned again.
  cases.push_back({agreeing, Target32(), Wide64(), OtherLayouts(), 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto prepared = Prepare(c.text, 2);
    PreparedHeader& header = *prepared;
    header.PlanDescriptions({c.first, c.planned_second});
    ExpectSameAsIndependent(c.text, ParsePrepared(header, c.first), c.first);
    ExpectSameAsIndependent(c.text, ParsePrepared(header, c.second), c.second);
    EXPECT_EQ(header.shared_tables(), 0);
    EXPECT_EQ(header.replays(), c.replays);
    EXPECT_EQ(header.scans(), 2 - c.replays);
  }
}

TEST(PreparedHeader, HeadersWithErrorsGiveTheSameLinesBothWays) {
  struct Case {
    const char* text;
    int replays;  // a parse whose grammar reported nothing is replayed even if its records are refused
  };
  const Case cases[] = {
      {"# 7 \"fw.h\" 1\nstruct A { int a; };\n\tint x = \"s\";\nstruct A { char c; };\n", 0},
      {"typedef int T;\nint f(T);\nint g(T, T x, int T);\nint h[q];\n", 0},
      {"struct S { int a; };\nint a b;\nstruct T { int b; };\n", 0},
      {"enum E { A = '\\q' };\n/* never closed", 0},
      {"struct A { struct Missing m; int x[sizeof(int)]; };\ntypedef union Gone G;\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;  // the stream reads it in place
    const auto prepared = Prepare(text, 2);
    PreparedHeader& header = *prepared;
    const Parsed first = ParsePrepared(header, Target32());
    ASSERT_NE(first.count, 0);
    ExpectSameAsIndependent(c.text, first, Target32());
    ExpectSameAsIndependent(c.text, ParsePrepared(header, Wide64()), Wide64());
    EXPECT_EQ(header.replays(), c.replays);
  }
}

TEST(PreparedHeader, ReplayThatReportsIsDroppedForAScan) {
  const std::string text = "typedef int T;\nenum { N = sizeof(T) };\nT a[N];\n";
  // Spoilt recordings of the last line, as a replay that went wrong would see it.
  const struct {
    const char* what;
    void (*spoil)(PreparedHeader&);
  } cases[] = {
      {"T arrives as an identifier: syntax error",
       [](PreparedHeader& h) {
         std::vector<uint16_t>& codes = TokenTapeTestPeer::Codes(h);
         *std::find(codes.rbegin(), codes.rend(), uint16_t{TYPE_NAME}) = IDENTIFIER;
       }},
      {"the dimension names a: an action reports, the grammar accepts",
       [](PreparedHeader& h) {
         std::vector<uint32_t>& names = TokenTapeTestPeer::Names(h);
         names.back() = names[names.size() - 2];
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto prepared = Prepare(text, 2);
    PreparedHeader& header = *prepared;
    ExpectSameAsIndependent(text, ParsePrepared(header, Target32()), Target32());
    c.spoil(header);
    const Parsed second = ParsePrepared(header, Wide64());
    EXPECT_EQ(header.dropped_replays(), 1);
    EXPECT_EQ(header.scans(), 2);
    EXPECT_EQ(second.count, 0);
    ExpectSameAsIndependent(text, second, Wide64());
  }
}

TEST(PreparedHeader, RunKeepsTheLinesAlreadyInTheCallersList) {
  const std::string text = "enum E { A = sizeof(long) };\nint a[A];\n";
  const auto prepared = Prepare(text, 2);
  PreparedHeader& header = *prepared;
  std::vector<std::string> lines{"earlier"};
  for (const PlatformDescription& d : {Target32(), Wide64()}) {
    ParseContext ctx;
    EXPECT_EQ(header.Run(ctx, d, &lines), 0);
    ASSERT_EQ(ctx.tables.enums.size(), 1u);
    EXPECT_EQ(ctx.tables.enums[0].enumerators[0].value, static_cast<int32_t>(d.long_size));
  }
  EXPECT_EQ(lines, std::vector<std::string>{"earlier"});
  EXPECT_EQ(header.replays(), 1);
}

TEST(PreparedHeader, KeepsTokensCompactlyAndFreesThemAfterTheLastParse) {
  std::string text = "# 1 \"big.h\"\n";
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    text += "typedef struct tag_" + n + " {\n  unsigned char version_" + n + ";\n  unsigned long address[0x" + n +
            "0 + sizeof(int)];\n  struct tag_" + n + " *next;\n} rec_" + n + "_t;\nextern int get_" + n + "(rec_" + n +
            "_t *r, unsigned int flags);\n";
  }
  const auto prepared = Prepare(text, 2);
  PreparedHeader& header = *prepared;
  ExpectSameAsIndependent(text, ParsePrepared(header, Target32()), Target32());
  EXPECT_GT(header.tape().token_count(), text.size() / 8);
  EXPECT_LT(header.tape().MemoryBytes(), text.size());
  ExpectSameAsIndependent(text, ParsePrepared(header, Wide64()), Wide64());
  EXPECT_EQ(header.replays(), 1);
  EXPECT_EQ(header.tape().token_count(), 0u);
  // A parse beyond those it was read for has no text left.
  const Parsed extra = ParsePrepared(header, Target32());
  EXPECT_EQ(extra.db.errors, std::vector<std::string>{", line 1: brix error: column 1: Input failure."});
}

}  // namespace
}  // namespace brix
