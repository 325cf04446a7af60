// The global-variable job (-gv).
#include "global_var_job.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "database_job.h"
#include "gv_parser.h"
#include "host.h"
#include "jobs.h"

namespace brix {
namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

bool ParseGvDirectory(const std::string& directory, Database& db, std::vector<std::string>& list) {
  DefinitionWalkSpec walk;
  walk.directory = directory;
  walk.pattern = "*.gv";
  walk.error_prefix = "Error: ";
  walk.none_found = "There is not any gv file.";
  walk.parsed = " gv files parsed";
  walk.listing_failed = "Couldn't find next gv file.";
  // Each file gets a fresh context: position, source name and definition state restart. The
  // database and `list` are shared, so list indices and redefinition checks run across all files.
  return WalkDefinitionFiles(walk, [&](const std::string&, std::FILE* file) {
    GvContext context;
    context.Reset(&db, &list, [](const std::string& line) { std::cerr << line << std::endl; });
    // A file counts as parsed only when the parser returns 0 and no error line was reported.
    return ParseGvFile(context, file) == 0 && context.error_count() == 0;
  });
}

bool WriteGvSource(const std::string& name, const std::vector<std::string>& list) {
  return WriteGeneratedText(name, "Error: ", [&](std::FILE* f) {
    // The list entry's text before its first "[" is the C variable. For example, "g_tab[3/8]"
    // gives "g_tab".
    auto variable = [](const std::string& entry) { return entry.substr(0, entry.find('[')); };
    for (const std::string& entry : list) std::fprintf(f, "extern %s;\n", variable(entry).c_str());
    std::fprintf(f, "\nunsigned int gvTBL_size = %d;\n", static_cast<int>(list.size()));
    // With no entries, the table is declared without an initializer instead of with an empty brace
    // list.
    if (list.empty()) {
      std::fprintf(f, "void *gvTBL[];\n");
    } else {
      std::fprintf(f, "void *gvTBL[] = {\n");
      for (const std::string& entry : list) std::fprintf(f, "\t\t&(%s),\n", variable(entry).c_str());
      std::fprintf(f, "};\n");
    }
  });
}

int GlobalVarJob(int argc, char** argv) {
  // Exactly six arguments are required. argv[2] to argv[5] are the output file, the info file, the
  // gv directory and the C file to write.
  if (argc != 6) return -1;
  DatabaseJobSpec job;
  job.output_file = argv[2];
  job.info_file = argv[3];
  const std::string directory = host::DirectoryArgument(argv[4]);
  const std::string gv_c = argv[5];
  job.directories = {directory};
  job.error_prefix = "Error: ";

  // The C source is written only after every gv file of the directory has parsed.
  return RunDatabaseJob(job, [&](Database& db) {
    std::vector<std::string> list;
    if (!ParseGvDirectory(directory, db, list)) return false;
    std::cout << "Generating definition file " << Quoted(gv_c) << "." << std::endl;
    if (!WriteGvSource(gv_c, list)) {
      std::cerr << "Error: Generate definition file failed." << std::endl;
      return false;
    }
    return true;
  });
}

}  // namespace brix
