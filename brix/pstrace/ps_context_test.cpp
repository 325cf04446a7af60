// Protocol-stack trace files against a small database: identifiers, replacement, multi-line pieces,
// the format types, error lines and their rewriting, and the generated header.
#include "ps_context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ps_format.h"
#include "ps_trace_job.h"
#include "test_files.h"

namespace brix {
namespace {

// The fixture has MOD_MM as module 5 and MOD_CC as module 6, plus enums of 1, 2 and 4 bytes for
// the "%M" conversions.
class PsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.module_table.modules[5] = ModuleInfo{5, "MOD_MM"};
    db_.module_table.modules[6] = ModuleInfo{6, "MOD_CC"};
    EnumInfo small;
    small.name = "small_enum";
    small.size = 1;
    db_.target_types.AddEnum(small);
    EnumInfo mid = small;
    mid.name = "mid_enum";
    mid.size = 2;
    db_.target_types.AddEnum(mid);
    EnumInfo wide = small;
    wide.name = "wide_enum";
    wide.size = 4;
    db_.target_types.AddEnum(wide);
  }

  // Parses one file with the shared context; returns the parse result or the error count.
  int Parse(std::string text) {
    // Reset runs on each call, so the module and identifier restart while `db_` keeps earlier
    // traces. The marker values also carry over. Each error line is passed through
    // RewritePsErrorLine.
    context_.Reset(&db_, [this](const std::string& line) { errors_.push_back(RewritePsErrorLine(line)); });
    std::FILE* f = host::TextFile(text);
    ::testing::internal::CaptureStdout();
    int result = ParsePsFile(context_, f);
    std::fflush(stdout);
    out_ = ::testing::internal::GetCapturedStdout();
    std::fclose(f);
    // A syntax error wins over the error count; otherwise the count of reported errors is
    // returned.
    return result != 0 ? result : context_.error_count();
  }

  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const auto& [id, trace] : db_.ps_traces) ids.push_back(id);
    return ids;
  }

  Database db_;
  PsContext context_;
  std::vector<std::string> errors_;
  std::string out_;
};

TEST_F(PsTest, IdentifiersFollowTheModuleBaseAndReplaceEarlierFiles) {
  // Neither "START_MODULE_MSGS" nor a start marker inside a comment begins a module, so nothing is
  // stored.
  EXPECT_EQ(Parse("int START_MODULE_MSGS; /* START_MODULE_MSG */ int x;\n"), 0);
  EXPECT_TRUE(db_.ps_traces.empty());

  // MOD_MM with shift 12 starts at (5 << 12) + 1 = 20481, and MOD_CC at (6 << 12) + 1 = 24577. The
  // bracketed form "(_MM_A, ...)" is stored as "MM_A".
  ASSERT_EQ(Parse("struct a;\nSTART_MODULE_MSG MOD_MM 12\n(_MM_A, \"a\");\n MM_B \"b\"\nEND_MODULE_MSG\n"
                  "START_MODULE_MSG MOD_CC 12 CC_A \"c\" END_MODULE_MSG"),
            0);
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{20481, 20482, 24577}));
  EXPECT_EQ(db_.ps_traces.at(20481).name, "MM_A");
  EXPECT_EQ(db_.ps_traces.at(20482).module_id, 5u);

  // A later file declaring MOD_MM removes all of its traces up to the first gap, keeps MOD_CC's.
  ASSERT_EQ(Parse("START_MODULE_MSG MOD_MM 12 MM_C \"c\" END_MODULE_MSG"), 0);
  EXPECT_EQ(out_, "MOD_MM trace is replaced with the new file.\r\n");
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{20481, 24577}));
  EXPECT_EQ(db_.ps_traces.at(20481).name, "MM_C");
}

TEST_F(PsTest, UnknownModuleRemovesNothing) {
  // With shift 0, MOD_MM's first identifier is 5 + 1 = 6.
  ASSERT_EQ(Parse("START_MODULE_MSG MOD_MM 0 MM_A \"a\" END_MODULE_MSG"), 0);
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{6}));
  EXPECT_NE(Parse("START_MODULE_MSG MOD_XX 0 X \"x\" END_MODULE_MSG"), 0);
  // Shift 31 is rejected even for a known module.
  EXPECT_EQ(Parse("START_MODULE_MSG MOD_MM 31 X \"x\" END_MODULE_MSG"), 1);
  // No marker has been read, so the source name is empty and the line is 1 + 1 - 1 - 1 = 0.
  EXPECT_EQ(errors_, (std::vector<std::string>{", line 0: brix ps trace error: Invalid Module id: MOD_XX",
                                               ", line 0: brix ps trace error: Invalid Module id: MOD_MM"}));
  EXPECT_EQ(db_.ps_traces.at(6).name, "MM_A");
}

