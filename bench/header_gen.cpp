// Deterministic generator of firmware-like preprocessed headers for the parse benchmarks: line
// markers, typedef'd nested structures, unions, enums with expressions, prototypes, externs, the
// occasional inline body and NVRAM block, and the identifier enums and test-header structures that
// the target information job looks for.
//
//   brix_header_gen [--firmware | --distinct] SIZE_MB OUTPUT [SEED]
//
// --firmware shapes the text more like a handset's headers: long names that share long prefixes and
// suffixes, records that hold pointers and longs measured by many sizeof (so a PC description with
// 8-byte pointers or longs gives other values and the PC parse cannot take the target's tables), and
// NVRAM blocks in about every other module.
// --distinct is the firmware shape with names drawn mostly once, as in headers gathered from many
// teams: every member and parameter has a name of its own behind its module's and record's long shared
// prefix (over 600,000 distinct identifiers in 50 MB), and NVRAM blocks in about a fifth of the modules.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kFieldWords[] = {"cfg_param", "meas_val", "timer_cnt", "ncell_idx", "sig_qual",
                                   "retx_cnt",  "buf_addr", "cc_state",  "codec_mode", "ph_report"};
constexpr int kFieldWordCount = sizeof(kFieldWords) / sizeof(kFieldWords[0]);

class Generator {
 public:
  enum class Shape { kPlain, kFirmware, kDistinct };
  Generator(uint32_t seed, Shape shape)
      : rng_(seed), firmware_(shape != Shape::kPlain), distinct_(shape == Shape::kDistinct) {}

  std::string Run(size_t target_bytes) {
    Line("# 1 \"fw_all.c\"");
    Line("# 1 \"<built-in>\"");
    Line("# 1 \"fw_all.c\"");
    Prelude();
    for (int module = 0; out_.size() < target_bytes; ++module) Module(module);
    Identifiers();
    return std::move(out_);
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  void Line(const std::string& s) {
    out_ += s;
    out_ += '\n';
    ++line_;
  }
  std::string Upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  }

  void Enter(const std::string& file) { Line("# 1 \"" + file + "\" 1"); }
  void Leave() { Line("# " + std::to_string(line_ + 1) + " \"fw_all.c\" 2"); }

  void Prelude() {
    Enter("kal_public.h");
    Line("typedef unsigned char kal_uint8;");
    Line("typedef signed char kal_int8;");
    Line("typedef unsigned short kal_uint16;");
    Line("typedef signed short kal_int16;");
    Line("typedef unsigned int kal_uint32;");
    Line("typedef signed int kal_int32;");
    Line("typedef unsigned long long kal_uint64;");
    Line("typedef char kal_char;");
    Line("typedef enum { KAL_FALSE, KAL_TRUE } kal_bool;");
    Line("typedef struct { kal_uint8 ref_count; kal_uint8 lp_reserved; kal_uint16 msg_len; } local_para_struct;");
    Line("typedef struct { kal_uint16 pdu_len; kal_uint8 ref_count; kal_uint8 pb_resvered; } peer_buff_struct;");
    Line("extern void kal_trace(kal_uint32 trc_class, kal_uint32 msg_index, const char *fmt, ...);");
    Leave();
  }

  // A member declaration line of a firmware structure, from the module's types so far.
  std::string Member(const std::string& mod, int i, const std::vector<std::string>& types) {
    const std::string name = distinct_   ? record_prefix_ + kFieldWords[Pick(kFieldWordCount)] + "_" + std::to_string(i)
                             : firmware_ ? mod + "_param_field_" + std::to_string(i) + "_value"
                                         : "f" + std::to_string(i);
    const std::string max = Upper(mod) + "_MAX_ITEMS";
    if (firmware_) {
      switch (Pick(16)) {
        case 0: return "unsigned long " + name + ";";
        case 1: return "long *" + name + "[2];";
        case 2:
        case 3:
          if (!types.empty()) return "kal_uint8 " + name + "[sizeof(" + types[Pick(static_cast<int>(types.size()))] + ")];";
          return "kal_uint8 " + name + "[sizeof(void *) * 4];";
        case 4: return "kal_uint32 " + name + "[sizeof(" + mod + "_callback_context_struct) / 4];";
        default: break;
      }
    }
    // The parts of a nested or function-pointer member: shared short names, or under --distinct names of
    // their own behind the member's.
    const auto part = [&](const char* short_name) { return distinct_ ? name + "_" + short_name : std::string(short_name); };
    switch (Pick(12)) {
      case 0: return "kal_uint8 " + name + "[" + max + "];";
      case 1: return "kal_uint16 " + name + "[(" + max + " + 1) / 2];";
      case 2: return "kal_uint32 " + name + ";";
      case 3: return "kal_int16 " + name + "[sizeof(kal_uint32) * 2];";
      case 4: return "kal_bool " + name + ";";
      case 5: return "void (*" + name + ")(kal_uint32 " + part("evt") + ", void *" + part("user_data") + ");";
      case 6: return "kal_uint8 *" + name + ";";
      case 7:
        return "union { kal_uint32 " + part("w") + "; kal_uint16 " + part("h") + "[2]; kal_uint8 " + part("b") + "[4]; } " + name + ";";
      case 8:
        return "struct { kal_uint8 " + part("id") + "; kal_int32 " + part("value") + "; kal_uint8 " + part("pad") + "[3]; } " + name + "[2];";
      case 9:
        if (!types.empty()) return types[Pick(static_cast<int>(types.size()))] + " " + name + ";";
        return "kal_uint64 " + name + ";";
      case 10: return Upper(mod) + "_state_enum " + name + ";";
      default: return "kal_int32 " + name + "[" + Upper(mod) + "_STATE_COUNT];";
    }
  }

