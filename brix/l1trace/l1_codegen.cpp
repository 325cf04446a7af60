// Generation of the layer-1 trace C text: every piece written exactly as the firmware build expects.
#include "l1_codegen.h"

#include <cstdarg>
#include <cstdio>

#include "l1_format.h"

namespace brix::l1 {
namespace {

// The text is formatted into a 256-byte stack buffer first. When it does not fit, out grows by the
// exact length plus a terminator and the text is formatted again from the copied va_list, since
// the first pass used up args. The terminator is then trimmed. A negative result, an encoding
// error, appends nothing.
__attribute__((format(gnu_printf, 2, 3))) void Put(std::string& out, const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
  } else {
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + start, static_cast<size_t>(n) + 1, format, copy);
    out.resize(start + static_cast<size_t>(n));
  }
  va_end(copy);
}

// The C type of an argument in macros and function signatures.
const char* CType(const L1ArgSpec& arg) {
  // Display mode 0 gives signed types for byte, short and long. Char stays char, frame stays
  // unsigned long, and any other type is unsigned char.
  const bool plain = arg.display_mode == 0;
  switch (arg.type) {
    case kArgChar: return "char";
    case kArgByte: return plain ? "char" : "unsigned char";
    case kArgShort: return plain ? "short" : "unsigned short";
    case kArgFrame: return "unsigned long";
    case kArgLong: return plain ? "long" : "unsigned long";
    default: return "unsigned char";
  }
}

// Char, byte and any unknown type are filled with TRC_MAKE_CHAR.
const char* MakeMacro(uint32_t type) {
  switch (type) {
    case kArgShort: return "TRC_MAKE_SHORT";
    case kArgFrame: return "TRC_MAKE_FN";
    case kArgLong: return "TRC_MAKE_LONG";
    default: return "TRC_MAKE_CHAR";
  }
}

// Indexed by class_index % 8, the bit of a message's class within its filter byte.
const char* const kMasks[8] = {"0x01", "0x02", "0x04", "0x08", "0x10", "0x20", "0x40", "0x80"};

// "(v1, v2)" parameter lists of the macros: "NAME(" is written by the caller.
void MacroParameters(std::string& out, size_t n, const char* empty_end, const char* end) {
  // For n = 3 this writes "v1, v2, v3" then end. For n = 0 it writes only empty_end.
  for (size_t k = 1; k < n; ++k) Put(out, "v%zu, ", k);
  if (n == 0) {
    out += empty_end;
  } else {
    Put(out, "v%zu", n);
    out += end;
  }
}

// "TYPE v1, TYPE v2" parameter lists of the send functions.
void FunctionParameters(std::string& out, const L1Message& message, const char* end) {
  const size_t n = message.args.size();
  // Two arguments of char and long in display mode 0 give "char v1, long v2" then end. No
  // arguments give "void" then end.
  for (size_t k = 1; k < n; ++k) Put(out, "%s v%zu, ", CType(message.args[k - 1]), k);
  if (n == 0) {
    Put(out, "void%s", end);
  } else {
    Put(out, "%s v%zu%s", CType(message.args[n - 1]), n, end);
  }
}

