// Proof against the compiler on the sample firmware: message payloads written by a gcc -m32 program
// decode to the values it printed, protocol-stack traces print what C's printf prints with the same
// format and values, and the bytes of the compiled layer-1 send functions decode to what was sent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "database_file.h"
#include "l1_format.h"
#include "ps_format.h"

namespace brix {
namespace {

namespace tc = typecode;
using Json = nlohmann::json;

// status is pclose's raw wait status, so 0 means the command succeeded; out holds stdout and
// stderr together.
struct Result {
  int status = 0;
  std::string out;
};

// Redirects stderr into the pipe so that failure messages reach out. Returns -1 with a message
// when popen fails.
Result Shell(const std::string& command) {
  Result r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "cannot run " + command};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  r.status = pclose(pipe);
  return r;
}

// A missing file reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the sample information file once for all tests.
class SampleFirmware : public ::testing::Test {
 protected:
  // Runs sample_chain.sh once with the brix executable, the source folder and a fresh temporary
  // folder. The tests below rely on what it leaves in dir_: sample.db, fw.db with _fw.db.check,
  // the ptr folder and the l1 folder.
  static void SetUpTestSuite() {
    char dir_template[] = "/tmp/brix_decode_proof_XXXXXX";
    // mkdtemp replaces the XXXXXX in the writable array itself.
    dir_ = mkdtemp(dir_template);
    const Result r = Shell("bash " BRIX_SOURCE_DIR "/brix/decode/sample_chain.sh " BRIX_EXE " " BRIX_SOURCE_DIR " " + dir_);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(ReadDatabaseFile(dir_ + "/sample.db", db_));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  // Compiles C sources (with the sample's headers) and runs the program in `dir_`; -m32 programs run under
  // user-mode emulation where the kernel cannot run them.
  static Result CompileAndRun(const std::string& sources, const std::string& flags, const std::string& args) {
    std::string includes;
    for (const char* d : {"include", "tasks/cc", "tasks/sms", "tasks/aud", "nvram", "custom"}) {
      includes += std::string(" -I" BRIX_SOURCE_DIR "/examples/firmware/") + d;
    }
    const std::string exe = dir_ + "/probe";
    const Result c = Shell("gcc -std=gnu11 -w " + flags + includes + " -o " + exe + " " + sources);
    if (c.status != 0) return c;
    // Tries the program natively first and discards that attempt's stderr; any nonzero exit,
    // including one from a program that did run, leads to a second run under qemu-i386.
    const std::string cmd = "cd " + dir_ + " && { " + exe + " " + args + " 2>/dev/null || qemu-i386 " + exe + " " + args + "; }";
    return Shell(cmd);
  }

  // Runs the brix-decode executable with the arguments as given; stderr comes back in out.
  static Result Decode(const std::string& args) { return Shell(std::string(BRIX_DECODE_EXE) + " " + args); }

  // Shared by every test of the suite and set only in SetUpTestSuite.
  static std::string dir_;
  static Database db_;
};
std::string SampleFirmware::dir_;
Database SampleFirmware::db_;

// One scalar of a carrier, as the C program sets and prints it.
struct Leaf {
  std::string path;  // as the decoder's JSON names it: members by ".", elements by "[i]"
  std::string expr;  // the C lvalue
  uint32_t size = 0;
  bool is_signed = false, pointer = false, under_union = false;
  bool fixed = false;  // a variable array's count or size: set by the walk
  const EnumInfo* enumeration = nullptr;
  uint64_t value = 0;
};

// Walks a carrier type down to its scalars. leaves_ gets one entry per scalar for the C program to
// set and print; fixed_ gets the elements of variable arrays; tail_ collects the C statements that
// set variable-array counts and fill the bytes that follow the carrier.
class CarrierWalk {
 public:
  explicit CarrierWalk(const TypeDatabase& t) : t_(t) {}

