// Proof that the generated trace code and the stored records agree to the bit: the -l1 job runs on
// 86 modules, gcc compiles everything it wrote against a firmware prelude whose TRC_ macros record
// the bytes they are given, every message is sent with known values, and the recorded bytes are
// decoded using nothing but the records read back from the written database.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database_file.h"
#include "jobs.h"
#include "l1_codegen.h"

namespace brix {
namespace {

// The firmware's side: the TRC_ macros append to one flat record per trace and check that the slot
// suffix, the BUFFER_FULL points, the padding and the word count are those of the byte layout.
constexpr const char* kPreludeHeader = R"(#ifndef L1TRC_PRELUDE_H
#define L1TRC_PRELUDE_H
#include <string.h>
typedef int kal_int32;
typedef unsigned char kal_uint8;
typedef void (*TRC_SET_FILTER_FUNC)(unsigned char *setting);
#define TRC_TASK_BUFFER 0
#define TRC_ISR_BUFFER 1
#define TRC_LOCAL 0
void trc_start(int buffer, int length);
void trc_put(int buffer, int slot, int size, unsigned long value);
void trc_full(int buffer);
void trc_end(int buffer, int words);
#define TRC_START_FILL_TASK(n) trc_start(TRC_TASK_BUFFER, n)
#define TRC_START_FILL_ISR(n) trc_start(TRC_ISR_BUFFER, n)
#define TRC_MAKE_CHAR_0c(b, l, v) trc_put(b, 0, 1, (unsigned long)(v))
#define TRC_MAKE_CHAR_1c(b, l, v) trc_put(b, 1, 1, (unsigned long)(v))
#define TRC_MAKE_CHAR_2c(b, l, v) trc_put(b, 2, 1, (unsigned long)(v))
#define TRC_MAKE_CHAR_3c(b, l, v) trc_put(b, 3, 1, (unsigned long)(v))
#define TRC_MAKE_SHORT_0c(b, l, v) trc_put(b, 0, 2, (unsigned long)(v))
#define TRC_MAKE_SHORT_1c(b, l, v) trc_put(b, 1, 2, (unsigned long)(v))
#define TRC_MAKE_SHORT_2c(b, l, v) trc_put(b, 2, 2, (unsigned long)(v))
#define TRC_MAKE_SHORT_3c(b, l, v) trc_put(b, 3, 2, (unsigned long)(v))
#define TRC_MAKE_FN_0c(b, l, v) trc_put(b, 0, 3, (unsigned long)(v))
#define TRC_MAKE_FN_1c(b, l, v) trc_put(b, 1, 3, (unsigned long)(v))
#define TRC_MAKE_FN_2c(b, l, v) trc_put(b, 2, 3, (unsigned long)(v))
#define TRC_MAKE_FN_3c(b, l, v) trc_put(b, 3, 3, (unsigned long)(v))
#define TRC_MAKE_LONG_0c(b, l, v) trc_put(b, 0, 4, (unsigned long)(v))
#define TRC_MAKE_LONG_1c(b, l, v) trc_put(b, 1, 4, (unsigned long)(v))
#define TRC_MAKE_LONG_2c(b, l, v) trc_put(b, 2, 4, (unsigned long)(v))
#define TRC_MAKE_LONG_3c(b, l, v) trc_put(b, 3, 4, (unsigned long)(v))
#define TRC_TASK_BUFFER_FULL(l) trc_full(TRC_TASK_BUFFER)
#define TRC_ISR_BUFFER_FULL(l) trc_full(TRC_ISR_BUFFER)
#define TRC_PAD_CHAR(v) trc_put(-1, -1, 1, v)
#define TRC_PAD_SHORT(v) trc_put(-1, -1, 2, v)
#define TRC_PAD_FN(v) trc_put(-1, -1, 3, v)
#define TRC_END_FILL_TASK_1w trc_end(TRC_TASK_BUFFER, 1)
#define TRC_END_FILL_TASK_2w trc_end(TRC_TASK_BUFFER, 2)
#define TRC_END_FILL_TASK_3w trc_end(TRC_TASK_BUFFER, 3)
#define TRC_END_FILL_TASK_4w trc_end(TRC_TASK_BUFFER, 4)
#define TRC_END_FILL_TASK_5w trc_end(TRC_TASK_BUFFER, 5)
#define TRC_END_FILL_TASK_6w trc_end(TRC_TASK_BUFFER, 6)
#define TRC_END_FILL_TASK_7w trc_end(TRC_TASK_BUFFER, 7)
#define TRC_END_FILL_TASK_8w trc_end(TRC_TASK_BUFFER, 8)
#define TRC_END_FILL_ISR_1w trc_end(TRC_ISR_BUFFER, 1)
#define TRC_END_FILL_ISR_2w trc_end(TRC_ISR_BUFFER, 2)
#define TRC_END_FILL_ISR_3w trc_end(TRC_ISR_BUFFER, 3)
#define TRC_END_FILL_ISR_4w trc_end(TRC_ISR_BUFFER, 4)
#define TRC_END_FILL_ISR_5w trc_end(TRC_ISR_BUFFER, 5)
#define TRC_END_FILL_ISR_6w trc_end(TRC_ISR_BUFFER, 6)
#define TRC_END_FILL_ISR_7w trc_end(TRC_ISR_BUFFER, 7)
#define TRC_END_FILL_ISR_8w trc_end(TRC_ISR_BUFFER, 8)
#endif
)";

// Records go to the file named by argv[1]: per trace the buffer (0 task, 1 ISR), the u16 length given
// to START_FILL, the u16 number of bytes put (without the 4-byte opening word), then the bytes (pads
// left out), then the buffer each byte was put into. A layout fault prints a line and makes the program exit with 1.
constexpr const char* kPreludeSource = R"(#include <stdio.h>
#include <stdlib.h>
#include "L1Trc.h"
static FILE *out;
static int flavour, length, pos, block, filled;
static unsigned char bytes[4096], owners[4096];
static void fail(const char *what) { fprintf(stderr, "layout fault: %s at byte %d\n", what, pos); exit(1); }
void trc_open(const char *path) { out = fopen(path, "wb"); if (!out) exit(2); }
void trc_close(void) { fclose(out); }
void trc_start(int buffer, int n) { flavour = buffer; length = n; pos = 4; block = 0; filled = 0; }
void trc_put(int buffer, int slot, int size, unsigned long value) {
  int i;
  if (slot >= 0 && slot != pos % 4) fail("slot suffix");
  if (slot < 0 && (pos + size) % 4 != 0) fail("padding");
  for (i = 0; i < size; ++i) {
    if (slot >= 0) {
      owners[filled] = (unsigned char)buffer;
      bytes[filled++] = (unsigned char)(value >> (8 * i));
    }
    else if ((unsigned char)(value >> (8 * i)) != 0xFA) fail("pad byte");
  }
  pos += size;
}
void trc_full(int buffer) {
  if (buffer != flavour) fail("buffer of BUFFER_FULL");
  if (pos - block < 28 || pos - block >= 32) fail("BUFFER_FULL point");
  block += 28;
}
void trc_end(int buffer, int words) {
  if (buffer != flavour) fail("buffer of END_FILL");
  if (pos % 4 != 0) fail("end not on a word");
  if (pos - block >= 28 + 4) fail("BUFFER_FULL missing");
  if (words * 4 != pos - block) fail("word count");
  if (filled != length) fail("START_FILL length");
  fputc(flavour, out);
  fputc(length & 0xFF, out); fputc(length >> 8, out);
  fputc(filled & 0xFF, out); fputc(filled >> 8, out);
  fwrite(bytes, 1, (size_t)filled, out);
  fwrite(owners, 1, (size_t)filled, out);
}
)";