TEST_F(PsTest, MultiLinePiecesStayInsideTheReservation) {
  struct Case {
    const char* entry;
    std::vector<std::string> names;  // traces stored, in identifier order from 20481
    std::string error;
  };
  // With MOD_MM shift 12, T takes 20481, its reserved lines follow it, and N takes 20481 + 1 +
  // reserved.
  const Case cases[] = {
      // Three long lines, three reserved: the pieces take the three reserved identifiers.
      {"T \"one\\ntwo\\nthree\" 3 N \"n\"", {"T", "T_NEWLINE_1", "T_NEWLINE_2", "T_NEWLINE_3", "N"}, ""},
      // Short pieces take no identifier; the counter counts the pieces written.
      {"T \"one\\nx\\nthree\" 3 N \"n\"", {"T", "T_NEWLINE_1", "T_NEWLINE_2", "", "N"}, ""},
      // As many reserved lines as line breaks: the third piece would take N's identifier.
      {"T \"one\\ntwo\\nthree\" 2 N \"n\"", {}, "Reserve 2 lines. Declare 3 lines"},
      {"T \"one\\ntwo\\nthree\" 1 N \"n\"", {}, "Reserve 1 lines. Declare 2 lines"},
      {"T \"one\" 2 N \"n\"", {"T", "", "", "N"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    db_.ps_traces.clear();
    errors_.clear();
    int result = Parse(std::string("START_MODULE_MSG MOD_MM 12 ") + c.entry + " END_MODULE_MSG");
    if (!c.error.empty()) {
      EXPECT_EQ(result, 1);
      ASSERT_EQ(errors_.size(), 1u);
      EXPECT_EQ(errors_[0], ", line 0: brix ps trace error: The reserved new line space is too small. " + c.error);
      continue;
    }
    ASSERT_EQ(result, 0);
    for (size_t i = 0; i < c.names.size(); ++i) {
      auto it = db_.ps_traces.find(20481 + static_cast<uint32_t>(i));
      // An empty name means no trace may sit at that identifier.
      if (c.names[i].empty()) {
        EXPECT_EQ(it, db_.ps_traces.end()) << i;
      } else {
        ASSERT_NE(it, db_.ps_traces.end()) << i;
        EXPECT_EQ(it->second.name, c.names[i]);
      }
    }
  }
}

TEST_F(PsTest, PiecesCarryTheirLineAndTheMainTraceKeepsLineFeeds) {
  // T takes 20481 and its pieces take 20482 and 20483. With 2 reserved, S takes 20484. T's
  // arguments are "%d" for 4 bytes plus "%s" for 0 bytes, so 4 in total.
  ASSERT_EQ(Parse("START_MODULE_MSG MOD_MM 12 T \"a %d\\nbb %s\" 2 S \"x\\ny\\nz\" END_MODULE_MSG"), 0);
  EXPECT_EQ(db_.ps_traces.at(20481).display_text, "a %\nbb %");
  EXPECT_EQ(db_.ps_traces.at(20482).display_text, "a %");
  EXPECT_EQ(db_.ps_traces.at(20483).display_text, "bb %");
  EXPECT_EQ(db_.ps_traces.at(20483).args, db_.ps_traces.at(20481).args);
  EXPECT_EQ(db_.ps_traces.at(20483).argument_bytes, 4u);
  // A single-line trace keeps one line, blanks for its line breaks.
  EXPECT_EQ(db_.ps_traces.at(20484).display_text, "x y z");
}

TEST_F(PsTest, FormatTypesSizesAndFlags) {
  struct Case {
    const char* format;
    std::vector<uint32_t> types;
    uint32_t bytes;
    const char* display;
  };
  // With default sizes, "%c" takes 1 byte, each 4-byte conversion 4 and "%s" none, and "%B" and
  // "%b" together add 2. "%h" conversions take 2 bytes each, and "%M" takes the enum's size. Every
  // conversion shows as a lone "%", while "%%" and a trailing "%" stay as written and escapes are
  // decoded.
  const Case cases[] = {
      {"%c %d %i %u %o %X %x %p %s %B %b", {0, 1, 1, 2, 3, 4, 5, 5, 8, 9, 9}, 1 + 4 * 7 + 0 + 2, "% % % % % % % % % % %"},
      {"%hd %hi %hu %ho %hX %hx %hp %hc %hs", {10, 10, 11, 12, 13, 14, 14, 0, 8}, 2 * 7 + 1, "% % % % % % % % %"},
      {"%Msmall_enum:%Mmid_enum:%Mwide_enum:%Mmmi_screen_id_brix_enum", {15, 16, 6, 6}, 1 + 2 + 4 + 4, "%:%:%:%"},
      {"100%% %", {}, 0, "100%% %"},
      {"a\\tb \\\"q\\\" c\\\\d", {}, 0, "a\tb \"q\" c\\d"},
      {"% - 5 d|%h\"x", {1, 14}, 6, "%|%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    PsTrace trace;
    int breaks = 0;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(ParsePsFormat(c.format, trace, {}, db_.target_types, breaks));
    ::testing::internal::GetCapturedStdout();
    std::vector<uint32_t> types;
    for (const PsArgSpec& a : trace.args) types.push_back(a.type);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(trace.argument_bytes, c.bytes);
    EXPECT_EQ(trace.display_text, c.display);
  }

  PsTrace flags;
  int breaks = 0;
  ASSERT_TRUE(ParsePsFormat("%08x%-+#12u%Mmid_enum", flags, {}, db_.target_types, breaks));
  ASSERT_EQ(flags.args.size(), 3u);
  EXPECT_EQ(flags.args[0], (PsArgSpec{0, 0, 0, 1, 8, 5, ""}));
  EXPECT_EQ(flags.args[1], (PsArgSpec{1, 1, 1, 0, 12, 2, ""}));
  EXPECT_EQ(flags.args[2], (PsArgSpec{0, 0, 0, 0, 0, 16, "mid_enum"}));

  ::testing::internal::CaptureStdout();
  PsTrace unknown;
  // Each unknown enum name prints a warning and still counts 4 bytes, giving 8.
  EXPECT_TRUE(ParsePsFormat("%Mno_such %M", unknown, {}, db_.target_types, breaks));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Warning: enum type no_such is not in database\r\nWarning: enum type  is not in database\r\n");
  EXPECT_EQ(unknown.argument_bytes, 8u);

  // Each rejected format prints "syntax error\r\n" to stdout and returns false.
  for (const char* bad : {"%lu", "%5", "%-\\n", "%5.2f"}) {
    PsTrace t;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ParsePsFormat(bad, t, {}, db_.target_types, breaks)) << bad;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "syntax error\r\n");
  }
}

TEST_F(PsTest, ErrorsAreCountedAndRewritten) {
  std::string args;
  for (int i = 0; i < 65; ++i) args += "%d";
  ASSERT_EQ(Parse("#line 40 \"~src\\\\dir\\\\mm.c\"\nSTART_MODULE_MSG MOD_MM 12\n A \"%lu\"\n B \"" + args +
                  "\"\n C \"ok\"\nEND_MODULE_MSG\n"),
            2);
  EXPECT_EQ(errors_, (std::vector<std::string>{
                         "\"src\\dir\\mm.h\", line 42: brix ps trace error: Incorrect format: A %lu",
                         "\"src\\dir\\mm.h\", line 43: brix ps trace error: The total size of arguments is larger than 256",
                     }));
  // A trace is complete once the token after its format is read, so its errors show that token's
  // line. Errors do not stop the parse; identifiers stay as declared.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{20483}));

  // gcc's marker form; a syntax error ends the parse. The marker values carry over to this file.
  errors_.clear();
  EXPECT_NE(Parse("\n# 7 \"mm.c\" 2\nSTART_MODULE_MSG MOD_MM 12\n A \"x\" 3 4\nEND_MODULE_MSG\n"), 0);
  EXPECT_EQ(errors_, (std::vector<std::string>{"\"mm.h\", line 8: brix ps trace error: syntax error"}));
}

TEST_F(PsTest, HeaderListsEveryTraceInIdentifierOrder) {
  // With shift 8, MM_A takes 1281 and CC_Z takes 1537, so MM_A is listed first. The size string
  // gives one character per argument.
  ASSERT_EQ(Parse("START_MODULE_MSG MOD_CC 8 CC_Z \"%d %hx %s %c %Msmall_enum %Mmid_enum\" END_MODULE_MSG "
                  "START_MODULE_MSG MOD_MM 8 MM_A \"none\" END_MODULE_MSG"),
            0);
  std::string path = ::testing::TempDir() + "/ps_header_test.h";
  ASSERT_TRUE(WritePsHeader(path, db_));
  std::FILE* f = std::fopen(path.c_str(), "r");
  char buffer[1024] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n),
            "#ifndef PSTRC_Mainh_DEF_H\n#define PSTRC_Mainh_DEF_H\n\n"
            "// MM_A\n#define MM_A_size \"\"\n#define MM_A MM_A__enum,MM_A_size\n\n"
            "// CC_Z\n#define CC_Z_size \"dhscch\"\n#define CC_Z CC_Z__enum,CC_Z_size\n\n"
            "\n#endif\n");
}

TEST(PsErrorSinkTest, Rewriting) {
  // Tildes are dropped, doubled backslashes collapse, and each ".c" becomes ".h".
  EXPECT_EQ(RewritePsErrorLine("~a\\\\b\\c.c.cpp~"), "a\\b\\c.h.hpp");
}

}  // namespace
}  // namespace brix