  void Walk(uint32_t type, const std::string& type_name, std::vector<uint32_t> dims, const std::string& expr,
            const std::string& path, bool under_union) {
    // Arrays are expanded before the element type is looked at, outermost dimension first; dims
    // {4, 2} gives [0][0], [0][1] up to [3][1], eight walks.
    if (!dims.empty()) {
      const std::vector<uint32_t> inner(dims.begin() + 1, dims.end());
      for (uint32_t i = 0; i < dims[0]; ++i) {
        Walk(type, type_name, inner, expr + "[" + std::to_string(i) + "]", path + "[" + std::to_string(i) + "]", under_union);
      }
      return;
    }
    Leaf leaf{path, expr};
    leaf.under_union = under_union;
    // Checked before the kind, so a pointer to a struct is a single pointer-sized leaf.
    if (tc::PointerDepth(type)) {
      leaf.pointer = true;
      leaf.size = t_.description.pointer_size;
    } else if (tc::Kind(type) == tc::kTypedef) {
      const FieldInfo* alias = t_.FindTypedef(type_name);
      // An ASSERT here only returns from this Walk; the caller checks HasFatalFailure afterwards.
      ASSERT_NE(alias, nullptr) << type_name;
      // The alias's own type and dims replace the typedef, while the C expression and the JSON
      // path stay the same.
      Walk(alias->type, std::string(alias->type_name.view()), std::vector<uint32_t>(alias->dims.begin(), alias->dims.end()),
           expr, path, under_union);
      return;
    } else if (tc::Kind(type) == tc::kStruct || tc::Kind(type) == tc::kUnion) {
      const bool is_union = tc::Kind(type) == tc::kUnion;
      const StructInfo* s = is_union ? t_.FindUnion(type_name) : t_.FindStruct(type_name);
      ASSERT_NE(s, nullptr) << type_name;
      for (size_t i = 0; i < s->members.size(); ++i) {
        const FieldInfo& m = s->members[i];
        const std::string name(m.name.view());
        const std::string sub = path.empty() ? name : path + "." + name;
        // A var_arrays entry i makes members i, i + 1 and i + 2 into count, size and data; both
        // count and size are set to 3 as 2-byte leaves, and the data becomes three bytes appended
        // after the carrier.
        const bool var_count = std::find(s->var_arrays.begin(), s->var_arrays.end(), i) != s->var_arrays.end();
        const bool var_size = i > 0 && std::find(s->var_arrays.begin(), s->var_arrays.end(), i - 1) != s->var_arrays.end();
        const bool var_data = i > 1 && std::find(s->var_arrays.begin(), s->var_arrays.end(), i - 2) != s->var_arrays.end();
        if (var_count || var_size) {
          // Three elements of one byte each follow the carrier.
          tail_ += "\tm." + expr + (expr.empty() ? "" : ".") + name + " = 3;\n";
          Leaf l{sub, (expr.empty() ? "" : expr + ".") + name, 2};
          l.fixed = true;
          l.value = 3;
          leaves_.push_back(l);
          continue;
        }
        if (var_data) {
          for (int k = 0; k < 3; ++k) {
            const uint64_t v = 0xA0 + k;
            tail_ += "\ttail[tn++] = " + std::to_string(v) + ";\n";
            // The expression is empty because these bytes are not members of the carrier; they are
            // checked by value only.
            Leaf e{sub + "[" + std::to_string(k) + "]", "", 1};
            e.value = v;
            fixed_.push_back(e);
          }
          continue;
        }
        Walk(m.type, std::string(m.type_name.view()), std::vector<uint32_t>(m.dims.begin(), m.dims.end()),
             (expr.empty() ? "" : expr + ".") + name, sub, under_union || is_union);
      }
      return;
    } else if (tc::Kind(type) == tc::kEnum) {
      leaf.enumeration = t_.FindEnum(type_name);
      ASSERT_NE(leaf.enumeration, nullptr);
      // Size comes from the enum, signedness from its base type.
      leaf.size = leaf.enumeration->size;
      leaf.is_signed = !tc::IsUnsigned(leaf.enumeration->base.type);
    } else {
      // Other scalars take their size from the type layout without dimensions.
      const auto layout = t_.LayoutOf(type, type_name, DimList());
      ASSERT_TRUE(layout);
      leaf.size = layout->size;
      leaf.is_signed = !tc::IsUnsigned(type);
    }
    leaves_.push_back(leaf);
  }

