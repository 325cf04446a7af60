// The -cm/-ap job: existence, verification and reading of the information file, both parses of the
// custom header, its NVRAM data, the renaming of anonymous types, the merge, the identifier tables, the
// MMI identifiers, the database and the enum file.
#include "custom_info_job.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "check_file.h"
#include "database_job.h"
#include "header_parser.h"
#include "heap.h"
#include "host.h"
#include "mmi_collection.h"
#include "target_job.h"

namespace brix {
namespace {

using target_steps::File;

constexpr const char kHwVersion[] = "TARGET_HW_VERSION_FOR_ORVANEL";
constexpr const char kSwVersion[] = "TARGET_SW_VERSION_FOR_ORVANEL";

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// `name` with the first `marker` replaced by `replacement`.
Ident Renamed(Ident name, std::string_view marker, std::string_view replacement) {
  const size_t at = name.view().find(marker);
  if (at == std::string_view::npos) return name;
  std::string text = name.str();
  text.replace(at, marker.size(), replacement);
  return Ident(text);
}

struct Markers {
  std::string_view structure, union_, enumeration;
};

Markers MarkersOf(custom_steps::Mode mode) {
  if (mode == custom_steps::Mode::kCustom) return {"struct_cmname", "union_cmname", "enum_cmname"};
  return {"struct_apname", "union_apname", "enum_apname"};
}

// The type name of a member or typedef, renamed by the kind of type it refers to.
void RenameTypeName(FieldInfo& f, const Markers& m) {
  switch (typecode::Kind(f.type)) {
    case typecode::kStruct: f.type_name = Renamed(f.type_name, "struct_gename", m.structure); break;
    case typecode::kUnion: f.type_name = Renamed(f.type_name, "union_gename", m.union_); break;
    case typecode::kEnum: f.type_name = Renamed(f.type_name, "enum_gename", m.enumeration); break;
    default: break;
  }
}

// Re-keys the entries whose key holds `marker`; the others stay where they are.
template <class Map, class Fix>
void RenameKeys(Map& records, std::string_view marker, std::string_view replacement, Fix fix) {
  std::vector<typename Map::node_type> renamed;
  for (auto it = records.begin(); it != records.end();) {
    fix(it->second);
    if (it->first.view().find(marker) == std::string_view::npos) {
      ++it;
      continue;
    }
    auto next = std::next(it);
    renamed.push_back(records.extract(it));
    it = next;
  }
  for (auto& node : renamed) {
    node.key() = Renamed(node.key(), marker, replacement);
    records.insert(std::move(node));
  }
}

void ReplaceVersionEntries(Database& db, const std::string& hw_version, const std::string& sw_version) {
  for (TypeDatabase* t : {&db.target_types, &db.pc_types}) {
    t->typedefs.erase(std::string_view(kHwVersion));
    t->typedefs.erase(std::string_view(kSwVersion));
  }
  target_steps::AddVersionEntries(db, hw_version, sw_version);
}

// "dir\db" and "dir/db" give "dir\" and "dir/"; a bare name gives "".
std::string WorkingDirectory(const std::string& output) {
  const size_t sep = output.find_last_of("/\\");
  return sep == std::string::npos ? std::string() : output.substr(0, sep + 1);
}

bool CollectScreenIds(Database& db, const std::string& output, const std::string& prefix,
                      const std::string& source) {
  const std::string dir = WorkingDirectory(output);
  std::cout << "The working DB DIR is " << dir << std::endl;
  std::vector<std::string> sources(mmi::kMaxSources);
  // The source is looked up by a listing of its own name, so it goes without trailing separators.
  sources[0] = host::DirectoryArgument(source);
  std::vector<host::DirEntry> found;
  if (sources[0].empty() ||
      host::Host::Current().List(host::ToHostPath(sources[0]), found) != host::ListStatus::kOk || found.empty()) {
    std::cerr << "Error: Fail to parse screen IDs" << std::endl;
    return false;
  }
  const mmi::SourceKind kind = found.front().is_directory ? mmi::SourceKind::kTree : mmi::SourceKind::kFile;
  return mmi::Collect(sources, &db, host::JoinPath(dir, prefix + "SCR.dbg"), kind);
}

}  // namespace

namespace custom_steps {

// The one place that knows how the reader parses a header for two platforms.
bool ParseCustomTypes(std::FILE* header, Database& custom, NvramBlocks& nvram_blocks) {
  host::PrepareHeapForLargeInputs();
  std::rewind(header);
  bool parsed = false;
  ParseForTwoPlatforms(
      header, custom.target_types, custom.pc_types,
      [&](const TypeDatabase& types, int count) {
        for (int i = 0; i < count; ++i) std::cerr << types.ErrorLine(static_cast<size_t>(i)) << std::endl;
        if (count != 0) std::cerr << "Error: Reading custom_data error!" << std::endl;
        return parsed = count == 0;
      },
      true, &nvram_blocks);
  if (parsed) std::cout << "Reading custom_data succeeded." << std::endl;
  return parsed;
}

void RenameAnonymousTypes(TypeDatabase& types, Mode mode) {
  const Markers m = MarkersOf(mode);
  auto fix_record = [&](std::string_view marker, std::string_view replacement) {
    return [&m, marker, replacement](StructInfo& record) {
      record.name = Renamed(record.name, marker, replacement);
      for (FieldInfo& member : record.members) RenameTypeName(member, m);
    };
  };
  RenameKeys(types.structs, "struct_gename", m.structure, fix_record("struct_gename", m.structure));
  RenameKeys(types.unions, "union_gename", m.union_, fix_record("union_gename", m.union_));
  RenameKeys(types.enums, "enum_gename", m.enumeration,
             [&m](EnumInfo& e) { e.name = Renamed(e.name, "enum_gename", m.enumeration); });
  for (auto& [name, f] : types.typedefs) RenameTypeName(f, m);
}

void MergeTypes(TypeDatabase& into, TypeDatabase&& custom) {
  for (auto& [name, f] : custom.typedefs) {
    auto present = into.typedefs.find(name);
    if (present != into.typedefs.end()) {
      // The record the replaced typedef named goes with it; the custom header may bring its own.
      const Ident named = present->second.type_name;
      switch (typecode::Kind(present->second.type)) {
        case typecode::kStruct: into.structs.erase(named); break;
        case typecode::kUnion: into.unions.erase(named); break;
        case typecode::kEnum: into.enums.erase(named); break;
        default: break;
      }
      present->second = std::move(f);
    } else {
      into.typedefs.emplace(name, std::move(f));
    }
  }
  for (auto& [name, s] : custom.structs) into.structs.insert_or_assign(name, std::move(s));
  for (auto& [name, u] : custom.unions) into.unions.insert_or_assign(name, std::move(u));
  for (auto& [name, e] : custom.enums) into.enums.insert_or_assign(name, std::move(e));
  custom.Reset();
  into.enum_values.clear();
  for (const auto& [name, e] : into.enums) {
    for (const auto& [en, value] : e.enumerators) into.enum_values.emplace(en, value);
  }
}

void MergeNvramItems(ModuleTable& into, const ModuleTable& custom) {
  for (const auto& [lid, record] : custom.nvram_items) {
    if (into.nvram_items.count(lid)) std::cout << "NVRAM ID:" << lid << " in original Database is replaced!\n";
    into.nvram_items.insert_or_assign(lid, record);
  }
}

}  // namespace custom_steps

int CustomInfoJob(int argc, char** argv, int mode) {
  // Four file names, optionally the version texts (8) or the MMI identifier arguments (9).
  if ((argc != 6 && argc != 8 && argc != 9) || (mode != 0 && mode != 1)) return -1;
  const std::string output_name = argv[2];
  const std::string info_name = argv[3];
  const std::string header_name = argv[4];
  const std::string enum_name = argv[5];

  // A missing input ends the process; the input's verification only decides the seal.
  if (!RequireFile(header_name) || !RequireFile(info_name)) std::exit(-1);
  const bool verified = Verify(host::ToHostPath(info_name)) == 0;
  // Both databases are kept until the process ends: freeing the records of two header parses block
  // by block would only delay the exit.
  struct Databases {
    Database info;    // receives the merge and is written out
    Database custom;  // the custom header's records
  };
  auto owned = std::make_unique<Databases>();
  Database& info = owned->info;
  Database& custom = owned->custom;
  host::KeepUntilExit(std::move(owned));
  if (!ReadDatabaseInput(info_name, info, "Error: ")) return -2;

  // The header and the enum file; both outputs go through temporary files, renamed into place only
  // when written, so that a failed job leaves the previous ones as they were.
  File header = target_steps::OpenText(header_name, "r");
  host::OutputFile enum_file(enum_name, "w");
  if (!header || !enum_file) {
    std::cerr << "Open file " << (header ? enum_name : header_name) << " failed." << std::endl;
    return -2;
  }

  // The custom header, laid out by the information file's platforms, and its NVRAM data.
  custom.target_types.platform = kTargetPlatform;
  custom.target_types.SetDescription(info.target_types.description);
  custom.pc_types.platform = kPcPlatform;
  custom.pc_types.SetDescription(info.pc_types.description);
  NvramBlocks nvram_blocks;
  if (!custom_steps::ParseCustomTypes(header.get(), custom, nvram_blocks)) return -2;
  if (!target_steps::ParseNvramData(header.get(), nvram_blocks, custom, "Start to parse the custom NVRAM DATA!",
                                    "Error: custom NVRAM DATA is invalid.")) {
    return -2;
  }

  // The custom records join the information file's.
  const auto job_mode = static_cast<custom_steps::Mode>(mode);
  custom_steps::RenameAnonymousTypes(custom.target_types, job_mode);
  custom_steps::RenameAnonymousTypes(custom.pc_types, job_mode);
  custom_steps::MergeTypes(info.target_types, std::move(custom.target_types));
  custom_steps::MergeTypes(info.pc_types, std::move(custom.pc_types));

  // The identifier tables over the merged types, then the NVRAM items.
  info.target_types.messages.clear();
  info.pc_types.messages.clear();
  if (!target_steps::CollectMessages(info)) return -2;
  if (argc == 8) ReplaceVersionEntries(info, argv[6], argv[7]);
  info.module_table.modules.clear();
  if (!target_steps::CollectModules(info, /*custom_required=*/true)) return -2;
  info.module_table.saps.clear();
  if (!target_steps::CollectSaps(info)) return -2;
  custom_steps::MergeNvramItems(info.module_table, custom.module_table);

  // The MMI screen and event identifiers.
  if (argc == 9 && !CollectScreenIds(info, output_name, argv[7], argv[8])) return -2;

  // The outputs; the seal prints its own result lines.
  std::cout << "Creating file " << Quoted(output_name) << "." << std::endl;
  std::optional<Digest> written;
  if (!WriteDatabaseOutput(output_name, info, "Error: ", &written)) return -2;
  if (verified) Seal(host::ToHostPath(output_name), written ? &*written : nullptr);
  std::cout << "Create file " << Quoted(output_name) << " successfully. " << std::endl;
  if (!target_steps::CreateEnumFile(enum_file, enum_name, info.target_types)) return -2;
  return 0;
}

}  // namespace brix
