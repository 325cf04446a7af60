// The text rules that every language applies alike, run through every language that applies them:
// the same cases, the same verdict.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gv_parser.h"
#include "l1v_validation.h"
#include "nvram_parser.h"
#include "ps_context.h"
#include "reader_test_util.h"
#include "test_files.h"
#include "text_rules.h"

namespace brix {
namespace {

// One language: runs a text and returns its first error line, and says where that line shows the
// source name and line.
struct LanguageUnderTest {
  const char* name;
  // The text that puts the bad token `bad` after `before` on a line of its own.
  std::function<std::string(const std::string& before, const std::string& bad)> text;
  std::function<std::string(const std::string& text)> first_error;
  const char* line_word;  // what stands between the source name and the line number
  bool quotes_name;       // the error line puts the name (quotation marks included) in quotation marks
  bool shows_marker_line;  // the line shown counts from the number the marker announced
};

std::string FromFile(const std::string& text, const std::function<void(std::FILE*)>& run) {
  std::FILE* file = host::TextFile(text);
  EXPECT_NE(file, nullptr);
  run(file);
  std::fclose(file);
  return "";
}

std::vector<LanguageUnderTest> Languages() {
  static Database db;  // no modules, no types: every language reaches its syntax error first
  std::vector<LanguageUnderTest> all;
  all.push_back({"C declarations", [](const std::string& b, const std::string& bad) { return b + "int a " + bad + ";\n"; },
                 [](const std::string& text) {
                   auto p = testing::ParseText(text);
                   return p.db.errors.empty() ? std::string() : p.db.errors[0];
                 },
                 ", line ", false, true});
  all.push_back({"protocol-stack traces", [](const std::string& b, const std::string& bad) {
                   return b + "START_MODULE_MSG 5" + bad + "\n";
                 },
                 [](const std::string& text) {
                   std::string first;
                   FromFile(text, [&](std::FILE* f) {
                     PsContext ctx;
                     ctx.Reset(&db, [&](const std::string& line) { if (first.empty()) first = line; });
                     ParsePsFile(ctx, f);
                   });
                   return first;
                 },
                 ", line ", false, true});
  all.push_back({"global variables", [](const std::string& b, const std::string& bad) { return b + "vars " + bad + "\n"; },
                 [](const std::string& text) {
                   std::string first;
                   FromFile(text, [&](std::FILE* f) {
                     GvContext ctx;
                     std::vector<std::string> list;
                     ctx.Reset(&db, &list, [&](const std::string& line) { if (first.empty()) first = line; });
                     ParseGvFile(ctx, f);
                   });
                   return first;
                 },
                 ", line ", true, false});
  all.push_back({"layer-1 validations", [](const std::string& b, const std::string& bad) { return b + bad + "\n"; },
                 [](const std::string& text) {
                   std::string first;
                   l1::ValidationPosition position;
                   int validations = 0;
                   l1::ParseValidations(text, "v.l1v", position, db,
                                        [&](const std::string& line) { if (first.empty()) first = line; }, validations);
                   return first;
                 },
                 ", line ", true, false});
  all.push_back({"NVRAM data", [](const std::string& b, const std::string& bad) {
                   return b + "BEGIN_NVRAM_DATA " + bad + "\n";
                 },
                 [](const std::string& text) {
                   std::vector<std::string> lines;
                   FromFile(text, [&](std::FILE* f) {
                     NvramParser parser;
                     parser.Prepare(db, f, [&](const std::string& line) { lines.push_back(line); });
                     parser.Parse();
                   });
                   return lines.size() < 2 ? std::string() : lines[1];  // the line with the source position
                 },
                 ": line ", false, true});
  return all;
}

struct Shown {
  std::string name;
  std::string line;
};

Shown ShownPosition(const LanguageUnderTest& language, const std::string& error) {
  const size_t at = error.find(language.line_word);
  if (at == std::string::npos) return {"<no position in: " + error + ">", ""};
  Shown shown{error.substr(0, at), ""};
  if (language.quotes_name && shown.name.size() >= 2) shown.name = shown.name.substr(1, shown.name.size() - 2);
  const size_t digits = at + std::string(language.line_word).size();
  shown.line = error.substr(digits, error.find(':', digits) - digits);
  return shown;
}

struct MarkerCase {
  const char* label;
  std::string marker;  // the line, after a line of its own that names "base.h"
  std::string name;    // the source name the error line shows after it
  int line;            // the line it shows for the line after the marker; -1: not checked
};

TEST(LanguageRules, EveryLanguageReadsLineMarkersAlike) {
  const std::string long_name(300, 'n');
  const std::vector<MarkerCase> cases = {
      {"gcc's form", "# 7 \"a.h\" 1 3", "\"a.h\"", 7},
      {"gcc's form with more blanks", "#  9 \t \"c.h\"", "\"c.h\"", 9},
      {"gcc's form, a quotation mark inside the name", "# 3 \"d\\\"q.h\" 1", "\"d\\\"q.h\"", 3},
      {"gcc's form, a carriage return", "# 5 \"e.h\"\r", "\"e.h\"", 5},
      {"gcc's form, short", "# 4 \"a\"", "\"a\"", 4},
      {"#line", "#line 40 \"src/b.h\"", "\"src/b.h\"", 40},
      {"#line keeps the rest of the line", "#line 40 \"b.h\" 2", "\"b.h\" 2", 40},
      {"a number beyond int saturates", "# 99999999999 \"f.h\"", "\"f.h\"", 2147483647},
      {"a long name is cut", "# 2 \"" + long_name + "\"", "\"" + long_name.substr(0, kMaxMarkerName - 1), 2},
      {"#line shorter than 13 characters is no marker", "#line 9 \"a\"", "\"base.h\"", -1},
      {"no quotation mark, no marker", "#pragma once", "\"base.h\"", -1},
  };
  for (const LanguageUnderTest& language : Languages()) {
    for (const MarkerCase& c : cases) {
      SCOPED_TRACE(std::string(language.name) + ": " + c.label);
      const std::string text = language.text("\n# 1 \"base.h\"\n" + c.marker + "\n", "?");
      const Shown shown = ShownPosition(language, language.first_error(text));
      EXPECT_EQ(shown.name, c.name);
      if (language.shows_marker_line && c.line >= 0) {
        EXPECT_EQ(shown.line, std::to_string(c.line));
      }
    }
  }
}

TEST(LanguageRules, ATabMovesTheColumnToTheNextMultipleOfFour) {
  for (int column : {0, 1, 3, 4, 7}) EXPECT_EQ(NextTabStop(column), (column / 4 + 1) * 4);
  // In every language that shows columns, a tab stands for the blanks up to the next multiple of 4.
  const std::vector<std::pair<std::string, std::string>> same = {
      {"\t", "    "}, {" \t", "    "}, {"   \t", "    "}, {"\t\t", "        "}, {"\t \t", "        "}};
  for (const LanguageUnderTest& language : Languages()) {
    if (std::string(language.name) == "NVRAM data" || std::string(language.name) == "protocol-stack traces") {
      continue;  // their error lines show no column
    }
    for (const auto& [tabs, blanks] : same) {
      SCOPED_TRACE(std::string(language.name) + ": \"" + tabs + "\"");
      const std::string with_tab = language.first_error(language.text("\n" + tabs, "?"));
      EXPECT_NE(with_tab.find("column"), std::string::npos) << with_tab;
      EXPECT_EQ(with_tab, language.first_error(language.text("\n" + blanks, "?")));
    }
  }
}

TEST(LanguageRules, AnExhaustedParseStackIsAYaccStackOverflow) {
  EXPECT_STREQ(ParserMessage("memory exhausted"), "yacc stack overflow");
  EXPECT_STREQ(ParserMessage("syntax error"), "syntax error");
}

}  // namespace
}  // namespace brix
