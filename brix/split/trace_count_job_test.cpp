// The trace-file counting job: each line shape to the byte, the string table, the summary, the mended
// cases (last line without line end, long lines, long runs) and a decoder that inverts the encoding.
#include "trace_count_job.h"

#include <gtest/gtest.h>

#include <random>

#include "job_test_util.h"

namespace brix {
namespace {

namespace fs = std::filesystem;
using testing::FileText;

// The encoding inverted: a byte of 0x81 or above repeats the next byte (byte - 0x80) times.
std::string Decode(std::string_view form) {
  std::string text;
  for (size_t i = 0; i < form.size(); ++i) {
    const auto b = static_cast<unsigned char>(form[i]);
    if (b >= 0x81 && i + 1 < form.size()) {
      text.append(b - 0x80u, form[++i]);
    } else {
      text += form[i];
    }
  }
  return text;
}

class TraceCountJobTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp.path().empty()); }
  std::string P(const char* name) const { return temp / name; }

  int Run(const std::string& input_text) {
    std::ofstream(dir / "in.txt", std::ios::binary) << input_text;
    return RunArgs({"brix", "-rle", P("out.txt"), P("in.txt")});
  }
  int RunArgs(std::vector<std::string> args) {
    testing::JobRun run = testing::RunJob(TraceCountJob, std::move(args));
    out = std::move(run.out);
    err = std::move(run.err);
    return run.code;
  }
  std::string Summary(int traces, int kinds) const {
    return "Starting reading from " + P("in.txt") + " \nThere are " + std::to_string(traces) +
           " traces.\nThere are " + std::to_string(kinds) + " different kinds of traces.\n" + P("out.txt") +
           " is created.\n";
  }

  testing::TempDir temp;
  const fs::path& dir = temp.path();
  std::string out, err;
};

TEST(RunLengthTest, WorkedExamplesAndLimits) {
  struct Row {
    std::string content, form;
  };
  const std::string a127(127, 'a');
  for (const Row& row : {
           Row{"aaab", "\x83" "ab"},
           Row{"abba", "a\x82" "ba"},
           Row{"ab", "ab"},
           Row{"", ""},
           Row{"  x", "\x82 x"},
           Row{a127, "\xFF" "a"},
           Row{a127 + "a", "\xFF" "aa"},                    // 128: a full run and a single byte
           Row{a127 + "aa", "\xFF" "a\x82" "a"},           // 129: a full run and a run of two
           Row{std::string(300, 'z'), "\xFFz\xFFz\xAEz"},  // 127 + 127 + 46
           Row{"\x80", "\x80"},                             // never a count byte
           Row{"\x81" "a\xE4\xB8", "\x81\x81" "a\x81\xE4\x81\xB8"},
           Row{"\xE4\xE4\xE4", "\x83\xE4"},
       }) {
    std::string form;
    AppendRunLength(row.content, form);
    EXPECT_EQ(form, row.form) << row.content;
    EXPECT_EQ(Decode(form), row.content);
  }
}