  const TypeDatabase& t_;
  std::vector<Leaf> leaves_;
  std::vector<Leaf> fixed_;  // variable-array elements: set in the tail, compared by value
  std::string tail_;
};

// Flattens the decoder's fields into "path" -> value.
void Flatten(const Json& j, const std::string& path, std::map<std::string, Json>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) Flatten(it.value(), path.empty() ? it.key() : path + "." + it.key(), out);
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) Flatten(j[i], path + "[" + std::to_string(i) + "]", out);
  } else {
    out[path] = j;
  }
}

// Builds one C program with a block per message that zeroes the carrier, sets every leaf, writes
// msg_<id>.bin as the carrier's bytes plus the tail, and prints its sizeof and each leaf as "id
// path value". The decoder's JSON for each file is then compared with those printed values.
TEST_F(SampleFirmware, EveryMessageDecodesToTheValuesOfAGcc32Program) {
  const TypeDatabase& t = db_.target_types;
  ASSERT_GE(t.messages.size(), 8u);
  std::string program = "#include <stdio.h>\n#include <string.h>\n#include \"" BRIX_SOURCE_DIR "/examples/firmware/brix_info.h\"\n"
                        "int main(void) {\n";
  std::map<uint32_t, CarrierWalk> walks;
  // Shared across all messages, so no two leaves get the same counter value.
  uint64_t counter = 1;
  std::vector<uint32_t> without_carrier;
  for (const auto& [id, carrier] : t.messages) {
    // Messages without a carrier type are only checked for the decoder's refusal below.
    if (carrier.type_name.empty()) {
      without_carrier.push_back(id);
      continue;
    }
    CarrierWalk& w = walks.emplace(id, CarrierWalk(t)).first->second;
    const std::string carrier_type(carrier.type_name.view());
    w.Walk(carrier.type, carrier_type, {}, "", "", false);
    ASSERT_FALSE(HasFatalFailure());
    program += "{\n\t" + carrier_type + " m;\n\tunsigned char tail[64];\n\tint tn = 0;\n\tFILE *f;\n\tmemset(&m, 0, sizeof m);\n";
    for (Leaf& leaf : w.leaves_) {
      if (leaf.fixed) continue;
      // For leaves of 8 bytes or more the mask is all ones, since shifting by 64 bits is
      // undefined.
      const uint64_t mask = leaf.size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * leaf.size)) - 1;
      if (leaf.enumeration) {
        const auto& e = leaf.enumeration->enumerators;
        // Cycles through the enumerators; the value passes through int64 so that negative
        // enumerators are written as negative numbers.
        leaf.value = static_cast<uint64_t>(static_cast<int64_t>(e[counter++ % e.size()].second));
        program += "\tm." + leaf.expr + " = " + std::to_string(static_cast<int64_t>(leaf.value)) + ";\n";
      } else if (leaf.pointer) {
        // A pointer member cannot take a number by assignment, so its 32-bit value is copied in as
        // four bytes.
        leaf.value = (0x10000000u + counter++ * 0x1234567u) & 0xFFFFFFFFu;
        program += "\t{ unsigned int p = " + std::to_string(leaf.value) + "u; memcpy(&m." + leaf.expr + ", &p, 4); }\n";
      } else {
        // C converts the assignment to the member's type, and what is compared later is the value
        // the program prints, not leaf.value, so signed or narrow members need no handling here.
        leaf.value = (counter++ * 0x9E3779B97F4A7C15ull >> 17) & mask;
        program += "\tm." + leaf.expr + " = " + std::to_string(leaf.value) + "ull;\n";
      }
    }
    // After all leaves: sets variable-array counts and sizes to 3 and fills tail[].
    program += w.tail_;
    program += "\tf = fopen(\"msg_" + std::to_string(id) + ".bin\", \"wb\");\n\tfwrite(&m, 1, sizeof m, f);\n"
               "\tfwrite(tail, 1, (size_t)tn, f);\n\tfclose(f);\n";
    // Lets the test check the database's carrier size against gcc -m32's sizeof.
    program += "\tprintf(\"" + std::to_string(id) + " sizeof %u\\n\", (unsigned)sizeof m);\n";
    // Fixed leaves are printed too; pointers are copied out as four bytes, and other values are
    // widened to long long or unsigned long long by signedness.
    for (const Leaf& leaf : w.leaves_) {
      if (leaf.pointer) {
        program += "\t{ unsigned int p; memcpy(&p, &m." + leaf.expr + ", 4); printf(\"" + std::to_string(id) + " " + leaf.path +
                   " %u\\n\", p); }\n";
      } else if (leaf.is_signed) {
        program += "\tprintf(\"" + std::to_string(id) + " " + leaf.path + " %lld\\n\", (long long)m." + leaf.expr + ");\n";
      } else {
        program += "\tprintf(\"" + std::to_string(id) + " " + leaf.path + " %llu\\n\", (unsigned long long)m." + leaf.expr + ");\n";
      }
    }
    program += "}\n";
  }
  program += "\treturn 0;\n}\n";
  std::ofstream(dir_ + "/messages.c") << program;
  // The 32-bit build with short enums and 8-byte double alignment is the layout the decoded sizes
  // are compared against.
  const Result run = CompileAndRun(dir_ + "/messages.c", "-m32 -fshort-enums -malign-double", "");
  ASSERT_EQ(run.status, 0) << run.out;

  std::map<std::string, std::string> printed;  // "id path" -> value
  std::istringstream lines(run.out);
  std::string line;
  // Splits each line at its last space: "id path" is the key and the value follows it.
  while (std::getline(lines, line)) {
    const size_t sp = line.rfind(' ');
    printed[line.substr(0, sp)] = line.substr(sp + 1);
  }
  size_t compared = 0;
  for (uint32_t id : without_carrier) {
    // An empty payload must fail and name byte 0 with the missing carrier.
    const Result d = Decode(dir_ + "/sample.db msg " + std::to_string(id) + " /dev/null");
    EXPECT_NE(d.status, 0);
    EXPECT_NE(d.out.find("byte 0: message id " + std::to_string(id) + " has no carrier structure"), std::string::npos) << d.out;
  }
  // The sample must contain at least one message without a carrier, or the loop above checks
  // nothing.
  EXPECT_FALSE(without_carrier.empty());
  for (const auto& [id, carrier] : t.messages) {
    if (carrier.type_name.empty()) continue;
    SCOPED_TRACE("message " + std::to_string(id));
    const std::string key = std::to_string(id) + " ";
    // A missing printed key reads as an empty string, so the check fails instead of throwing.
    EXPECT_EQ(printed[key + "sizeof"], std::to_string(carrier.size)) << "carrier size";
    const Result d = Decode("--json " + dir_ + "/sample.db msg " + std::to_string(id) + " " + dir_ + "/msg_" + std::to_string(id) + ".bin");
    ASSERT_EQ(d.status, 0) << d.out;
    const Json j = Json::parse(d.out);
    EXPECT_EQ(j["id"], id);
    EXPECT_EQ(j["carrier"], std::string(carrier.type_name.view()));
    std::map<std::string, Json> fields;
    Flatten(j["fields"], "", fields);
    const CarrierWalk& w = walks.at(id);
    for (const Leaf& leaf : w.leaves_) {
      const auto it = fields.find(leaf.path);
      // Only leaves under a union may be absent, since a tag leaves out the members it does not
      // select.
      if (it == fields.end()) {
        // Only the members of a tagged union that its tag does not select are left out.
        EXPECT_TRUE(leaf.under_union) << leaf.path << " missing";
        continue;
      }
      Json v = it->second;
      // The decoder may show an enum as its enumerator's name; the name is turned back into its
      // value before comparing, while numbers are compared as they are.
      if (leaf.enumeration && v.is_string()) {
        bool found = false;
        for (const auto& [name, value] : leaf.enumeration->enumerators) {
          if (name.view() == v.get<std::string>()) {
            v = value;
            found = true;
            break;
          }
        }
        EXPECT_TRUE(found) << leaf.path << " = " << v;
      }
      // The JSON number's dump must equal C's decimal text; -7 dumps as "-7", and %lld prints the
      // same.
      EXPECT_EQ(v.dump(), printed[key + leaf.path]) << leaf.path;
      ++compared;
    }
    for (const Leaf& e : w.fixed_) {
      // Each variable-array byte must decode to its value; the first is 160 (0xA0).
      EXPECT_EQ(fields[e.path].dump(), std::to_string(e.value)) << e.path;
      ++compared;
    }
  }
  // At least 300 comparisons, so a walk that finds too few leaves is caught.
  EXPECT_GT(compared, 300u);
}

