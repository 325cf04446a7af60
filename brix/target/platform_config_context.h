// State shared by the configuration scanner and grammar for one read.
#pragma once

#include "scanner_text.h"
#include "type_database.h"

namespace brix {

// The position counters come from TextPosition: line and column of the text read so far.
struct PlatformConfigContext : TextPosition {
  PlatformDescription* dest = nullptr;
  const char* error = nullptr;  // the first parser message, if any
};

}  // namespace brix
