// Tests of the layer-1 trace definition language and its format texts.
#include "l1_definition.h"

#include <gtest/gtest.h>

#include "l1_format.h"

namespace brix::l1 {
namespace {

// Holds one parse's results: every error line in order, and the count ParseL1Definition returned.
struct Parsed {
  L1Module module;
  L1ModuleOptions options;
  std::vector<std::string> errors;
  int count = 0;
};

// Parses as file "m.l1". A carried position lets one call continue another's column; otherwise
// each call starts from a fresh position.
Parsed Parse(const std::string& text, TextPosition* carried = nullptr) {
  Parsed p;
  TextPosition fresh;
  TextPosition& position = carried ? *carried : fresh;
  p.count = ParseL1Definition(text, "m.l1", position, p.module, p.options,
                              [&p](const std::string& line) { p.errors.push_back(line); });
  return p;
}

// Keywords appear in mixed case, both comment styles are used, a read-level name repeats, and a
// string holds an escaped quote.
constexpr const char* kSample = R"(// the physical layer
[Default]
PHY On BUFFER TCMON
[read_level]
LVL_A LVL_B LVL_A
[CLASS]
C0 ON
C1 off /* not now */
C2 ON
[STRING]
Modes { "idle", "rx\"x" }
Empty_Names {"a"}
[MESSAGE]
info M0 C0 "x=%-4xd\tname=%s"
Warn M1 C2 "plain text"
ERROR M2 C1 "%ul %xb %5s %c %f"
time M3 C0 "\"q\" a\\b"
)";

TEST(L1Definition, ReadsEverySection) {
  Parsed p = Parse(kSample);
  ASSERT_EQ(p.count, 0) << (p.errors.empty() ? "" : p.errors[0]);
  const L1Module& m = p.module;
  EXPECT_EQ(m.name, "PHY");
  // BUFFER on the module line gives task_buffer 0; without it the value is 1, as the line forms
  // below show.
  EXPECT_EQ(m.task_buffer, 0u);
  // Byte 0 is the module's On. C0 and C2 are on, which are bits 0 and 2 of byte 1, so the byte is
  // 0x05.
  EXPECT_EQ(m.filter, (std::array<uint8_t, 5>{1, 0x05, 0, 0, 0}));
  EXPECT_EQ(m.classes, (std::vector<std::string>{"C0", "C1", "C2"}));
  // String definitions keep their backslashes; only format texts resolve escapes.
  EXPECT_EQ(m.strings, (std::vector<std::string>{"idle", "rx\\\"x", "a"}));
  EXPECT_EQ(m.string_categories, (std::vector<L1StringCategory>{{"Modes", 2}, {"Empty_Names", 1}}));
  EXPECT_EQ(p.options.internal_memory, 1);
  EXPECT_EQ(p.options.read_level_names, (std::vector<std::string>{"LVL_A", "LVL_B", "LVL_A"}));
  EXPECT_EQ(p.options.read_level_module, "PHY");
  ASSERT_EQ(m.messages.size(), 4u);
  EXPECT_EQ(m.messages[0].display_text, "x=%\tname=%");
  // "%-4xd" gives left-justify 1, width 4, display mode 2 for x and type 2 for d. The 3 bytes are
  // 2 for the short and 1 for the string.
  EXPECT_EQ(m.messages[0].args, (std::vector<L1ArgSpec>{{1, 4, 2, 2}, {0, 0, 0, 5}}));
  EXPECT_EQ(m.messages[0].argument_bytes, 3);
  // Levels follow the keyword regardless of case: info 0, Warn 1, ERROR 2, time 3.
  EXPECT_EQ(m.messages[0].level, 0u);
  EXPECT_EQ(m.messages[1].class_index, 2);
  EXPECT_EQ(m.messages[1].level, 1u);
  // The sizes are %ul long 4, %xb byte 1, %5s string 1 whatever its width, %c char 1 and %f frame
  // 3.
  EXPECT_EQ(m.messages[2].argument_bytes, 4 + 1 + 1 + 1 + 3);
  EXPECT_EQ(m.messages[2].level, 2u);
  // A backslash before a quote keeps the quote, while a doubled backslash drops both backslashes,
  // since each one only switches the scanner's mode.
  EXPECT_EQ(m.messages[3].display_text, "\"q\" ab");
  EXPECT_EQ(m.messages[3].level, 3u);
}

TEST(L1Definition, ModuleLineForms) {
  struct Case {
    const char* line;
    uint32_t task_buffer;
    uint8_t on;
    uint8_t tcm;
  };
  // Keywords may come in any order and case after the name: BUFFER clears task_buffer and TCMON
  // sets internal_memory.
  for (const Case& c : {Case{"M ON", 1, 1, 0}, Case{"M off BUFFER", 0, 0, 0}, Case{"M buffer ON tcmoff", 0, 1, 0},
                        Case{"M OFF TcmOn", 1, 0, 1}}) {
    Parsed p = Parse(std::string("[DEFAULT] ") + c.line + " [CLASS] K ON [STRING] [MESSAGE] INFO A K \"a\"");
    ASSERT_EQ(p.count, 0) << c.line << ": " << (p.errors.empty() ? "" : p.errors[0]);
    EXPECT_EQ(p.module.task_buffer, c.task_buffer) << c.line;
    EXPECT_EQ(p.module.filter[0], c.on) << c.line;
    EXPECT_EQ(p.options.internal_memory, c.tcm) << c.line;
  }
}

// Every message an input can cause, with the position just after the text read.
TEST(L1Definition, ErrorsCarryTheirPositions) {
  struct Case {
    std::string text;
    std::vector<std::string> errors;
  };
  const std::string head = "[DEFAULT] M ON\n[CLASS]\nK ON\n";
  const std::vector<Case> cases = {
      {"[DEFAULT] M ON\n[CLASS] K ON\n[MESSAGE] INFO A K \"a\"",
       {"\"m.l1\", line 3: brix error: column 9: syntax error"}},
      {"[DEFAULT] M ON\n[CLASS]\n[STRING]", {"\"m.l1\", line 3: brix error: column 8: syntax error"}},
      {head + "[STRING]\n[MESSAGE]\n", {"\"m.l1\", line 6: brix error: column 0: syntax error"}},
      {head + "[STRING]\r\n[MESSAGE] INFO A K \"a\"", {"\"m.l1\", line 4: brix error: column 9: syntax error"}},
      {head + "1K ON", {"\"m.l1\", line 4: brix error: column 1: syntax error"}},
      {head + "K OFF\n[STRING]\n[MESSAGE] INFO A K \"a\"",
       {"\"m.l1\", line 4: brix error: column 5: Class redefined."}},
      {head + "[STRING]\n[MESSAGE]\nINFO A K \"a\"\nINFO A K \"b\"\nINFO B X \"%d\"\nINFO C K \"%%\"\tINFO D K \"% d\"",
       {"\"m.l1\", line 7: brix error: column 12: Message redefined.",
        "\"m.l1\", line 8: brix error: column 13: Invalid class id",
        "\"m.l1\", line 9: brix error: column 13: Format string error.",
        "\"m.l1\", line 9: brix error: column 30: Format string error."}},
  };
  // Both the collected lines and the returned count must match, so no error may be dropped or
  // added.
  for (const Case& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.errors, c.errors) << c.text;
    EXPECT_EQ(p.count, static_cast<int>(c.errors.size()));
  }
}

