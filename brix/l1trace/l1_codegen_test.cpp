// Tests of the layer-1 code generation pieces: header bytes, message limits, paths and send functions.
#include "l1_codegen.h"

#include <gtest/gtest.h>

namespace brix::l1 {
namespace {

// Each case is position, message and the expected bytes: positions up to 6 give one byte, 7 to 21
// give two, 22 and above give three. For (6, 31) the single byte 0xDF equals 6 * 32 + 31, and
// position 3 with message 0 in the send test below starts with 0x60 = 3 * 32.
TEST(L1Codegen, HeaderBytesByPosition) {
  struct Case {
    uint32_t position, message;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {0, 0, {0x00}},        {6, 31, {0xDF}},             {7, 0, {0xE0, 0x00}},       {9, 5, {0xF0, 0x05}},
      {10, 63, {0xF8, 0x3F}}, {21, 1, {0xF0, 0xC1}},      {22, 0, {0xF8, 0xC0, 0x00}}, {23, 70, {0xF8, 0xC6, 0x05}},
      {85, 255, {0xF8, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    const HeaderBytes h = MessageHeader(c.position, c.message);
    EXPECT_EQ(std::vector<uint8_t>(h.bytes, h.bytes + h.count), c.bytes) << c.position << "/" << c.message;
  }
}

// Limits step at two boundaries: 32 through position 7, 64 from 8 through 22, and 256 from 23 on.
// The texts are compared verbatim, including their leading colon.
TEST(L1Codegen, MessageLimitsByPosition) {
  EXPECT_EQ(MessageLimit(7), 32u);
  EXPECT_EQ(MessageLimit(8), 64u);
  EXPECT_EQ(MessageLimit(22), 64u);
  EXPECT_EQ(MessageLimit(23), 256u);
  EXPECT_EQ(MessageLimit(86), 256u);
  EXPECT_STREQ(MessageLimitText(7), ": Only 32 messages are allowed before the 8th modules.");
  EXPECT_STREQ(MessageLimitText(8), ": Only 64 messages are allowed after the 7th modules.");
  EXPECT_STREQ(MessageLimitText(23), ": Only 256 messages are allowed after the 23th modules.");
}

// Either slash or backslash counts as a separator, and the last one wins. ChangeExtension replaces
// only a dot inside the file name and only the last such dot, so "d.x/phy" gains ".h" instead of
// losing ".x/phy".
TEST(L1Codegen, PathRules) {
  EXPECT_EQ(DirectoryOf("a\\b/c.h"), "a\\b/");
  EXPECT_EQ(DirectoryOf("a/b\\c.h"), "a/b\\");
  EXPECT_EQ(DirectoryOf("c.h"), "");
  EXPECT_EQ(FileNameOf("a/b\\c.h"), "c.h");
  EXPECT_EQ(FileNameOf("c.h"), "c.h");
  EXPECT_EQ(ChangeExtension("d.x\\phy.l1tr", "c"), "d.x\\phy.c");
  EXPECT_EQ(ChangeExtension("d.x/phy", "h"), "d.x/phy.h");
  EXPECT_EQ(ChangeExtension("phy.a.b", "h"), "phy.a.h");
  EXPECT_EQ(StemOf("inc\\all.trc.h"), "all.trc");
  EXPECT_EQ(StemOf("inc/all_header"), "all_header");
}

// Builds a module with filter {1, 0xFF, 0, 0x10, 0}, one class and a single message "MSG" that has
// one argument per type code in `types`, every other argument field zero.
L1Module Module(uint32_t task_buffer, std::vector<uint32_t> types) {
  L1Module m;
  m.name = "MOD";
  m.task_buffer = task_buffer;
  m.filter = {1, 0xFF, 0, 0x10, 0};
  m.classes = {"K"};
  L1Message message;
  message.name = "MSG";
  for (uint32_t t : types) message.args.push_back({0, 0, 0, t});
  m.messages.push_back(message);
  return m;
}

std::string SendBody(const std::string& source) {
  const size_t start = source.find("/* MSG */");
  return source.substr(start, source.find("}\n", start) + 2 - start);
}

TEST(L1Codegen, SendFunctionCountsBytesAcrossBlocks) {
  const GenerationSettings settings{"CFG", "all.h"};
  // Eight longs after one header byte: the sixth ends at byte 29 of the block.
  const std::string longs = SendBody(ModuleSourceText(Module(1, std::vector<uint32_t>(8, 4)), {}, 3, settings));
  // Length 33 is the header byte plus 8 * 4. Starting after the 4-byte opening word the bytes
  // reach 37, three pad bytes reach 40, and 40 - 28 left after BUFFER_FULL gives the 3 words of
  // END_FILL. The _1c suffix is the byte offset in the word: each long begins at 5 + 4k.
  EXPECT_EQ(longs,
            "/* MSG */\nvoid L1TRC_Send_MSG(long v1, long v2, long v3, long v4, long v5, long v6, long v7, long v8)\n{\n"
            "\tTRC_START_FILL_TASK(33);\n\tTRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, 0x60);\n"
            "\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v1);\n\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v2);\n"
            "\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v3);\n\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v4);\n"
            "\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v5);\n\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v6);\n"
            "\tTRC_TASK_BUFFER_FULL(TRC_LOCAL);\n\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v7);\n"
            "\tTRC_MAKE_LONG_1c(TRC_TASK_BUFFER, TRC_LOCAL, v8);\n\tTRC_PAD_FN(0xFAFAFA);\n\tTRC_END_FILL_TASK_3w;\n}\n");
  // The ISR flavour at a three-byte position: header bytes stay on the task buffer.
  const std::string isr = SendBody(ModuleSourceText(Module(0, {2, 3}), {}, 22, settings));
  // Length 8 is 3 header bytes + 2 + 3. The short starts at offset 7 (slot 3) and the frame at 9
  // (slot 1), and 12 bytes end on a word, so there is no pad and the count is 3 words. Type 3
  // becomes an unsigned long parameter written with MAKE_FN.
  EXPECT_EQ(isr,
            "/* MSG */\nvoid L1TRC_Send_MSG(short v1, unsigned long v2)\n{\n\tTRC_START_FILL_ISR(8);\n"
            "\tTRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, 0xF8);\n\tTRC_MAKE_CHAR_1c(TRC_TASK_BUFFER, TRC_LOCAL, 0xC0);\n"
            "\tTRC_MAKE_CHAR_2c(TRC_TASK_BUFFER, TRC_LOCAL, 0x0);\n\tTRC_MAKE_SHORT_3c(TRC_ISR_BUFFER, TRC_LOCAL, v1);\n"
            "\tTRC_MAKE_FN_1c(TRC_ISR_BUFFER, TRC_LOCAL, v2);\n\tTRC_END_FILL_ISR_3w;\n}\n");
  // No arguments at a two-byte position: pads two bytes.
  const std::string none = SendBody(ModuleSourceText(Module(1, {}), {}, 7, settings));
  // Two header bytes after the opening word end at offset 6, so a two-byte pad reaches 8, which is
  // two words.
  EXPECT_NE(none.find("(void)\n{\n\tTRC_START_FILL_TASK(2);\n"), std::string::npos) << none;
  EXPECT_NE(none.find("\tTRC_PAD_SHORT(0xFAFA);\n\tTRC_END_FILL_TASK_2w;\n"), std::string::npos) << none;
}

TEST(L1Codegen, FilterArrayAndInternalMemory) {
  const GenerationSettings settings{"CFG", "all.h"};
  L1ModuleOptions tcm;
  tcm.internal_memory = 1;
  const std::string with = ModuleSourceText(Module(1, {}), tcm, 0, settings);
  EXPECT_NE(with.find("#ifdef __ZEL_TARGET__\n#pragma arm section code = \"INTERNCODE\", rwdata = \"INTERNRW\" , rodata = "
                      "\"INTERNCONST\" , zidata = \"INTERNZI\"\n#endif /* __ZEL_TARGET__ */\n"
                      "unsigned char MOD_Trace_Filter[5] = \n\t\t{ 0x1, 0xFF, 0x0, 0x10, 0x0 };\n#ifdef __ZEL_TARGET__\n"
                      "#pragma arm section code, rwdata, rodata , zidata\n#endif /* __ZEL_TARGET__ */\n"),
            std::string::npos)
      << with;
  const std::string without = ModuleSourceText(Module(1, {}), {}, 0, settings);
  EXPECT_EQ(without.find("pragma"), std::string::npos);
}

}  // namespace
}  // namespace brix::l1