TEST_F(TraceCountJobTest, EachLineShapeToTheByte) {
  const std::string input =
      "#define X 1\n"                                       // no quotation mark: copied
      "\n"
      "  TRACE(MOD, \"aaab %d\", x);\n"                      // the rest after the string is dropped
      "TRACE(MOD, \"abba\");\n"
      "TRACE(MOD, \"aaab %d\"); // again\n"                  // the same string: the same form, one kind
      "TRACE(MOD, \"aaab %d \");\n"                          // a trailing blank: another kind
      "TRACE(MOD, \"\");\n"                                  // empty: NULL without quotation marks
      "  X(\"\")\n"
      "open \"ending here\n"                                 // one quotation mark: runs to the line end
      "\"\n"                                                 // one quotation mark alone: an empty string
      "last \"zz\"";                                         // no line end: processed and ended
  ASSERT_EQ(Run(input), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(FileText(dir / "out.txt"),
            "#define X 1\n"
            "\n"
            "  TRACE(MOD, \"\x83" "ab %d\"\n"
            "TRACE(MOD, \"a\x82" "ba\"\n"
            "TRACE(MOD, \"\x83" "ab %d\"\n"
            "TRACE(MOD, \"\x83" "ab %d \"\n"
            "TRACE(MOD, NULL\n"
            "  X(NULL\n"
            "open \"ending here\"\n"
            "NULL\n"
            "last \"\x82z\"\n");
  EXPECT_EQ(out, Summary(9, 6));
}

TEST_F(TraceCountJobTest, EmptyInputAndLongLines) {
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(FileText(dir / "out.txt"), "");
  EXPECT_EQ(out, Summary(0, 0));

  // Lines far beyond any chunk or buffer are taken whole, with or without a string.
  const std::string plain(3 << 20, 'p');
  const std::string text = "a" + std::string(5000, 'b') + "c";
  ASSERT_EQ(Run(plain + "\nT(\"" + text + "\", 1);\n" + plain), 0);
  std::string form;
  AppendRunLength(text, form);
  EXPECT_EQ(FileText(dir / "out.txt"), plain + "\nT(\"" + form + "\"\n" + plain + "\n");
  EXPECT_EQ(out, Summary(1, 1));
}

// A generated trace file with long runs and bytes above 0x80: every encoded string decodes back to the
// string of its input line.
TEST_F(TraceCountJobTest, EncodedStringsDecodeBackToTheInput) {
  std::mt19937 random(1234);
  std::vector<std::string> contents;
  std::string input;
  for (int line = 0; line < 2000; ++line) {
    std::string content;
    const int pieces = static_cast<int>(random() % 6);
    for (int p = 0; p < pieces; ++p) {
      const int run = random() % 4 == 0 ? static_cast<int>(random() % 400) : 1 + static_cast<int>(random() % 3);
      char c = static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x80 : 'a' + random() % 3);
      if (c == '"' || c == '\n') c = 'q';
      content.append(static_cast<size_t>(run), c);
    }
    contents.push_back(content);
    input += "TRC(" + std::to_string(line) + ", \"" + content + "\", x);\n";
  }
  ASSERT_EQ(Run(input), 0) << err;
  std::ifstream written(dir / "out.txt");  // a text file
  std::string line;
  for (size_t i = 0; i < contents.size(); ++i) {
    ASSERT_TRUE(std::getline(written, line));
    const std::string prefix = "TRC(" + std::to_string(i) + ", ";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    const std::string_view rest = std::string_view(line).substr(prefix.size());
    if (contents[i].empty()) {
      EXPECT_EQ(rest, "NULL");
      continue;
    }
    ASSERT_GE(rest.size(), 2u);
    ASSERT_EQ(rest.front(), '"');
    ASSERT_EQ(rest.back(), '"');
    EXPECT_EQ(Decode(rest.substr(1, rest.size() - 2)), contents[i]) << "line " << i;
  }
  EXPECT_FALSE(std::getline(written, line));
}

TEST_F(TraceCountJobTest, MissingAndUnopenableFiles) {
  EXPECT_EQ(RunArgs({"brix", "-rle", P("out.txt")}), -1);
  EXPECT_EQ(RunArgs({"brix", "-rle", P("out.txt"), P("in.txt"), "x"}), -1);

  ASSERT_EQ(RunArgs({"brix", "-rle", P("out.txt"), P("none.txt")}), -2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, P("none.txt") + " doesn't exist\n");
  EXPECT_FALSE(fs::exists(dir / "out.txt"));

  std::ofstream(dir / "in.txt") << "x\n";
  ASSERT_EQ(RunArgs({"brix", "-rle", P("no/out.txt"), P("in.txt")}), -2);
  EXPECT_EQ(out, "Starting reading from " + P("in.txt") + " \n");
  EXPECT_EQ(err, "Cannot open file \"" + P("no/out.txt") + "\n");

  // A directory exists but cannot be read: reported, never a success.
  fs::create_directory(dir / "dir");
  ASSERT_EQ(RunArgs({"brix", "-rle", P("out.txt"), P("dir")}), -2);
  EXPECT_NE(err.find("dir"), std::string::npos);
  EXPECT_EQ(out.find("is created"), std::string::npos);
}

}  // namespace
}  // namespace brix
