// The protocol-stack trace job (-ps).
#include "ps_trace_job.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "database_job.h"
#include "host.h"
#include "jobs.h"
#include "ps_context.h"

namespace brix {
namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The letter of an argument in the header's signature.
char SignatureLetter(uint32_t type) {
  // Groups the codes as PsArgSize does: the char-sized codes give 'c', the short ones 'h', 8 gives
  // 's', 1 to 6 give 'd' and the rest give 'x'.
  switch (type) {
    case 0: case 9: case 15: return 'c';
    case 1: case 2: case 3: case 4: case 5: case 6: return 'd';
    case 8: return 's';
    case 10: case 11: case 12: case 13: case 14: case 16: return 'h';
    default: return 'x';
  }
}

// The module identifier enum of the -c job, by tag or through one typedef.
bool HasModuleEnum(const TypeDatabase& types) {
  // Follows at most one typedef from the configured name to an enum.
  const std::string& name = types.ModuleEnumName();
  if (types.FindEnum(name)) return true;
  const FieldInfo* alias = types.FindTypedef(name);
  return alias && types.FindEnum(alias->type_name);
}

}  // namespace

// Example: "x.cpp~" becomes "x.hpp", because any ".c" pair is replaced and "~" is removed. A run
// of three backslashes becomes two.
std::string RewritePsErrorLine(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '~') continue;
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (c == '.' && i + 1 < line.size() && line[i + 1] == 'c') {
      out += ".h";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

bool ParsePsDirectory(const std::string& directory, Database& db) {
  DefinitionWalkSpec walk;
  walk.directory = directory;
  walk.pattern = "*.ptr";
  walk.none_found = "There is not any trace definition file.";
  walk.parsed = " trace definition files parsed";
  walk.listing_failed = "Couldn't find next trace definition file.";
  // One context for all files: the line-marker values carry over from file to file.
  PsContext context;
  return WalkDefinitionFiles(walk, [&](const std::string&, std::FILE* file) {
    // Each file resets the context with the database and a sink that rewrites each error line to
    // standard error. A file counts as good only if the parser returns 0 and no error was
    // reported.
    context.Reset(&db, [](const std::string& line) { std::cerr << RewritePsErrorLine(line) << std::endl; });
    return ParsePsFile(context, file) == 0 && context.error_count() == 0;
  });
}

// For a trace "T" with argument codes 1 and 8, this writes "#define T_size "ds"" and "#define T
// T__enum,T_size", in db.ps_traces order.
bool WritePsHeader(const std::string& name, const Database& db) {
  return WriteGeneratedText(name, "", [&](std::FILE* f) {
    std::fprintf(f, "#ifndef PSTRC_Mainh_DEF_H\n");
    std::fprintf(f, "#define PSTRC_Mainh_DEF_H\n\n");
    std::string signature;
    for (const auto& [id, trace] : db.ps_traces) {
      const char* n = trace.name.c_str();
      std::fprintf(f, "// %s\n", n);
      signature = "\"";
      for (const PsArgSpec& arg : trace.args) signature += SignatureLetter(arg.type);
      signature += '"';
      std::fprintf(f, "#define %s_size %s\n", n, signature.c_str());
      std::fprintf(f, "#define %s %s__enum,%s_size\n\n", n, n, n);
    }
    std::fprintf(f, "\n#endif\n");
  });
}

int PsTraceJob(int argc, char** argv) {
  // argv[2] is the output, argv[3] the info file, argv[4] the trace directory and argv[5] the
  // header; any other count returns -1 before anything runs.
  if (argc != 6) return -1;
  DatabaseJobSpec job;
  job.output_file = argv[2];
  job.info_file = argv[3];
  const std::string directory = host::DirectoryArgument(argv[4]);
  const std::string header = argv[5];
  job.directories = {directory};
  job.verify_and_seal = true;

  return RunDatabaseJob(job, [&](Database& db) {
    // The module enum is checked before any file is parsed, so a bad info file stops the job
    // without reading traces.
    if (!HasModuleEnum(db.target_types)) {
      std::cerr << "Incorrect information file. module ID definition is not included." << std::endl;
      return false;
    }
    if (!ParsePsDirectory(directory, db)) return false;
    std::cout << "Generating definition file " << Quoted(header) << "." << std::endl;
    if (!WritePsHeader(header, db)) {
      std::cerr << "Generate definition file failed." << std::endl;
      return false;
    }
    return true;
  });
}

}  // namespace brix