void SendFunction(std::string& out, const L1Module& module, uint32_t position, uint32_t index) {
  const L1Message& message = module.messages[index];
  // A task_buffer of 1 selects the TASK fill macros; any other value selects ISR.
  const bool task = module.task_buffer == 1;
  const char* flavour = task ? "TASK" : "ISR";
  Put(out, "/* %s */\n", message.name.c_str());
  Put(out, "void L1TRC_Send_%s(", message.name.c_str());
  FunctionParameters(out, message, ")\n");
  out += "{\n";

  const HeaderBytes header = MessageHeader(position, index);
  // The fill size is the header bytes plus the ArgSize of each argument.
  uint32_t total = static_cast<uint32_t>(header.count);
  for (const L1ArgSpec& arg : message.args) total += ArgSize(arg.type);
  Put(out, "\tTRC_START_FILL_%s(%u);\n", flavour, total);
  for (int b = 0; b < header.count; ++b) {
    Put(out, "\tTRC_MAKE_CHAR_%dc(TRC_TASK_BUFFER, TRC_LOCAL, 0x%X);\n", b, header.bytes[b]);
  }

  // Bytes used in the current 28-byte block of the trace buffer, the first one opened by a 4-byte word.
  uint32_t counter = 4 + static_cast<uint32_t>(header.count);
  for (size_t k = 0; k < message.args.size(); ++k) {
    const L1ArgSpec& arg = message.args[k];
    // The argument's start within its 4-byte word picks the macro suffix: a counter of 5 gives
    // slot 1 and "_1c".
    const uint32_t slot = counter % 4;
    counter += ArgSize(arg.type);
    Put(out, "\t%s_%uc(TRC_%s_BUFFER, TRC_LOCAL, v%zu);\n", MakeMacro(arg.type), slot, flavour, k + 1);
    // A block that reaches 28 bytes is flushed and the overflow carries into the next one: a
    // counter of 26 plus a 4-byte argument gives 30, then 2.
    if (counter >= 28) {
      counter -= 28;
      Put(out, "\tTRC_%s_BUFFER_FULL(TRC_LOCAL);\n", flavour);
    }
  }
  // The last word is padded to its end with 0xFA bytes: a remainder of 1 needs 3 bytes, 2 needs 2,
  // and 3 needs 1.
  switch (counter % 4) {
    case 1: out += "\tTRC_PAD_FN(0xFAFAFA);\n"; break;
    case 2: out += "\tTRC_PAD_SHORT(0xFAFA);\n"; break;
    case 3: out += "\tTRC_PAD_CHAR(0xFA);\n"; break;
    default: break;
  }
  // The words used in the last block, rounded up: a counter of 6 gives 2.
  Put(out, "\tTRC_END_FILL_%s_%uw;\n", flavour, (counter + 3) / 4);
  out += "}\n\n";
}

}  // namespace

// One byte is position << 5 plus 5 message bits: position 2, message 5 gives 0x45. Two bytes take
// p = position - 7, with the low 2 bits of p in the first byte and the high 2 bits above 6 message
// bits. Position 12 gives p = 5, first byte 0xE8, second 0x40 | message. Three bytes hold position
// - 22 in 6 bits, so positions up to 85 fit, matching kMaxModules.
HeaderBytes MessageHeader(uint32_t position, uint32_t message) {
  HeaderBytes h;
  if (position < 7) {
    h.count = 1;
    h.bytes[0] = static_cast<uint8_t>((position << 5) | (message & 0x1F));
  } else if (position < 22) {
    const uint32_t p = position - 7;
    h.count = 2;
    h.bytes[0] = static_cast<uint8_t>(0xE0 | ((p & 3) << 3));
    h.bytes[1] = static_cast<uint8_t>(((p >> 2) << 6) | (message & 0x3F));
  } else {
    h.count = 3;
    h.bytes[0] = 0xF8;
    h.bytes[1] = static_cast<uint8_t>(0xC0 | (message & 0x3F));
    h.bytes[2] = static_cast<uint8_t>(((position - 22) << 2) | ((message >> 6) & 3));
  }
  return h;
}

bool ReadMessageHeader(const uint8_t* b, size_t available, uint32_t& position, uint32_t& message, int& count) {
  if (available < 1) return false;
  // A first byte below 0xE0 lacks the three top bits, so it is the one-byte form for positions 0
  // to 6.
  if (b[0] < 0xE0) {
    count = 1;
    position = b[0] >> 5;
    message = b[0] & 0x1Fu;
    return true;
  }
  // Both longer forms leave the low three bits of the first byte clear.
  if (available < 2 || (b[0] & 7) != 0) return false;
  // The two-byte form reaches 0xF8 only with p below 12, where the second byte's top bits are not
  // 11. So 0xF8 followed by 11 marks the three-byte form without ambiguity.
  if (b[0] == 0xF8 && (b[1] & 0xC0) == 0xC0) {
    if (available < 3) return false;
    count = 3;
    message = (b[1] & 0x3Fu) | ((b[2] & 3u) << 6);
    position = 22 + (b[2] >> 2);
    return true;
  }
  count = 2;
  position = 7 + ((b[0] >> 3) & 3u) + ((b[1] >> 6) << 2);
  message = b[1] & 0x3Fu;
  // Only positions 7 to 21 are valid for the two-byte form.
  return position < 22;
}