TEST(L1Definition, ClassAndStringLimits) {
  std::string classes;
  // Every third class is on (K0, K3, up to K30), and K32 is the 33rd class and is off.
  for (int i = 0; i < 33; ++i) classes += "K" + std::to_string(i) + (i % 3 ? " OFF\n" : " ON\n");
  Parsed p = Parse("[DEFAULT] M ON [CLASS]\n" + classes + "[STRING] [MESSAGE] INFO A K31 \"a\"");
  // The error is reported once, at the 33rd class line, column 7, after "K32 OFF".
  EXPECT_EQ(p.errors, (std::vector<std::string>{"\"m.l1\", line 34: brix error: column 7: Too many classes in this module."}));
  EXPECT_EQ(p.module.classes.size(), 33u);
  // Bits 0, 3 and 6 of byte 1 give 0x49. Classes 9, 12 and 15 set bits 1, 4 and 7 of byte 2,
  // giving 0x92. Classes 18 and 21 give 0x24, and 24, 27 and 30 give 0x49 again.
  EXPECT_EQ(p.module.filter, (std::array<uint8_t, 5>{1, 0x49, 0x92, 0x24, 0x49}));

  std::string strings;
  // Builds 257 strings; substr(4) drops the first one and its comma, leaving exactly 256.
  for (int i = 0; i < 257; ++i) strings += std::string(i ? "," : "") + "\"s\"";
  Parsed at_limit = Parse("[DEFAULT] M ON [CLASS] K ON [STRING] A {" + strings.substr(4) +
                          "} [MESSAGE] INFO A K \"a\"");
  EXPECT_EQ(at_limit.count, 0);
  EXPECT_EQ(at_limit.module.strings.size(), 256u);
  // A's one string plus B's 257 makes 258, two past the limit, so there are two errors. Every
  // string is still counted in B's category.
  Parsed over = Parse("[DEFAULT] M ON [CLASS] K ON [STRING] A {\"s\"} B {" + strings.substr(4) +
                      ",\"t\"} [MESSAGE] INFO A K \"a\"");
  EXPECT_EQ(over.count, 2);
  EXPECT_EQ(over.module.string_categories, (std::vector<L1StringCategory>{{"A", 1}, {"B", 257}}));
}

