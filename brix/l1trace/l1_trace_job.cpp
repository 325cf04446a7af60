// The layer-1 trace job (-l1): parses one definition file per module, writes the modules' trace
// headers and send functions, the all-modules header and the filter table, and stores the modules,
// their L1ModuleEntry table and the read-level enums in the database.
#include <cstdio>
#include <iostream>

#include "database_job.h"
#include "host.h"
#include "jobs.h"
#include "l1_codegen.h"
#include "l1_definition.h"
#include "l1_text.h"

namespace brix {
namespace {

using l1::L1ModuleOptions;

// One module file and the paths derived from it.
struct ModuleFile {
  std::string path;         // as given, in the host's form (host::ToolPath)
  std::string source_path;  // the C source beside the definition file
  std::string header_path;  // the header in the directory of the all-modules header
  std::string header_name;
};

// Writes a generated file as text; prints "Creat PATH failed" and "Generate PATH failed." when it cannot
// be written.
bool Generate(const std::string& path, const std::string& text) {
  std::cout << "Generating " << path << std::endl;
  const auto write = [&](std::FILE* f) { std::fwrite(text.data(), 1, text.size(), f); };
  if (WriteGeneratedText(path, "", write)) return true;
  std::cerr << "Generate " << path << " failed." << std::endl;
  return false;
}

std::vector<L1ModuleEntry> ModuleEntries(const std::vector<L1Module>& modules) {
  std::vector<L1ModuleEntry> entries(modules.size());
  for (size_t p = 0; p < modules.size(); ++p) {
    const L1Module& module = modules[p];
    L1ModuleEntry& entry = entries[p];
    entry.name = module.name;
    entry.index = static_cast<uint32_t>(p);
    entry.enabled = module.filter[0] == 1 ? 1 : 0;
    for (size_t c = 0; c < module.classes.size(); ++c) {
      const bool on = c < 32 && (module.filter[1 + c / 8] >> (c % 8) & 1) != 0;
      entry.classes.push_back({static_cast<uint32_t>(c), module.classes[c], static_cast<uint8_t>(on ? 1 : 0)});
    }
  }
  return entries;
}

// The enum "@R" of each read level R lists the modules that name it, each with the value 0.
void RegisterReadLevels(TypeDatabase& types, const std::vector<L1ModuleOptions>& options) {
  for (const L1ModuleOptions& o : options) {
    for (const std::string& level : o.read_level_names) {
      const std::string name = "@" + level;
      auto found = types.enums.find(name);
      if (found == types.enums.end()) {
        EnumInfo e;
        e.name = name;
        e.enumerators.emplace_back(o.read_level_module, 0);
        types.enums.emplace(Ident(name), std::move(e));
        continue;
      }
      auto& enumerators = found->second.enumerators;
      bool listed = false;
      for (const auto& [enumerator, value] : enumerators) listed = listed || enumerator == o.read_level_module;
      if (!listed) enumerators.emplace_back(o.read_level_module, 0);
    }
  }
}

struct L1Run {
  std::string config_symbol;
  std::string filter_file;
  std::string all_header_file;
  std::vector<std::string> given_paths;

  bool Steps(Database& db) const;
};

bool L1Run::Steps(Database& db) const {
  std::vector<ModuleFile> files;
  bool missing = false;
  for (const std::string& given : given_paths) {
    if (!host::Host::Current().Exists(host::ToHostPath(given))) {
      std::cerr << given << " does not exist." << std::endl;
      missing = true;
      continue;
    }
    ModuleFile file;
    file.path = host::ToolPath(given);
    files.push_back(std::move(file));
  }
  if (missing) return false;
  if (files.size() > l1::kMaxModules) {
    std::cerr << "Too many modules in Layer 1 tracing mechanism." << std::endl;
    return false;
  }
  const std::string header_dir = l1::DirectoryOf(all_header_file);
  for (ModuleFile& file : files) {
    file.source_path = l1::ChangeExtension(file.path, "c");
    file.header_path = host::JoinPath(header_dir, l1::FileNameOf(l1::ChangeExtension(file.path, "h")));
    file.header_name = l1::FileNameOf(file.header_path);
  }

  // This run's module files are the whole layer-1 set: modules stored by an earlier run are replaced,
  // so that module file i sits at position i in the generated code and in the database alike.
  if (!db.l1_modules.empty()) {
    std::cout << "Replacing " << db.l1_modules.size() << " layer 1 modules stored in the information file."
              << std::endl;
    db.l1_modules.clear();
  }

  std::vector<L1ModuleOptions> options;
  l1::TextPosition position;
  for (const ModuleFile& file : files) {
    std::string text;
    if (!l1::ReadTextFile(file.path, text)) {
      std::cerr << "Open file " << file.path << " failed" << std::endl;
      return false;
    }
    std::cout << "Parsing " << file.path << std::endl;
    L1Module module;
    L1ModuleOptions module_options;
    const int errors = l1::ParseL1Definition(text, file.path, position, module, module_options,
                                             [](const std::string& line) { std::cerr << line << std::endl; });
    if (errors != 0) return false;
    db.l1_modules.push_back(std::move(module));
    options.push_back(std::move(module_options));
    const size_t n = db.l1_modules.size();
    if (db.l1_modules.back().messages.size() > l1::MessageLimit(n)) {
      std::cerr << "Error " << file.path << l1::MessageLimitText(n) << std::endl;
      return false;
    }
  }

  const l1::GenerationSettings settings{config_symbol, l1::FileNameOf(all_header_file)};
  std::vector<std::string> header_names;
  for (const ModuleFile& file : files) header_names.push_back(file.header_name);
  if (!Generate(all_header_file, l1::AllModulesHeaderText(l1::StemOf(all_header_file), header_names))) return false;
  if (!Generate(filter_file, l1::FilterTableText(db.l1_modules, settings))) return false;
  for (size_t i = 0; i < files.size(); ++i) {
    const L1Module& module = db.l1_modules[i];
    if (!Generate(files[i].header_path, l1::ModuleHeaderText(module, settings))) return false;
    if (!Generate(files[i].source_path,
                  l1::ModuleSourceText(module, options[i], static_cast<uint32_t>(i), settings))) {
      return false;
    }
  }

  db.module_table.l1_entries = ModuleEntries(db.l1_modules);
  RegisterReadLevels(db.target_types, options);
  return true;
}

}  // namespace

int L1TraceJob(int argc, char** argv) {
  if (argc < 7) return -1;
  L1Run run;
  run.config_symbol = argv[4];
  run.filter_file = argv[5];
  run.all_header_file = argv[6];
  for (int i = 7; i < argc; ++i) run.given_paths.emplace_back(argv[i]);

  DatabaseJobSpec job;
  job.output_file = argv[2];
  job.info_file = argv[3];
  job.verify_and_seal = true;
  job.quote_output = false;
  return RunDatabaseJob(job, [&run](Database& db) { return run.Steps(db); });
}

}  // namespace brix