// Builds a zeroed cc_release_ind_struct with cause 17 and the two bytes 5 and 6 at diag; the
// decoder must show only diag.detail.
TEST_F(SampleFirmware, TaggedUnionShowsTheSelectedMemberOnly) {
  // cc_release_ind_struct: cause CC_CAUSE_BUSY selects diag.detail.
  const auto id = db_.target_types.FindEnumValue("MSG_ID_CC_RELEASE_IND");
  ASSERT_TRUE(id);
  const StructInfo* s = db_.target_types.ResolveStruct("cc_release_ind_struct");
  ASSERT_NE(s, nullptr);
  std::string bytes(s->size, '\0');
  uint32_t cause_offset = 0, diag_offset = 0;
  for (const FieldInfo& m : s->members) {
    // Offsets found by member name; an absent member leaves 0.
    if (m.name.view() == "cause") cause_offset = m.offset;
    if (m.name.view() == "diag") diag_offset = m.offset;
  }
  bytes[cause_offset] = 17;  // CC_CAUSE_BUSY
  bytes[diag_offset] = 5;
  bytes[diag_offset + 1] = 6;
  std::ofstream(dir_ + "/release.bin", std::ios::binary) << bytes;
  const Result d = Decode("--json " + dir_ + "/sample.db msg MSG_ID_CC_RELEASE_IND " + dir_ + "/release.bin");
  ASSERT_EQ(d.status, 0) << d.out;
  const Json j = Json::parse(d.out);
  EXPECT_EQ(j["fields"]["cause"], "CC_CAUSE_BUSY");
  EXPECT_EQ(j["fields"]["diag"], Json::parse(R"({"detail": {"location": 5, "coding": 6}})"));
  // A cause without a case shows every member.
  bytes[cause_offset] = 99;
  std::ofstream(dir_ + "/release.bin", std::ios::binary) << bytes;
  const Json all = Json::parse(Decode("--json " + dir_ + "/sample.db msg MSG_ID_CC_RELEASE_IND " + dir_ + "/release.bin").out);
  // With no case for the cause, every member of diag is shown; raw_cause reads the same two bytes
  // little-endian, 6 × 256 + 5 = 1541.
  EXPECT_EQ(all["fields"]["diag"], Json::parse(R"({"raw_cause": 1541, "detail": {"location": 5, "coding": 6}})"));
}