  void Module(int m) {
    static const char* const kAreas[] = {"l4c_nw_srv", "mmi_custom_audio_param", "custom_nvram_ef_bt_profile",
                                         "srv_ucm_call_ctrl", "l1audio_speech_enhancement", "rrc_meas_cell_info"};
    const std::string mod = firmware_ ? std::string(kAreas[m % 6]) + "_mod" + std::to_string(m) : "mod" + std::to_string(m);
    const std::string up = Upper(mod);
    Enter("custom/" + mod + "/" + mod + "_struct.h");
    Line("typedef enum {");
    Line("  " + up + "_STATE_IDLE,");
    Line("  " + up + "_STATE_ACTIVE = 0x10,");
    Line("  " + up + "_STATE_BUSY = (1 << 5) | 2,");
    Line("  " + up + "_STATE_LAST,");
    Line("  " + up + "_STATE_COUNT = " + up + "_STATE_LAST - " + up + "_STATE_ACTIVE");
    Line("} " + up + "_state_enum;");
    Line("enum { " + up + "_MAX_ITEMS = " + std::to_string(4 + Pick(28)) + " };");
    std::vector<std::string> types;
    if (firmware_) {
      // A record whose size differs between a 32-bit target and a 64-bit PC, measured by sizeof below.
      Line("typedef struct {");
      Line("  void *" + mod + "_user_data_pointer;");
      Line("  long " + mod + "_callback_cookie_value;");
      Line("  void (*" + mod + "_callback_function)(void *" + mod + "_user_data_pointer);");
      Line("} " + mod + "_callback_context_struct;");
    }
    const int records = 6 + Pick(6);
    for (int r = 0; r < records; ++r) {
      const std::string tname = mod + (firmware_ ? "_record_" + std::to_string(r) + "_context_info_struct" : "_rec" + std::to_string(r) + "_struct");
      record_prefix_ = mod + "_r" + std::to_string(r) + "_";
      const bool is_union = Pick(8) == 0;
      Line(std::string("typedef ") + (is_union ? "union " : "struct ") + "{");
      const int members = 3 + Pick(10);
      for (int i = 0; i < members; ++i) Line("  " + Member(mod, i, types));
      Line("} " + tname + ";");
      types.push_back(tname);
    }
    // Messages: a carrier per message identifier, named as the target job derives it.
    const int messages = 2 + Pick(4);
    for (int i = 0; i < messages; ++i) {
      const std::string msg = mod + "_msg" + std::to_string(i);
      Line("typedef struct {");
      Line("  kal_uint8 ref_count;");
      Line("  kal_uint8 lp_reserved;");
      Line("  kal_uint16 msg_len;");
      Line("  " + types[Pick(static_cast<int>(types.size()))] + " body;");
      Line("  kal_uint8 data[" + up + "_MAX_ITEMS * sizeof(kal_uint16)];");
      Line("} " + msg + "_struct;");
      messages_.push_back(Upper(msg));
    }
    Line("extern kal_uint32 " + mod + "_counter;");
    Line("extern const kal_uint8 " + mod + "_table[" + up + "_MAX_ITEMS];");
    Line("extern void " + mod + "_main(kal_uint32 event, " + types[0] + " *req);");
    if (distinct_) {
      // Parameters named after their function, as many teams' prototypes are.
      Line("extern kal_int32 " + mod + "_get(const " + types.back() + " *" + mod + "_get_config_param, kal_uint8 *" + mod +
           "_get_buffer_param, kal_uint16 " + mod + "_get_length_param);");
    } else {
      Line("extern kal_int32 " + mod + "_get(const " + types.back() + " *cfg, kal_uint8 *buf, kal_uint16 len);");
    }
    Line("void " + mod + "_log(const char *fmt, ...);");
    if (Pick(4) == 0) {
      Line("__inline kal_uint32 " + mod + "_min(kal_uint32 a, kal_uint32 b)");
      Line("{");
      Line("  if (a < b) { return a; }");
      Line("  return b;");
      Line("}");
    }
    if (Pick(distinct_ ? 5 : firmware_ ? 2 : 6) == 0) {
      Line("BEGIN_NVRAM_DATA");
      const int count = firmware_ ? 1 + Pick(3) : 1;
      for (int k = 0; k < count; ++k) {
        const std::string lid = "NVRAM_EF_" + up + (k ? "_" + std::to_string(k) : "") + "_LID";
        lids_.push_back(lid);
        Line("LID_BIT MULTIPLE_LID \"" + std::to_string(1 + Pick(99)) + "\" " + lid + " " + mod + "_nvram_struct * (" + up +
             "_MAX_ITEMS / 2 + 1) {");
        Line("  mode : \"Operating mode\" { on : 1 { 0 : \"off\"; 1 : \"on\"; }; level : 3 \"Level\" { }; };");
        Line("  gain[1] : \"Gain\";");
        Line("};");
      }
      Line("END_NVRAM_DATA");
      Line("typedef struct { kal_uint8 mode; kal_uint16 gain[4]; kal_uint32 crc; } " + mod + "_nvram_struct;");
    }
    Leave();
    modules_.push_back(up);
  }

