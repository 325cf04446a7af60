// The header parse driver: turns one preprocessed C header into the records of a TypeDatabase, for
// one platform or for two.
//
// Each platform's parse clears the database's `errors`, prints "Start Parsing: HH:MM:SS" to standard
// output, runs the scanner and grammar over the text, and, when no error line was produced, stores the
// structures, unions, enums, enumerators and typedefs in two phases (printing "Phase 1: ..." and
// "Phase 2: ..."), checking that every referenced tag and typedef exists. Its count of error lines,
// which the caller prints, is non-zero when the header was not read (or some records were dropped by
// the reference check). One platform: TypeDatabase::ParseHeader(FILE*) (declared in type_database.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "nvram_blocks.h"
#include "parse_context.h"
#include "type_database.h"

namespace brix {

class TokenTape;

// Runs the scanner and grammar over `file` with a context already Reset, sizeof values under
// `description`; messages go to the error list given to Reset, the tokens to `record` when given and
// to `trace` (a test's) when given. Returns the grammar's result (0 accepted). Used by ParseHeader
// and by tests that look at the working tables.
int RunDeclarationParser(ParseContext& ctx, const PlatformDescription& description, std::FILE* file, TokenTape* record = nullptr,
                         std::vector<TracedToken>* trace = nullptr);

// How the second platform's parse of a header was done.
enum class SecondParse : uint8_t {
  kNotRun,        // the caller stopped after the first
  kSharedTables,  // every sizeof agreed: the first parse's working tables serve as they are
  kReplayed,      // the first scan's tokens went through the grammar again
  kRescanned,     // the text was scanned again
};
const char* RouteName(SecondParse route);

// Reads the header in `file` (from its current position) once and parses it for two platforms, each
// under the description its database holds: into `first`, then into `second` (either may already
// hold records; a name already present keeps its record). After each platform's records are stored,
// `done(types, error_count)` is called; when it returns false the work ends there. Returns the route
// the second parse took.
//
// The grammar asks the platform only for sizeof values (SizeOfAnswers), so the route is decided here
// alone: while the first parse runs, every sizeof is also answered under the second description; when
// all answers agree and the first parse reported nothing, the second takes the same working tables.
// Otherwise the tokens the first scan gave the grammar are replayed under the second description; a
// replay that reports anything is dropped and the text scanned again, so that every message keeps
// the line and column the scanner gives it. `replay` false scans again instead (benchmarks compare).
// `nvram_blocks`, when given, receives where the first scan found the NVRAM blocks it skipped.
SecondParse ParseForTwoPlatforms(std::FILE* file, TypeDatabase& first, TypeDatabase& second,
                                 const std::function<bool(TypeDatabase& types, int error_count)>& done, bool replay = true,
                                 NvramBlocks* nvram_blocks = nullptr);

}  // namespace brix