TEST_F(SampleFirmware, ADamagedInformationFileIsRefusedWithItsByte) {
  // fw.db is left by the sample chain and must be large enough that cutting it in half leaves a
  // real prefix.
  const std::string db = Slurp(dir_ + "/fw.db");
  ASSERT_GT(db.size(), 1000u);
  // Cut short: the reader names the byte where it ran out.
  std::ofstream(dir_ + "/cut.db", std::ios::binary) << db.substr(0, db.size() / 2);
  Result d = Decode(dir_ + "/cut.db msg 2 /dev/null");
  EXPECT_NE(d.status, 0);
  EXPECT_NE(d.out.find("Error: " + dir_ + "/cut.db: not a readable information file:"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("byte"), std::string::npos) << d.out;
  // One byte changed inside a text: it still reads, but no longer matches its check file.
  std::string changed = db;
  // Changes the first character of the first occurrence of that name, so the file still parses.
  changed[changed.find("cc_setup_cnf_struct")] = 'k';
  std::ofstream(dir_ + "/changed.db", std::ios::binary) << changed;
  // The check file is named after the database with a leading "_" and ".check", so a copy of the
  // original check file sits beside changed.db and no longer matches it.
  std::filesystem::copy_file(dir_ + "/_fw.db.check", dir_ + "/_changed.db.check", std::filesystem::copy_options::overwrite_existing);
  d = Decode(dir_ + "/changed.db msg 2 /dev/null");
  EXPECT_NE(d.status, 0);
  EXPECT_NE(d.out.find("does not match its check file"), std::string::npos) << d.out;
  // Not an information file at all.
  d = Decode(dir_ + "/info.i l1 /dev/null");
  EXPECT_NE(d.status, 0);
  EXPECT_NE(d.out.find("bad magic"), std::string::npos) << d.out;
}

// The format as written in a trace declaration, with the conversions C does not know turned into theirs:
// %M<enum> prints the enumerator's name (%s), %B and %b a byte (%u), %s a string the trace does not carry.
std::string CFormat(const std::string& format) {
  // Keeps the flags and width and replaces the M and enum name with s; "%2Mcause_t" becomes "%2s",
  // and "%B" becomes "%u".
  static const std::regex enum_conversion("(%[-+#0h ]*[0-9]*)M[A-Za-z0-9_]*");
  static const std::regex byte_conversion("(%[-+#0h ]*[0-9]*)[Bb]");
  return std::regex_replace(std::regex_replace(format, enum_conversion, "$1s"), byte_conversion, "$1u");
}

// Gathers each trace's format from the trace files, builds its argument bytes and a matching C
// printf call, and compares the decoder's text with what printf printed between "id=" and
// "\n@@\n".
TEST_F(SampleFirmware, EveryPsTracePrintsAsCPrintfDoes) {
  // The declarations as the trace files hold them: NAME, "format"[, lines];
  std::map<std::string, std::string> formats;
  // The format is captured with its quotes and escapes, so it can be pasted into the C source as a
  // literal.
  static const std::regex declaration(R"(([A-Za-z_][A-Za-z0-9_]*)\s*,\s*(\"(?:[^\"\\]|\\.)*\"))");
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/ptr")) {
    const std::string text = Slurp(entry.path().string());
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
      formats[(*it)[1]] = (*it)[2];
    }
  }
  std::string program = "#include <stdio.h>\nint main(void) {\n";
  std::vector<std::pair<uint32_t, std::string>> cases;  // id, bytes
  const PsTypeSizes sizes;
  int k = 0;
  for (const auto& [id, trace] : db_.ps_traces) {
    if (trace.name.find("_NEWLINE_") != std::string::npos) continue;  // a piece repeats its trace's arguments
    ASSERT_TRUE(formats.count(trace.name)) << trace.name;
    std::string bytes, c_args;
    for (const PsArgSpec& a : trace.args) {
      const uint32_t size = PsArgSize(a.type, sizes);
      int64_t value = 0;
      std::string c_value;
      // For these argument types the value is an enumerator found through a typedef; C gets its
      // name as a string, to match %M turned into %s.
      if (a.type == 6 || a.type == 15 || a.type == 16) {
        // The enum stands under the name of its typedef.
        const FieldInfo* alias = db_.target_types.FindTypedef(a.enum_type);
        ASSERT_NE(alias, nullptr) << a.enum_type;
        const EnumInfo* e = db_.target_types.FindEnum(alias->type_name.view());
        ASSERT_NE(e, nullptr) << a.enum_type;
        const auto& chosen = e->enumerators[static_cast<size_t>(k) % e->enumerators.size()];
        value = chosen.second;
        c_value = "\"" + std::string(chosen.first.view()) + "\"";
      } else if (a.type == 8) {
        // The bytes hold zero in the argument's size, and C prints "(str)".
        c_value = "\"(str)\"";
      } else if (a.type == 0) {
        value = 'A' + k % 26;
        c_value = std::to_string(value);
      } else {
        // Negative and large values by turns, cut to the argument's size as the firmware stores them.
        value = (k % 2 ? -1 : 1) * static_cast<int64_t>(0x9E3779B1u * static_cast<uint32_t>(k + 3) % 100000);
        // One-byte arguments keep only the low byte, so -5 becomes 251 both in the bytes and in
        // C's value.
        if (size == 1) value &= 0xFF;
        c_value = std::to_string(value);
      }
      // Little-endian, size bytes; negative values go in as two's complement through uint64.
      for (uint32_t b = 0; b < size; ++b) bytes += static_cast<char>((static_cast<uint64_t>(value) >> (8 * b)) & 0xFF);
      c_args += ", " + c_value;
      // k counts every argument of every trace, so values and enumerator choices change from trace
      // to trace.
      ++k;
    }
    program += "\tprintf(\"" + std::to_string(id) + "=\");\n\tprintf(" + CFormat(formats[trace.name]) + c_args + ");\n\tprintf(\"\\n@@\\n\");\n";
    cases.emplace_back(id, bytes);
  }
  program += "\treturn 0;\n}\n";
  std::ofstream(dir_ + "/traces.c") << program;
  const Result run = CompileAndRun(dir_ + "/traces.c", "", "");
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_GE(cases.size(), 8u);
  for (const auto& [id, bytes] : cases) {
    SCOPED_TRACE("trace " + std::to_string(id));
    const std::string marker = std::to_string(id) + "=";
    const size_t start = run.out.find(marker);
    ASSERT_NE(start, std::string::npos);
    const size_t end = run.out.find("\n@@\n", start);
    // The expected text is what printf wrote between the marker and "\n@@\n".
    const std::string expected = run.out.substr(start + marker.size(), end - start - marker.size());
    std::ofstream(dir_ + "/args.bin", std::ios::binary) << bytes;
    const Result d = Decode("--json " + dir_ + "/sample.db ps " + std::to_string(id) + " " + dir_ + "/args.bin");
    ASSERT_EQ(d.status, 0) << d.out;
    EXPECT_EQ(Json::parse(d.out)["text"], expected);
  }
}

