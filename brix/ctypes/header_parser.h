// The header parse driver: turns one preprocessed C header into the records of a TypeDatabase.
//
// Entry point: TypeDatabase::ParseHeader(FILE*) (declared in type_database.h). It clears `errors`,
// prints "Start Parsing: HH:MM:SS" to standard output, runs the scanner and grammar over the file,
// and, when no error line was produced, stores the structures, unions, enums, enumerators and
// typedefs in two phases (printing "Phase 1: ..." and "Phase 2: ..."), checking that every referenced
// tag and typedef exists. It returns the number of lines in `errors`, which the caller prints; any
// non-zero count means the header was not read (or some records were dropped by the reference check).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "parse_context.h"
#include "scanner_text.h"
#include "token_tape.h"

namespace brix {

// Runs the scanner and grammar over `file` with a context already Reset; messages go to the error
// list given to Reset. Returns the grammar's result (0 accepted). Used by ParseHeader and by tests
// that look at the working tables.
int RunDeclarationParser(ParseContext& ctx, std::FILE* file);

// A header read once and parsed for several platforms, as the -c job does for the target and the PC
// (TypeDatabase::ParseHeader(PreparedHeader&)). The first scan that reports nothing keeps the tokens
// it gave the grammar; a later parse replays them through the grammar with its own platform
// description, so only the values computed through sizeof differ, as they would between two scans.
// A replay that reports anything (an action's message or a syntax error) is dropped and the text is
// scanned instead, so that every message keeps the line and column the scanner gives it.
//
// When the descriptions of the parses are known in advance (PlanDescriptions), the parses through the
// shared context() need not run the grammar again: if every sizeof of a parse gives the same value
// under the next parse's description, the next parse takes the same working tables with the enums'
// base types of its own description (WorkingTables::WatchTwin). Otherwise it replays as above.
class PreparedHeader {
 public:
  // Reads the rest of `file` for `parses` parses: the text and the tokens are freed as soon as the
  // grammar of the last one is done, before its records are stored. A read failure, and any parse
  // beyond those, report "Input failure.".
  PreparedHeader(std::FILE* file, int parses);
  PreparedHeader(const PreparedHeader&) = delete;
  PreparedHeader& operator=(const PreparedHeader&) = delete;

  // Resets `ctx` with `description` and `errors` and runs the scanner (or the replay) and grammar;
  // returns the grammar's result (0 accepted).
  int Run(ParseContext& ctx, const PlatformDescription& description, std::vector<std::string>* errors);
  // The context the parses of this header share (made on first use): each parse resets it but keeps
  // the names, which a replay then hands out without interning them again.
  ParseContext& context();
  // Frees the shared context once no parse is left; called after the last parse's records are stored.
  void ReleaseContextIfDone();
  // The descriptions the parses will use, in order: each parse through context() then checks whether
  // the next one can take its working tables.
  void PlanDescriptions(std::vector<PlatformDescription> plan) { plan_ = std::move(plan); }
  // Frees the text and the tokens; later parses report "Input failure.".
  void Release();

  // How the parses so far were done: scanned, replayed, replays dropped for a scan, and parses that
  // took the previous parse's working tables.
  int shared_tables() const { return shared_tables_; }
  int scans() const { return scans_; }
  int replays() const { return replays_; }
  int dropped_replays() const { return dropped_replays_; }
  const TokenTape& tape() const { return tape_; }

 private:
  friend struct TokenTapeTestPeer;

  int RunOnce(ParseContext& ctx, const PlatformDescription& description, std::vector<std::string>* errors);
  int RunGrammar(ParseContext& ctx, const PlatformDescription& description, std::vector<std::string>* errors,
                 const PlatformDescription* twin);
  int Scan(ParseContext& ctx);
  int Replay(ParseContext& ctx);

  ScannerText text_;
  bool read_ok_ = false;
  bool recorded_ = false;  // tape_ holds every token of a parse that reported nothing
  int parses_left_;
  TokenTape tape_;
  std::unique_ptr<ParseContext> context_;
  std::vector<PlatformDescription> plan_;
  int parses_done_ = 0;
  bool tables_shareable_ = false;  // the shared context's tables serve the next planned description
  int scans_ = 0, replays_ = 0, dropped_replays_ = 0, shared_tables_ = 0;
};

}  // namespace brix