  void Identifiers() {
    Enter("custom/common/stack_config.h");
    Line("typedef enum {");
    for (const std::string& m : modules_) Line("  MOD_" + m + ",");
    Line("  END_OF_MOD_ID");
    Line("} module_type;");
    Line("typedef enum { MOD_CUSTOM1 = 1, MOD_CUSTOM2, END_OF_CUSTOM_MOD_ID } custom_module_type;");
    Line("typedef enum {");
    for (const std::string& m : modules_) Line("  " + m + "_SAP,");
    Line("  LAST_SAP_CODE");
    Line("} sap_type;");
    Line("typedef enum {");
    Line("  MSG_TAG_FIRST = 0,");
    for (size_t i = 0; i < messages_.size(); ++i) {
      if (i % 50 == 0) Line("  MSG_TAG_GROUP" + std::to_string(i / 50) + ",");
      Line("  MSG_ID_" + messages_[i] + ",");
    }
    Line("  MSG_TAG_LAST");
    Line("} msg_type;");
    Line("typedef enum {");
    const char* classes[] = {"TRACE_FUNC", "TRACE_STATE", "TRACE_INFO", "TRACE_WARNING", "TRACE_ERROR",
                             "TRACE_GROUP_1", "TRACE_GROUP_2", "TRACE_GROUP_3", "TRACE_GROUP_4", "TRACE_PEER"};
    for (const char* c : classes) Line(std::string("  ") + c + ",");
    Line("  TRACE_LAST_CLASS");
    Line("} trace_class_enum;");
    Line("typedef struct { kal_uint8 trace_class; kal_uint16 length; kal_uint32 msg_id; kal_uint32 frame; } tst_log_prim_header_struct;");
    Line("typedef struct { kal_uint8 trace_class; kal_uint32 index; kal_uint32 frame; } tst_index_trace_header_struct;");
    Line("typedef struct { kal_uint8 trace_class; kal_uint16 length; } tst_prompt_trace_header_struct;");
    Line("typedef struct { kal_uint8 command; kal_uint8 token; kal_uint16 length; } tst_command_header_struct;");
    Line("typedef enum { TST_CMD_RESET, TST_CMD_QUERY, TST_CMD_SET_FILTER } tst_command_type;");
    Line("typedef struct { kal_uint8 mode; } tst_cmd_reset_struct;");
    Line("typedef struct { kal_uint32 item; kal_uint8 all; } tst_cmd_query_struct;");
    Line("typedef struct { kal_uint8 filter[64]; } tst_cmd_set_filter_struct;");
    Line("typedef enum {");
    for (size_t i = 0; i < lids_.size(); ++i) Line("  " + lids_[i] + " = " + std::to_string(i + 1) + ",");
    Line("  NVRAM_EF_LAST_LID_END");
    Line("} nvram_lid_enum;");
    Leave();
  }

  std::mt19937 rng_;
  bool firmware_;
  bool distinct_;
  std::string record_prefix_;  // the record whose members are being written, for --distinct names
  std::string out_;
  int line_ = 0;
  std::vector<std::string> modules_, messages_, lids_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* const program = argv[0];
  Generator::Shape shape = Generator::Shape::kPlain;
  if (argc > 1 && std::strcmp(argv[1], "--firmware") == 0) shape = Generator::Shape::kFirmware;
  if (argc > 1 && std::strcmp(argv[1], "--distinct") == 0) shape = Generator::Shape::kDistinct;
  if (shape != Generator::Shape::kPlain) {
    --argc;
    ++argv;
  }
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s [--firmware | --distinct] SIZE_MB OUTPUT [SEED]\n", program);
    return 2;
  }
  const double mb = std::atof(argv[1]);
  const uint32_t seed = argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
  if (!(mb > 0)) {
    std::fprintf(stderr, "error: SIZE_MB must be positive\n");
    return 2;
  }
  const std::string text = Generator(seed, shape).Run(static_cast<size_t>(mb * 1024 * 1024));
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "error: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