// The 1-based n maps onto the header forms: up to 7 gives 5 message bits (32), up to 22 gives 6
// (64), and beyond that 8 (256).
uint32_t MessageLimit(size_t n) { return n <= 7 ? 32 : n <= 22 ? 64 : 256; }

const char* MessageLimitText(size_t n) {
  if (n <= 7) return ": Only 32 messages are allowed before the 8th modules.";
  if (n <= 22) return ": Only 64 messages are allowed after the 7th modules.";
  return ": Only 256 messages are allowed after the 23th modules.";
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  std::string result = path;
  // A dot counts only within the file name: "a.b/c" becomes "a.b/c.h", while "x.txt" becomes
  // "x.h".
  if (dot != std::string::npos && (slash == std::string::npos || slash < dot)) result.erase(dot);
  return result + "." + extension;
}

std::string StemOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "a.b.c" gives "a.b".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ModuleHeaderText(const L1Module& module, const GenerationSettings& settings) {
  const char* mod = module.name.c_str();
  const char* config = settings.config_symbol.c_str();
  std::string out;
  Put(out, "#ifndef L1TRC_%s_DEF_H\n", mod);
  Put(out, "#define L1TRC_%s_DEF_H\n\n", mod);
  out += "/******************************/\n/* String category definition */\n/******************************/\n";
  // Categories are numbered one after another. Each macro adds the counts of the categories before
  // it, so counts of 3 and 5 give offsets 0 and 3.
  uint32_t first = 0;
  for (const L1StringCategory& category : module.string_categories) {
    Put(out, "#define %s(v1)\t(unsigned char)(v1+%u)\n", category.name.c_str(), first);
    first += category.count;
  }
  out += "\n\n/****************************/\n/* Message macro definition */\n/****************************/\n";
  for (const L1Message& message : module.messages) {
    const size_t n = message.args.size();
    const char* name = message.name.c_str();
    const uint32_t c = static_cast<uint32_t>(message.class_index);
    Put(out, "#ifdef %s\n", config);
    Put(out, "\t#define %s(", name);
    MacroParameters(out, n, ") do {\\\n", ") do {\\\n");
    // Filter byte 0 enables the module, and bytes 1 to 4 hold one bit per class. Class 10 is
    // tested in byte 2 with mask 0x04.
    Put(out, "\t\tif(%s_Trace_Filter[0]==1 && (%s_Trace_Filter[%u]&%s)!=0 )\\\n", mod, mod, 1 + c / 8, kMasks[c % 8]);
    Put(out, "\t\t\tL1TRC_Send_%s(", name);
    // Each argument is cast to its parameter type in the call, as the send function declares it.
    for (size_t k = 1; k < n; ++k) Put(out, "(%s)(v%zu), ", CType(message.args[k - 1]), k);
    if (n == 0) {
      out += ");\\\n";
    } else {
      Put(out, "(%s)(v%zu));\\\n", CType(message.args[n - 1]), n);
    }
    out += "} while(0)\n#else\n";
    // Without the configuration symbol the macro takes the same parameters and expands to nothing.
    Put(out, "\t#define %s(", name);
    MacroParameters(out, n, ") \n", ")\n");
    out += "#endif\n\n";
  }
  out += "\n\n/*******************************/\n/* declaration of filter array*/\n/*******************************/\n";
  Put(out, "extern unsigned char %s_Trace_Filter[5];\n", mod);
  out += "/*************************/\n/* Function declarations */\n/*************************/\n";
  Put(out, "#ifdef %s\n\n", config);
  for (const L1Message& message : module.messages) {
    Put(out, "void L1TRC_Send_%s(", message.name.c_str());
    FunctionParameters(out, message, ");\n");
  }
  out += "\n";
  Put(out, "void Set_%s_Filter(unsigned char *setting);\n", mod);
  out += "\n#endif\n\n\n#endif\n";
  return out;
}