// Sends every layer-1 message twice through the compiled send functions into a capture, then
// checks that the decoder's JSON lines come back in send order with module, message, class and
// argument values.
TEST_F(SampleFirmware, CompiledSendFunctionsDecodeToTheValuesSent) {
  // Every message of every module is sent twice, with values that differ per message and round.
  std::string driver = "#include \"l1trc_all.h\"\nint main(int argc, char **argv)\n{\n\t(void)argc;\n"
                       "\tif (trc_capture_open(argv[1]) != 0) return 2;\n";
  struct Sent {
    const L1Module* module;
    const L1Message* message;
    std::vector<int64_t> values;
  };
  std::vector<Sent> sent;
  for (int round = 0; round < 2; ++round) {
    for (const L1Module& module : db_.l1_modules) {
      for (const L1Message& message : module.messages) {
        Sent s{&module, &message, {}};
        std::string call = "\tL1TRC_Send_" + message.name + "(";
        for (size_t a = 0; a < message.args.size(); ++a) {
          const L1ArgSpec& arg = message.args[a];
          const uint32_t size = l1::ArgSize(arg.type);
          // Takes the top 24 bits of the product; the multiplier's factor changes with the send,
          // the argument and the round.
          uint64_t raw = (0x9E3779B97F4A7C15ull * (sent.size() * 8 + a + 1 + static_cast<size_t>(round))) >> 40;
          raw &= size >= 4 ? 0xFFFFFFFFull : (1ull << (8 * size)) - 1;
          // String arguments become an index into the module's strings, and char arguments a
          // lower-case letter.
          if (arg.type == l1::kArgString) raw %= module.strings.size();
          if (arg.type == l1::kArgChar) raw = 'a' + raw % 26;
          // What the decoder shows: plain signed values sign-extended, the others as stored.
          int64_t shown = static_cast<int64_t>(raw);
          const bool is_signed = arg.display_mode == 0 && arg.type != l1::kArgFrame && arg.type != l1::kArgString &&
                                 arg.type != l1::kArgChar;
          // Plain signed arguments are sign-extended from their size; a one-byte 0xF0 is shown as
          // -16.
          if (is_signed && (raw >> (8 * size - 1)) & 1) shown = static_cast<int64_t>(raw) - (int64_t{1} << (8 * size));
          s.values.push_back(shown);
          call += (a ? ", " : "") + std::to_string(raw) + "u";
        }
        driver += call + ");\n";
        sent.push_back(s);
      }
    }
  }
  driver += "\treturn trc_capture_close() == 0 ? 0 : 1;\n}\n";
  std::ofstream(dir_ + "/l1/driver.c") << driver;
  // The driver, the generated filter and send definitions, and the capture writer form one
  // program.
  std::string sources = dir_ + "/l1/driver.c " + dir_ + "/l1/inc/l1trc_filter.c " BRIX_SOURCE_DIR "/brix/decode/capture/l1trc_capture.c";
  sources += " " + dir_ + "/l1/defs/phy.c " + dir_ + "/l1/defs/dsp.c";
  // __L1_TRACE__ turns the send functions on, and the capture folder supplies L1Trc.h.
  const Result run = CompileAndRun(sources, "-D__L1_TRACE__ -I" BRIX_SOURCE_DIR "/brix/decode/capture -I" + dir_ + "/l1/inc",
                                   dir_ + "/capture.bin");
  ASSERT_EQ(run.status, 0) << run.out;
  const Result d = Decode("--json " + dir_ + "/sample.db l1 " + dir_ + "/capture.bin");
  ASSERT_EQ(d.status, 0) << d.out;
  std::istringstream lines(d.out);
  std::string line;
  size_t i = 0;
  // One JSON line per trace, in send order; the ASSERT stops at a line beyond what was sent.
  while (std::getline(lines, line)) {
    ASSERT_LT(i, sent.size()) << line;
    const Json j = Json::parse(line);
    const Sent& s = sent[i++];
    SCOPED_TRACE(s.message->name);
    EXPECT_EQ(j["module"], s.module->name);
    EXPECT_EQ(j["message"], s.message->name);
    // The class shown must be the module's class at the message's class_index.
    EXPECT_EQ(j["class"], s.module->classes[static_cast<size_t>(s.message->class_index)]);
    ASSERT_EQ(j["args"].size(), s.values.size());
    for (size_t a = 0; a < s.values.size(); ++a) {
      const uint32_t type = s.message->args[a].type;
      // String arguments are compared with the module's string at the sent index, and chars in
      // display mode 0 as a one-character string.
      if (type == l1::kArgString) EXPECT_EQ(j["args"][a], s.module->strings[static_cast<size_t>(s.values[a])]);
      else if (type == l1::kArgChar && s.message->args[a].display_mode == 0) EXPECT_EQ(j["args"][a], std::string(1, static_cast<char>(s.values[a])));
      else EXPECT_EQ(j["args"][a], s.values[a]) << "argument " << a + 1;
    }
  }
  // Every sent trace must come back, with none lost.
  EXPECT_EQ(i, sent.size());
  EXPECT_GE(sent.size(), 14u);
}

}  // namespace
}  // namespace brix
