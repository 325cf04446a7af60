// The format sub-language of protocol-stack traces: a printf-like format turned into the display text
// (one "%" per conversion) and the typed argument list of a PsTrace. Written by hand, not with flex and
// bison: a format is one quoted token of the trace language, read character by character in three modes,
// and a scanner run per token would cost more than the text.
#pragma once

#include <cstdint>
#include <string>

#include "database.h"

namespace brix {

struct PsTypeSizes {
  uint32_t char_size = 1;
  uint32_t short_size = 2;
  uint32_t int_size = 4;
};

// The bytes an argument of type code `type` takes in a trace (0 for a string, 4 bytes' worth of an int
// for an unknown code).
uint32_t PsArgSize(uint32_t type, const PsTypeSizes& sizes);

// Reads `format` (the quoted text, escapes as written) into `trace`: appends its PsArgSpecs, adds to
// argument_bytes and sets display_text (at most 512 characters). `line_breaks` gets the number of
// "\n" escapes. Returns false on an invalid format after printing "syntax error\r\n"; prints
// "Warning: enum type NAME is not in database\r\n" for an unknown enum conversion. Both go to
// standard output.
bool ParsePsFormat(const std::string& format, PsTrace& trace, const PsTypeSizes& sizes,
                   const TypeDatabase& types, int& line_breaks);

}  // namespace brix
