// The split-system job (-ss): two information files of one firmware, checked for consistency; the
// modules of the routing file's MNT sections are marked, the routing table C file is written, and the
// global-variable records of MNT modules take the second file's layout.
#pragma once

#include <cstdio>
#include <string>

#include "database.h"

namespace brix {

// The job entry (option -ss): argv[2] the output information file, argv[3] and argv[4] the target and
// MNT side information files, argv[5] the routing file, argv[6] the C file to generate. Returns 0 (also
// when the routing file is missing, then nothing is written), -1 for a wrong argument count, -2 after a
// reported error.
int SplitSystemJob(int argc, char** argv);

// The message-structure check: every message of `a` has a name in a's message enum, and its carrier
// structure agrees between `a` and `b` in everything but layout. Prints its lines; false on failure.
bool CheckMessageStructures(const Database& a, const Database& b);

// Writes the routing table of `db`'s modules (one bit per module id up to LAST_MOD_ID) as C text.
void WriteRoutingTable(std::FILE* out, const Database& db);

// Copies size, offset, path and field from `b` into every global-variable record of `a` whose module
// is marked for the MNT side, printing "Got a gv: NAME on MNT." for each. False when a record names a
// module that `a`'s module table lacks. Both maps must hold the same names (CompareDatabases).
bool CombineGlobalVars(Database& a, const Database& b);

}  // namespace brix
