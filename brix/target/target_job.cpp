// The target information job (-c): existence and opening of the inputs, both platform configurations,
// both header parses, the identifier tables, the NVRAM data, the sealed database and the enum file.
#include "target_job.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "check_file.h"
#include "database_file.h"
#include "header_parser.h"
#include "heap.h"
#include "host.h"
#include "nvram_parser.h"
#include "platform_config.h"

namespace brix {
namespace {

constexpr uint32_t kMessageEntryType = typecode::kTypedef;
constexpr uint32_t kMissingCarrierSize = 0xFFFFFFFFu;
constexpr uint8_t kMissingCarrierAlign = 0xFE;
constexpr uint32_t kVersionEntryType = 0x18001;
constexpr size_t kMaxTraceClasses = 16;
constexpr size_t kEnumValueColumn = 70;

using target_steps::File;
using target_steps::OpenText;

bool StartsWith(std::string_view s, const char* prefix) { return s.starts_with(prefix); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The carrier structure's name of a message or command: the identifier in lower case with "_struct"
// after it, built in `into` so that a loop can reuse one string.
void CarrierName(std::string_view id, std::string& into) {
  into.assign(id);
  for (char& c : into) c = Lower(c);
  into += "_struct";
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// A tag, or a typedef whose aliased type is a structure (not a pointer to one or an array of them).
bool IsStructure(const TypeDatabase& t, const std::string& name) {
  if (t.FindStruct(name)) return true;
  const FieldInfo* alias = t.FindTypedef(name);
  return alias && typecode::Kind(alias->type) == typecode::kStruct && !typecode::IsPointer(alias->type) &&
         !typecode::IsArray(alias->type);
}

// An enum by tag, or through one typedef whose type name is an enum tag.
const EnumInfo* FindIdEnum(const TypeDatabase& t, const std::string& name) {
  if (const EnumInfo* e = t.FindEnum(name)) return e;
  const FieldInfo* alias = t.FindTypedef(name);
  return alias ? t.FindEnum(alias->type_name) : nullptr;
}

// The message enum may sit behind a second typedef as well.
EnumInfo* FindMessageEnum(TypeDatabase& t) {
  const std::string& name = t.MsgEnumName();
  const EnumInfo* found = t.FindEnum(name);
  if (const FieldInfo* alias = found ? nullptr : t.FindTypedef(name)) {
    found = t.FindEnum(alias->type_name);
    if (!found) {
      if (const FieldInfo* second = t.FindTypedef(alias->type_name)) found = t.FindEnum(second->type_name);
    }
  }
  if (!found) {
    std::cerr << "Error: Message ID definition does not exist." << std::endl;
    return nullptr;
  }
  return &t.enums.at(found->name);
}

bool DropMessageTags(TypeDatabase& t) {
  EnumInfo* e = FindMessageEnum(t);
  if (!e) return false;
  std::erase_if(e->enumerators, [](const auto& en) { return StartsWith(en.first, "MSG_TAG_"); });
  return true;
}

bool AddMessageEntries(TypeDatabase& t) {
  EnumInfo* e = FindMessageEnum(t);
  if (!e) return false;
  std::string carrier;
  for (const auto& [name, value] : e->enumerators) {
    if (StartsWith(name, "MSG_ID_")) {
      CarrierName(name.view().substr(7), carrier);
      FieldInfo entry;
      entry.type = kMessageEntryType;
      if (auto alias = t.typedefs.find(std::string_view(carrier)); alias != t.typedefs.end()) {
        entry.type_name = alias->first;
        entry.size = alias->second.size;
        entry.align = alias->second.align;
      } else {
        entry.size = kMissingCarrierSize;
        entry.align = kMissingCarrierAlign;
      }
      t.AddMessage(static_cast<uint32_t>(value), entry);
    } else if (!StartsWith(name, "MSG_TAG_")) {
      std::cerr << "Error: Illegal message ID: " << name << std::endl;
      return false;
    }
  }
  return true;
}

void AddVersionEntry(TypeDatabase& t, const std::string& key, const std::string& version) {
  FieldInfo entry;
  entry.type = kVersionEntryType;
  entry.type_name = "kal_bool";
  entry.name = version;
  entry.size = 4;
  entry.align = 4;
  t.typedefs.emplace(key, entry);  // an existing typedef of that name is kept
}

std::string UndoubleBackslashes(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ++i;
  }
  return out;
}

bool ReadConfig(std::FILE* file, TypeDatabase& types, uint32_t platform, PlatformDescription& values,
                const char* which) {
  ResetPlatformConfig(values);
  types.platform = platform;
  if (ReadPlatformConfig(file, values, std::cerr) != 0) {
    std::cerr << "Error: Reading " << which << " configuration error!" << std::endl;
    return false;
  }
  std::cout << "Reading " << which << " configuration succeeded." << std::endl;
  return true;
}

// Prints the outcome of one platform's parse; false when it failed.
bool ReportParse(const TypeDatabase& types, int count, bool target) {
  if (count != 0) {
    for (int i = 0; i < count; ++i) {
      const std::string& line = types.ErrorLine(static_cast<size_t>(i));
      std::cerr << (target ? UndoubleBackslashes(line) : line) << std::endl;
    }
    std::cerr << (target ? "Error: Reading data error!" : "Error: Reading PC data error!") << std::endl;
    return false;
  }
  std::cout << (target ? "Reading data succeeded." : "Reading PC data succeeded.") << std::endl;
  return true;
}

void ReportCreateFailure(const std::string& name) {
  std::cerr << "Error: Create Information file \" " << name << " \" failed" << std::endl;
}

// Writes the database through its temporary file, renames it into place and seals it. A file that could
// not be created or written, or a seal that failed, is reported instead of the success line.
bool CreateDatabaseFile(DatabaseFileWriter& out, const std::string& name, const Database& db) {
  std::cout << "Creating file " << Quoted(name) << "." << std::endl;
  if (!out.Commit(db)) {
    ReportCreateFailure(name);
    return false;
  }
  std::cout << "Check " << name << std::endl;
  if (Seal(host::ToHostPath(name), out.digest()) != 0) {
    ReportCreateFailure(name);
    return false;
  }
  std::cout << "Create file " << Quoted(name) << " successfully. " << std::endl;
  return true;
}

}  // namespace

namespace target_steps {

File OpenText(const std::string& name, const char* mode) { return File(host::OpenFile(name, mode)); }

bool CheckTestHeaders(const TypeDatabase& target) {
  for (const char* name : {"tst_log_prim_header_struct", "tst_index_trace_header_struct",
                           "tst_prompt_trace_header_struct", "tst_command_header_struct"}) {
    if (!IsStructure(target, name)) {
      std::cerr << "Error: struct \"" << name << "\" is not defined." << std::endl;
      return false;
    }
  }
  const EnumInfo* commands = FindIdEnum(target, "tst_command_type");
  if (!commands) {
    std::cerr << "Error: enum \"tst_command_type\" is not defined." << std::endl;
    return false;
  }
  std::string carrier;
  for (const auto& [name, value] : commands->enumerators) {
    CarrierName(name, carrier);
    if (!IsStructure(target, carrier) && !target.FindTypedef(carrier)) {
      std::cerr << "Error: struct " << carrier << " is not defined" << std::endl;
      return false;
    }
  }
  return true;
}

bool CollectMessages(Database& db) {
  return DropMessageTags(db.target_types) && DropMessageTags(db.pc_types) &&
         AddMessageEntries(db.target_types) && AddMessageEntries(db.pc_types);
}

void AddVersionEntries(Database& db, const std::string& hw_version, const std::string& sw_version) {
  AddVersionEntry(db.target_types, "TARGET_HW_VERSION_FOR_ORVANEL", hw_version);
  AddVersionEntry(db.pc_types, "TARGET_HW_VERSION_FOR_ORVANEL", hw_version);
  AddVersionEntry(db.target_types, "TARGET_SW_VERSION_FOR_ORVANEL", sw_version);
  AddVersionEntry(db.pc_types, "TARGET_SW_VERSION_FOR_ORVANEL", sw_version);
}

bool CollectModules(Database& db, bool custom_required) {
  const TypeDatabase& t = db.target_types;
  const EnumInfo* modules = FindIdEnum(t, "module_type");
  if (!modules) {
    std::cerr << "Error: Module ID definition does not exist." << std::endl;
    return false;
  }
  auto& table = db.module_table.modules;
  for (const auto& [name, value] : modules->enumerators) {
    ModuleInfo info;
    info.id = static_cast<uint32_t>(value);
    info.name = name;
    table.emplace(info.id, info);
  }
  // A custom module takes the place of a standard module of the same id.
  const EnumInfo* custom = FindIdEnum(t, "custom_module_type");
  if (!custom && custom_required) {
    std::cerr << "Error: Custom Module ID definition does not exist." << std::endl;
    return false;
  }
  if (custom) {
    for (const auto& [name, value] : custom->enumerators) {
      ModuleInfo info;
      info.id = static_cast<uint32_t>(value);
      info.name = name;
      table.insert_or_assign(info.id, info);
    }
  }
  return true;
}

bool CollectTraceClasses(Database& db) {
  const EnumInfo* classes = FindIdEnum(db.target_types, "trace_class_enum");
  if (!classes) {
    std::cerr << "Error: Trace class definition does not exist." << std::endl;
    return false;
  }
  if (classes->enumerators.size() > kMaxTraceClasses) {
    std::cerr << "Error: Too many trace class definition." << std::endl;
    return false;
  }
  for (const auto& [name, value] : classes->enumerators) db.trace_classes.push_back(name.str());
  return true;
}

bool CollectSaps(Database& db) {
  const EnumInfo* saps = FindIdEnum(db.target_types, "sap_type");
  if (!saps) {
    std::cerr << "Error: Sap ID definition does not exist." << std::endl;
    return false;
  }
  for (const auto& [name, value] : saps->enumerators) {
    SapInfo info;
    info.id = static_cast<uint32_t>(value);
    info.name = name;
    info.kind = 4;
    info.flag = 0;
    db.module_table.saps.emplace(info.id, info);
  }
  return true;
}

bool CreateEnumFile(host::OutputFile& file, const std::string& name, const TypeDatabase& target) {
  std::cout << "Creating file " << Quoted(name) << "." << std::endl;
  bool written = target_steps::WriteEnumFile(file.get(), target);
  written = file.Commit() && written;
  if (!written) {
    std::cerr << "Error: Creat " << name << " failed" << std::endl;
    return false;
  }
  std::cout << "Create file " << Quoted(name) << " successfully. " << std::endl;
  return true;
}

bool ParseNvramData(std::FILE* header, const NvramBlocks& blocks, Database& db, const char* start_line,
                    const char* failure_line) {
  std::cout << start_line << std::endl;
  std::rewind(header);
  // The parser's token texts are many small strings: like the database, they are kept until the
  // process ends rather than freed one by one.
  auto owned_parser = std::make_unique<NvramParser>();
  NvramParser& parser = *owned_parser;
  host::KeepUntilExit(std::move(owned_parser));
  parser.Prepare(db, blocks, header, [](const std::string& line) { std::cerr << line << std::endl; });
  parser.Parse();  // only the reported lines decide
  if (parser.error_lines() != 0) {
    std::cerr << failure_line << std::endl;
    return false;
  }
  return true;
}

bool WriteEnumFile(std::FILE* file, const TypeDatabase& target) {
  // Lines are gathered into blocks of about kBlock bytes, each handed to the file in one write.
  constexpr size_t kBlock = size_t{1} << 16;
  std::string block;
  block.reserve(kBlock);
  auto write = [&] {
    const bool ok = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    block.clear();
    return ok;
  };
  for (const auto& [name, value] : target.enum_values) {
    const std::string_view text = name;
    block += text;
    if (text.size() < kEnumValueColumn) block.append(kEnumValueColumn - text.size(), ' ');
    char digits[16];
    char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    block.append(digits, static_cast<size_t>(end - digits));
    block += '\n';
    if (block.size() >= kBlock && !write()) return false;
  }
  return write() && std::fflush(file) == 0 && !std::ferror(file);
}

}  // namespace target_steps

int TargetInfoJob(int argc, char** argv) {
  // Five file names, optionally followed by the hardware and software version texts.
  if (argc != 7 && argc != 9) return -1;
  const std::string header_name = argv[2];
  const std::string target_cfg_name = argv[3];
  const std::string pc_cfg_name = argv[4];
  const std::string db_name = argv[5];
  const std::string enum_name = argv[6];

  // A missing input ends the process.
  host::Host& host = host::Host::Current();
  if (!host.Exists(host::ToHostPath(header_name))) {
    std::cerr << "File " << header_name << " does not exist." << std::endl;
    std::exit(-1);
  }
  for (const std::string* name : {&target_cfg_name, &pc_cfg_name}) {
    if (!host.Exists(host::ToHostPath(*name))) {
      std::cout << "File " << *name << " does not exist." << std::endl;
      std::exit(-1);
    }
  }

  // Open everything. The database goes to a temporary file that replaces the old one only once it
  // is complete; its failure shows when it is written.
  File header = OpenText(header_name, "r");
  File target_cfg = OpenText(target_cfg_name, "r");
  File pc_cfg = OpenText(pc_cfg_name, "r");
  host::OutputFile enum_file(enum_name, "w");
  DatabaseFileWriter db_out(db_name);
  for (const auto& [file, name] : {std::pair{&target_cfg, &target_cfg_name}, std::pair{&pc_cfg, &pc_cfg_name},
                                   std::pair{&header, &header_name}}) {
    if (!*file) {
      std::cerr << "Open file " << *name << " failed." << std::endl;
      return -2;
    }
  }
  if (!enum_file) {
    std::cerr << "Open file " << enum_name << " failed." << std::endl;
    return -2;
  }

  // The database and both platform descriptions. The database is kept until the process ends:
  // freeing the records of two header parses block by block would only delay the exit.
  auto owned = std::make_unique<Database>();
  Database* const db = owned.get();
  host::KeepUntilExit(std::move(owned));
  PlatformDescription target_values, pc_values;
  if (!ReadConfig(target_cfg.get(), db->target_types, kTargetPlatform, target_values, "target")) return -2;
  if (!ReadConfig(pc_cfg.get(), db->pc_types, kPcPlatform, pc_values, "PC")) return -2;
  db->target_types.SetDescription(target_values);
  db->pc_types.SetDescription(pc_values);

  // The header, once for each platform; it is read and scanned once. The scan notes where the
  // NVRAM blocks are (kept until the process ends, as the database).
  auto owned_blocks = std::make_unique<NvramBlocks>();
  NvramBlocks& nvram_blocks = *owned_blocks;
  host::KeepUntilExit(std::move(owned_blocks));
  host::PrepareHeapForLargeInputs();
  std::rewind(header.get());
  bool parsed = false;
  ParseForTwoPlatforms(
      header.get(), db->target_types, db->pc_types,
      [&](const TypeDatabase& types, int count) { return parsed = ReportParse(types, count, &types == &db->target_types); },
      true, &nvram_blocks);
  if (!parsed) return -2;

  // The test-header structures, then the message, module, trace-class and SAP tables.
  if (!target_steps::CheckTestHeaders(db->target_types)) return -2;
  for (TypeDatabase* t : {&db->target_types, &db->pc_types}) {
    t->module_enum_name = "module_type";
    t->sap_enum_name = "sap_type";
    t->msg_enum_name = "msg_type";
  }
  if (!target_steps::CollectMessages(*db)) return -2;
  if (argc == 9) target_steps::AddVersionEntries(*db, argv[7], argv[8]);
  if (!target_steps::CollectModules(*db)) return -2;
  if (!target_steps::CollectTraceClasses(*db)) return -2;
  if (!target_steps::CollectSaps(*db)) return -2;

  // The NVRAM data of the same header.
  if (!target_steps::ParseNvramData(header.get(), nvram_blocks, *db, "Start to parse the NVRAM DATA!", "Error: NVRAM DATA is invalid.")) {
    return -2;
  }

  // The sealed database, then the enum file.
  if (!CreateDatabaseFile(db_out, db_name, *db)) return -2;
  if (!target_steps::CreateEnumFile(enum_file, enum_name, db->target_types)) return -2;
  return 0;
}

}  // namespace brix
