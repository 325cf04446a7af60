// The custom and MMI application information job (-cm mode 0, -ap mode 1): folds a further header's
// types, modules, SAPs and NVRAM items, and optionally the MMI screen and event identifiers, into an
// existing information file.
#pragma once

#include <cstdio>

#include "database.h"
#include "nvram_blocks.h"

namespace brix {

// argv[2] the database to write, argv[3] the information file, argv[4] the custom header, argv[5] the
// enum file; with 8 arguments argv[6] and argv[7] the hardware and software version texts; with 9,
// argv[7] the prefix of the screen-identifier debug file and argv[8] the MMI source path. Returns 0,
// -1 for a wrong argument count or mode, -2 after a reported error; a missing input ends the process
// with exit status -1.
int CustomInfoJob(int argc, char** argv, int mode);

namespace custom_steps {

enum class Mode { kCustom = 0, kApplication = 1 };

// Parses the header (open, at its start) into both type models of `custom`, laid out by the
// descriptions they already hold; prints the error lines and "Error: Reading custom_data error!" on a
// failure, "Reading custom_data succeeded." on success. `nvram_blocks` receives where the scan found the
// NVRAM blocks.
bool ParseCustomTypes(std::FILE* header, Database& custom, NvramBlocks& nvram_blocks);

// Gives the generated names of anonymous records the marker of the mode (struct_gename becomes
// struct_cmname or struct_apname, and so on for unions and enums).
void RenameAnonymousTypes(TypeDatabase& types, Mode mode);

// Merges the custom records into `into`: a typedef replaces one of the same name together with the
// record that one named; records replace records of the same name; enum_values is rebuilt. The custom
// records are moved over; `custom` is left empty.
void MergeTypes(TypeDatabase& into, TypeDatabase&& custom);

// Inserts the custom NVRAM items, replacing (and reporting) items of the same LID name.
void MergeNvramItems(ModuleTable& into, const ModuleTable& custom);

}  // namespace custom_steps

}  // namespace brix