std::string ModuleSourceText(const L1Module& module, const L1ModuleOptions& options, uint32_t position,
                             const GenerationSettings& settings) {
  const char* mod = module.name.c_str();
  std::string out;
  Put(out, "#ifdef %s\n\n", settings.config_symbol.c_str());
  Put(out, "#include \"%s\"\n\n", settings.all_header_name.c_str());
  out += "/****************/\n/* Filter array */\n/****************/\n";
  // The filter array goes into the named internal sections, only on a target build and only for
  // modules with internal_memory 1.
  if (options.internal_memory == 1) {
    out += "#ifdef __ZEL_TARGET__\n"
           "#pragma arm section code = \"INTERNCODE\", rwdata = \"INTERNRW\" , rodata = \"INTERNCONST\" , zidata = "
           "\"INTERNZI\"\n"
           "#endif /* __ZEL_TARGET__ */\n";
  }
  Put(out, "unsigned char %s_Trace_Filter[5] = \n", mod);
  out += "\t\t{ ";
  for (int b = 0; b < 4; ++b) Put(out, "0x%X, ", module.filter[b]);
  Put(out, "0x%X };\n", module.filter[4]);
  if (options.internal_memory == 1) {
    out += "#ifdef __ZEL_TARGET__\n#pragma arm section code, rwdata, rodata , zidata\n#endif /* __ZEL_TARGET__ */\n";
  }
  out += "/***********************/\n/* Set filter function */\n/***********************/\n";
  Put(out, "void Set_%s_Filter(unsigned char *setting)\n", mod);
  out += "{\n\tint i;\n\n\tfor(i=0; i<5; i++)\n";
  Put(out, "\t\t%s_Trace_Filter[i] = setting[i];\n", mod);
  out += "}\n\n";
  out += "/****************************************/\n/* Function definition for each Message */\n"
         "/****************************************/\n";
  // The loop index is the message's place in module.messages, so each send function opens with
  // that message's own header bytes.
  for (uint32_t m = 0; m < module.messages.size(); ++m) SendFunction(out, module, position, m);
  out += "#endif\n";
  return out;
}

std::string AllModulesHeaderText(const std::string& stem, const std::vector<std::string>& header_names) {
  std::string out;
  Put(out, "#ifndef L1TRC_%s_DEF_H\n", stem.c_str());
  Put(out, "#define L1TRC_%s_DEF_H\n\n", stem.c_str());
  // L1Trc.h is included first, then every module header in the given order.
  Put(out, "\t#include \"%s\"\n\n", "L1Trc.h");
  for (const std::string& name : header_names) Put(out, "\t#include \"%s\"\n", name.c_str());
  out += "\n#endif\n";
  return out;
}

std::string FilterTableText(const std::vector<L1Module>& modules, const GenerationSettings& settings) {
  const size_t n = modules.size();
  std::string out;
  Put(out, "#ifdef %s\n\n", settings.config_symbol.c_str());
  Put(out, "#include \"%s\"\n\n", settings.all_header_name.c_str());
  Put(out, "\tunsigned short %s = %zu;\n", "TRC_NBR_MODULE", n);
  Put(out, "\t%s %s[%zu] = \n", "TRC_SET_FILTER_FUNC", "TRC_FILTER_FUNC_ARRAY", n);
  out += "\t{\n";
  for (const L1Module& module : modules) Put(out, "\t\tSet_%s_Filter,\n", module.name.c_str());
  out += "\t};\n\n";
  for (const L1Module& module : modules) Put(out, "extern unsigned char %s_Trace_Filter[5];\n", module.name.c_str());
  // trc_getfilter copies five filter bytes per module into buffer and returns -1 when len is below
  // the module count times 5.
  out += "\nkal_int32 trc_getfilter(kal_uint8 *buffer, kal_int32 len)\n{\n\tint x;\n"
         "\tif(len<TRC_NBR_MODULE*5) return -1;\n";
  Put(out, "\tfor(x=0;x<%zu;x++)\n", n);
  out += "\t{\n\t\tswitch(x)\n\t\t{\n";
  // One case per module position, so module p's filter lands at buffer offset p * 5.
  for (size_t p = 0; p < n; ++p) {
    Put(out, "\t\t\tcase %zu:\n", p);
    Put(out, "\t\t\t\tmemcpy(buffer+x*5, %s_Trace_Filter, 5);\n", modules[p].name.c_str());
    out += "\t\t\t\tbreak;\n";
  }
  out += "\t\t}\n\t}\n\treturn TRC_NBR_MODULE*5;\n}\n\n#endif\n";
  return out;
}

}  // namespace brix::l1