struct Format {
  const char* text;
  const char* display;
  std::vector<uint32_t> types;  // type codes: c 0, b 1, d 2, f 3, l 4, s 5
};

const std::vector<Format> kFormats = {
    {"no arguments", "no arguments", {}},
    {"c=%c b=%b d=%d f=%f l=%l s=%s", "c=% b=% d=% f=% l=% s=%", {0, 1, 2, 3, 4, 5}},
    {"%ul %xl %ud %xd %ub %xb", "% % % % % %", {4, 4, 2, 2, 1, 1}},
    {"%l %l %l %l %l %l %l %l", "% % % % % % % %", {4, 4, 4, 4, 4, 4, 4, 4}},
    {"%d %f %c %l %b %f %d %s %l %f %c\\t.", "% % % % % % % % % % %\t.", {2, 3, 0, 4, 1, 3, 2, 5, 4, 3, 0}},
    {"%-5xl \\\"end\\\"", "% \"end\"", {4}},
    {"%f%f%f%f%f%f%f%f%f%f%b", "%%%%%%%%%%%", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1}},
};

uint32_t SizeOfType(uint32_t type) {
  static const uint32_t sizes[] = {1, 1, 2, 3, 4, 1};
  return type < 6 ? sizes[type] : 0;
}

// Messages of the module at a position, the last one of a class that is off; positions 6, 7, 21 and
// 22 at their limits, 23 beyond the 6 bits of message index.
size_t MessageCount(size_t position) {
  switch (position) {
    case 6: return 32;
    case 7: return 64;
    case 21: return 64;
    case 22: return 256;
    case 23: return 70;
    default: return 2;
  }
}

