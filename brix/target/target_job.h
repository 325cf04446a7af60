// The target information job (-c): builds a new information file and an enum file from the firmware's
// preprocessed header and the target and PC platform configuration files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "database.h"
#include "output_file.h"
#include "nvram_blocks.h"

namespace brix {

// The job entry (option -c): argv[2] the preprocessed header, argv[3] and argv[4] the target and PC
// configuration files, argv[5] the database to write, argv[6] the enum file to write, optionally
// argv[7] and argv[8] the hardware and software version texts. Returns 0, -1 for a wrong argument
// count, -2 after a reported error; a missing input file ends the process with exit status -1.
int TargetInfoJob(int argc, char** argv);

// The steps of the job that work on the database alone, after both header parses. Each prints its
// own error on standard error and returns false when the job must stop.
namespace target_steps {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a text input or output file by the name the user typed; a directory counts as a file that
// cannot be opened (null).
File OpenText(const std::string& name, const char* mode);

// The four tst_* header structures, tst_command_type and the carrier of each of its commands.
bool CheckTestHeaders(const TypeDatabase& target);
// Ties every message id of the message enum to its carrier typedef (both steps, both platforms).
bool CollectMessages(Database& db);
// Adds the hardware and software version entries to the typedefs of both platforms.
void AddVersionEntries(Database& db, const std::string& hw_version, const std::string& sw_version);
// The modules of "module_type", then those of "custom_module_type" replacing a module of the same id;
// the custom enum may be absent unless `custom_required`.
bool CollectModules(Database& db, bool custom_required = false);
bool CollectTraceClasses(Database& db);
bool CollectSaps(Database& db);

// Prints `start_line` and reads the NVRAM data of the header into `db`: only the blocks that the C
// scanner noted in `blocks` when they stand for the whole text, else the header from its start. Prints
// each error line on standard error; after any, prints `failure_line` and returns false.
bool ParseNvramData(std::FILE* header, const NvramBlocks& blocks, Database& db, const char* start_line,
                    const char* failure_line);

// One line per enumeration constant: the name, blanks up to column 70, the value. False on a write
// error.
bool WriteEnumFile(std::FILE* file, const TypeDatabase& target);
// Writes the enum file between its "Creating file" and "Create file ... successfully. " lines and
// renames it into place; a failure prints "Error: Creat NAME failed" instead of the success line. The
// file is opened (host::OutputFile) where the job opens its inputs, so that one that cannot be created
// stops the job early, and a job that fails before this step leaves the previous enum file as it was.
bool CreateEnumFile(host::OutputFile& file, const std::string& name, const TypeDatabase& target);

}  // namespace target_steps

}  // namespace brix