TEST(L1Definition, ColumnRunsOnFromFileToFile) {
  TextPosition position;
  const std::string good = "[DEFAULT] M ON [CLASS] K ON [STRING] [MESSAGE] INFO A K \"a\"";
  Parse(good, &position);
  // 61 after the first file; "[DEFAULT]" to 70, the tab to 72, "?" to 73.
  EXPECT_EQ(position.column, 1 + static_cast<int>(good.size()));
  // The line goes back to 1 for the second file, but the column does not.
  Parsed p = Parse("[DEFAULT]\t?", &position);
  EXPECT_EQ(p.errors, (std::vector<std::string>{"\"m.l1\", line 1: brix error: column 73: syntax error"}));
}

TEST(L1Format, Conversions) {
  struct Case {
    const char* text;
    std::vector<L1ArgSpec> args;
    const char* display;
    uint16_t bytes;
  };
  // In "%-300XF" the width 300 is taken modulo 256, giving 44. A raw newline is dropped from the
  // display, while the two-character escapes for newline and tab become the real characters.
  const std::vector<Case> cases = {
      {"%d", {{0, 0, 0, 2}}, "%", 2},
      {"%ul", {{0, 0, 1, 4}}, "%", 4},
      {"%xb", {{0, 0, 2, 1}}, "%", 1},
      {"%5s", {{0, 5, 0, 5}}, "%", 1},
      {"%-c", {{1, 0, 0, 0}}, "%", 1},
      {"%-300XF", {{1, 44, 2, 3}}, "%", 3},
      {"a %UD b", {{0, 0, 1, 2}}, "a % b", 2},
      {"no conversion", {}, "no conversion", 0},
      {"q\\\"x\\\" \\\\y\\n\\t", {}, "q\"x\" y\n\t", 0},
      {"line\nfeed", {}, "linefeed", 0},
  };
  for (const Case& c : cases) {
    L1Message m;
    ASSERT_TRUE(ParseFormat(c.text, m)) << c.text;
    EXPECT_EQ(m.args, c.args) << c.text;
    EXPECT_EQ(m.display_text, c.display) << c.text;
    EXPECT_EQ(m.argument_bytes, c.bytes) << c.text;
  }
  // Each bad text breaks the conversion order in one way: it has no type letter ("%%", "%", "%u"),
  // a space or a 0 where the width would start, two display letters, "-" after the width, or an
  // unknown letter.
  for (const char* bad : {"%%", "% d", "%ux", "%0d", "%", "%-", "%5", "%u", "%d%", "%\\nd", "%4-d", "%q"}) {
    L1Message m;
    EXPECT_FALSE(ParseFormat(bad, m)) << bad;
  }
}

}  // namespace
}  // namespace brix::l1
