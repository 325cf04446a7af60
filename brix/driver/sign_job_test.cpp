// Composing the signing command: words, quotes and the file name as one argument.
#include "sign_job.h"

#include <gtest/gtest.h>

namespace brix {
namespace {

// One row per template. An empty `argv` means ComposeSignCommand must refuse the template, and the
// row's `line` is then not checked.
struct ComposeCase {
  const char* templ;
  const char* file;
  std::vector<std::string> argv;  // empty: the template is refused
  const char* line;
};

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, SplitsWithoutAShell) {
  const ComposeCase& c = GetParam();
  SignCommand command;
  std::string error;
  const bool ok = ComposeSignCommand(c.templ, c.file, command, error);
  // The error text is streamed with the failure, so a wrongly accepted or refused template shows
  // the reason.
  EXPECT_EQ(ok, !c.argv.empty()) << error;
  if (ok) {
    EXPECT_EQ(command.argv, c.argv);
    EXPECT_EQ(command.line, c.line);
  } else {
    // On refusal the message must contain the template itself, so the user can see which template
    // was wrong.
    EXPECT_NE(error.find(c.templ), std::string::npos);
  }
}

// The cases cover blanks and tabs as separators, quotes that group words (also around "%s" for a
// file name holding a blank), an empty quoted word kept as an empty argument, and shell characters
// or a second "%s" in the file name staying inside one argument. The refused templates have no
// "%s", two of them, "%d", an unclosed quote, or leave an empty program word.
INSTANTIATE_TEST_SUITE_P(
    Templates, ComposeTest,
    ::testing::Values(
        ComposeCase{"Keystave %s", "out/a.db", {"Keystave", "out/a.db"}, "Keystave out/a.db"},
        ComposeCase{"  \"/opt/key tools/ks\"  -k \"my key\"\t--in=%s.sig ",
                    "a.db",
                    {"/opt/key tools/ks", "-k", "my key", "--in=a.db.sig"},
                    "  \"/opt/key tools/ks\"  -k \"my key\"\t--in=a.db.sig "},
        ComposeCase{"ks %s", "x; rm -rf / $(id) `id` \"q\" 'r' | & %s > y",
                    {"ks", "x; rm -rf / $(id) `id` \"q\" 'r' | & %s > y"},
                    "ks x; rm -rf / $(id) `id` \"q\" 'r' | & %s > y"},
        ComposeCase{"ks \"%s\"", "a b", {"ks", "a b"}, "ks \"a b\""},
        ComposeCase{"%s", "tool", {"tool"}, "tool"},
        ComposeCase{"ks \"\" %s", "a", {"ks", "", "a"}, "ks \"\" a"},
        ComposeCase{"Keystave", "a", {}, ""}, ComposeCase{"ks %s %s", "a", {}, ""},
        ComposeCase{"ks %d", "a", {}, ""}, ComposeCase{"ks \"%s", "a", {}, ""},
        ComposeCase{"  %s", "", {}, ""}));

}  // namespace
}  // namespace brix
