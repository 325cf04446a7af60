// Reader of a platform configuration file: the type sizes and alignments, the packing limit, the
// enum rule and the byte order of one platform, filled into a PlatformDescription.
#pragma once

#include <cstdio>
#include <iostream>

#include "type_database.h"

namespace brix {

// Sets the twenty-two values to their defaults (a 32-bit little-endian target with 4-byte
// alignment of long long, double and long double, int enums).
void ResetPlatformConfig(PlatformDescription& description);

// Reads one configuration file (open, positioned at its start) to its end and overrides the values
// that it names; the caller resets `description` first. Returns 0 when the whole file was accepted.
// On the first lexical or grammatical error writes the single line "Error: Line N: syntax error" to
// `err` (N is the line on which the offending token ends) and returns non-zero; the values set before
// the error stay in `description`.
int ReadPlatformConfig(std::FILE* file, PlatformDescription& description, std::ostream& err = std::cerr);

}  // namespace brix
