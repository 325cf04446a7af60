// The routing-file language: keywords, names, comments, the line numbers of its reports and which
// modules end up marked.
#include "routing_file.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace brix {
namespace {

std::map<uint32_t, ModuleInfo> Modules() {
  std::map<uint32_t, ModuleInfo> m;
  for (auto [id, name] : {std::pair<uint32_t, const char*>{0, "TASK_NONE"}, {1, "TASK_SYS"}, {2, "TASK_CC"},
                          {3, "TASK_SMS"}, {7, "TASK_CC"}, {9, "MNT"}}) {
    m[id].id = id;
    m[id].name = name;
  }
  return m;
}

struct Case {
  const char* label;
  std::string text;
  std::string err;             // the reports, exactly
  std::set<uint32_t> marked;   // ids with flag1 == 1 afterwards
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class RoutingFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(RoutingFileTest, ReportsAndMarks) {
  const Case& c = GetParam();
  auto modules = Modules();
  std::ostringstream err;
  const int errors = ParseRoutingFile(c.text, modules, err);
  EXPECT_EQ(err.str(), c.err);
  // Every report is one "N: " line; the invalid-name message brings its own extra line end.
  size_t reports = 0;
  for (size_t at = 0; (at = c.err.find(": ", at)) != std::string::npos; at += 2) ++reports;
  EXPECT_EQ(static_cast<size_t>(errors), reports);
  std::set<uint32_t> marked;
  for (const auto& [id, m] : modules) {
    if (m.flag1 == 1) marked.insert(id);
  }
  EXPECT_EQ(marked, c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutingFileTest,
    ::testing::Values(
        // The first module of a name in id order is the one marked.
        Case{"mnt_section", "[MNT]\nTASK_CC\nTASK_SYS\n", "", {1, 2}},
        // A name that no module has is reported once the next token (here the end) has been read.
        Case{"unknown_name_line_end", "[MNT]\nBOGUS\n", "3: Invalid Module Name:BOGUS\n\n", {}},
        Case{"unknown_name_no_line_end", "[MNT]\nBOGUS", "2: Invalid Module Name:BOGUS\n\n", {}},
        Case{"unknown_name_next_keyword", "[MNT]\nBOGUS\nTASK_SMS\n\n[TARGET]\nX\n",
             "5: Invalid Module Name:BOGUS\n\n", {3}},
        Case{"goes_on_after_unknown", "[MNT] A\n[MNT] TASK_SYS B\n",
             "2: Invalid Module Name:A\n\n3: Invalid Module Name:B\n\n", {1}},
        Case{"keywords_any_case", "[mnt] TASK_SYS [Target] TASK_CC [tArGeT]", "", {1}},
        Case{"target_names_unchecked", "[TARGET]\nA B\n[MNT]\nTASK_SMS\n", "", {3}},
        Case{"bare_keyword_is_a_name", "[MNT] MNT", "", {9}},
        Case{"keyword_then_name", "[MNT]TASK_CC", "", {2}},
        Case{"keywords_alone", "[MNT]\n[TARGET]\n", "", {}},
        Case{"comments_count_lines", "// routing\n[MNT] /* several\nlines */ BOGUS // end\n",
             "4: Invalid Module Name:BOGUS\n\n", {}},
        Case{"crlf_line_ends", "[MNT]\r\nTASK_CC\r\n", "", {2}},
        Case{"empty_file", "", "1: syntax error\n", {}},
        Case{"only_comments", "// nothing\n/* here */\n", "3: syntax error\n", {}},
        Case{"name_first", "TASK_CC\n[MNT] TASK_SYS\n", "1: syntax error\n", {}},
        Case{"unclosed_keyword", "[MNT\nTASK_CC\n", "1: syntax error\n", {}},
        Case{"bracket_blank", "[ MNT]", "1: syntax error\n", {}},
        Case{"unterminated_comment", "[MNT] TASK_CC /* open\n", "1: syntax error\n", {2}},
        // The section before the stray token is complete, so its names are marked before the error.
        Case{"stray_after_names", "[MNT]\nTASK_CC\nTASK_SMS;\n[MNT] TASK_SYS\n", "3: syntax error\n", {2, 3}},
        Case{"nul_byte", std::string("[MNT] TASK_CC\0 TASK_SYS", 23), "1: syntax error\n", {2}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace brix