// A known value for argument k of message m of module p, of the given size.
uint32_t Value(size_t p, size_t m, size_t k, uint32_t size) {
  uint32_t v = static_cast<uint32_t>(0x9E3779B9u * (p * 1000 + m * 16 + k + 1));
  return size == 4 ? v : v & ((1u << (8 * size)) - 1);
}

std::string RunCommand(const std::string& command) {
  std::string log;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot run " + command;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) log.append(buffer, n);
  const int status = pclose(pipe);
  return status == 0 ? std::string() : "failed (" + std::to_string(status) + "): " + command + "\n" + log;
}

TEST(L1RoundTrip, EveryMessageDecodesFromTheStoredRecords) {
  char dir_template[] = "/tmp/brix_l1_roundtrip_XXXXXX";
  const char* made = mkdtemp(dir_template);
  ASSERT_NE(made, nullptr);
  const std::string dir = made;
  ASSERT_TRUE(WriteDatabaseFile(dir + "/in.db", Database()));

  constexpr size_t kModules = 86;
  std::vector<std::string> module_paths;
  std::string driver = "#include \"all_l1.h\"\nvoid trc_open(const char *path);\nvoid trc_close(void);\n"
                       "int main(int argc, char **argv)\n{\n\t(void)argc;\n\ttrc_open(argv[1]);\n";
  struct Expected {
    std::string name;
    size_t position, message;
    const Format* format;
  };
  std::vector<Expected> expected;
  for (size_t p = 0; p < kModules; ++p) {
    const std::string mod = "M" + std::to_string(p);
    std::string text = "[DEFAULT]\n" + mod + (p % 3 == 1 ? " BUFFER ON" : " ON") + (p % 5 == 0 ? " TCMON" : "") +
                       "\n[CLASS]\nK OFF\nK_ON ON\n[STRING]\nS" + mod + " { \"zero\", \"one\" }\n[MESSAGE]\n";
    for (size_t m = 0; m + 1 < MessageCount(p); ++m) {
      const Format& f = kFormats[(p + m) % kFormats.size()];
      const std::string name = mod + "_E" + std::to_string(m);
      text += "INFO " + name + " K_ON \"" + f.text + "\"\n";
      std::string call = "\t" + name + "(";
      for (size_t k = 0; k < f.types.size(); ++k) {
        char literal[32];
        std::snprintf(literal, sizeof literal, "0x%XUL", Value(p, m, k, SizeOfType(f.types[k])));
        call += (k ? ", " : "") + std::string(literal);
      }
      driver += call + ");\n";
      expected.push_back({name, p, m, &f});
    }
    // A message of a class that is off: its macro must not trace.
    text += "WARN " + mod + "_QUIET K \"%l\"\n";
    driver += "\t" + mod + "_QUIET(1);\n";
    const std::string path = dir + "/defs/" + (p % 2 ? "mod" : "MOD") + std::to_string(p) + ".l1tr";
    std::filesystem::create_directories(dir + "/defs");
    std::ofstream(path) << text;
    module_paths.push_back(path);
  }
  driver += "\ttrc_close();\n\treturn 0;\n}\n";
  std::filesystem::create_directories(dir + "/inc");
  std::ofstream(dir + "/inc/L1Trc.h") << kPreludeHeader;
  std::ofstream(dir + "/prelude.c") << kPreludeSource;
  std::ofstream(dir + "/driver.c") << driver;

  std::vector<std::string> args = {"brix", "-l1", dir + "/out.db", dir + "/in.db", "__L1_TRACE__",
                                   dir + "/inc/filter.c", dir + "/inc/all_l1.h"};
  args.insert(args.end(), module_paths.begin(), module_paths.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  const int result = L1TraceJob(static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, 0);

  // Everything the job wrote, compiled with warnings as errors.
  std::string sources = dir + "/inc/filter.c " + dir + "/driver.c " + dir + "/prelude.c";
  for (const std::string& path : module_paths) sources += " " + path.substr(0, path.size() - 5) + ".c";
  const std::string exe = dir + "/trace";
  const std::string compiled = RunCommand(std::string(BRIX_TEST_CC) + " -std=c99 -Wall -Wextra -Werror -D__L1_TRACE__ -I" +
                                   dir + "/inc -o " + exe + " " + sources);
  ASSERT_EQ(compiled, "");
  ASSERT_EQ(RunCommand(exe + " " + dir + "/records"), "");

  Database db;
  ASSERT_TRUE(ReadDatabaseFile(dir + "/out.db", db));
  ASSERT_EQ(db.l1_modules.size(), kModules);
  std::ifstream in(dir + "/records", std::ios::binary);
  std::vector<uint8_t> records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = 0;
  size_t decoded = 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_LE(at + 5, records.size());
    const uint8_t flavour = records[at];
    const size_t filled = records[at + 3] | (records[at + 4] << 8);
    ASSERT_LE(at + 5 + 2 * filled, records.size());
    const uint8_t* bytes = &records[at + 5];
    const uint8_t* owners = bytes + filled;
    at += 5 + 2 * filled;

    uint32_t position = 0, message = 0;
    int count = 0;
    ASSERT_TRUE(l1::ReadMessageHeader(bytes, filled, position, message, count));
    ASSERT_EQ(position, e.position);
    ASSERT_EQ(message, e.message);
    const L1Module& module = db.l1_modules[position];
    ASSERT_LT(message, module.messages.size());
    const L1Message& stored = module.messages[message];
    EXPECT_EQ(module.name, "M" + std::to_string(e.position));
    EXPECT_EQ(flavour, module.task_buffer == 1 ? 0 : 1);
    EXPECT_EQ(stored.name, e.name);
    EXPECT_EQ(stored.display_text, e.format->display);
    ASSERT_EQ(stored.args.size(), e.format->types.size());
    // The header bytes always go through the task buffer, the arguments through the module's own.
    for (size_t i = 0; i < filled; ++i) EXPECT_EQ(owners[i], i < static_cast<size_t>(count) ? 0 : flavour) << "byte " << i;
    size_t offset = static_cast<size_t>(count);
    for (size_t k = 0; k < stored.args.size(); ++k) {
      const uint32_t size = SizeOfType(stored.args[k].type);
      ASSERT_LE(offset + size, filled);
      uint32_t value = 0;
      for (uint32_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
      offset += size;
      EXPECT_EQ(value, Value(e.position, e.message, k, SizeOfType(e.format->types[k]))) << "argument " << k + 1;
    }
    EXPECT_EQ(offset, filled);
    EXPECT_EQ(offset, count + stored.argument_bytes);
    ++decoded;
  }
  EXPECT_EQ(at, records.size()) << "traces beyond the expected ones (a class that is off traced)";
  EXPECT_EQ(decoded, expected.size());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brix
