// State shared by the configuration scanner and grammar for one read.
#pragma once

#include <string>

#include "language.h"
#include "scanner_text.h"
#include "type_database.h"

namespace brix {

// The position counters come from TextPosition: line and column of the text read so far.
struct PlatformConfigContext : TextPosition {
  PlatformDescription* dest = nullptr;
  ErrorSink errors;  // "Error: Line N: MESSAGE" lines

  // Starts a read into `description` (its values are overridden statement by statement).
  void Reset(PlatformDescription& description, ErrorSink sink) {
    static_cast<TextPosition&>(*this) = TextPosition{};
    dest = &description;
    errors = std::move(sink);
  }
  void Report(const std::string& message) { errors("Error: Line " + std::to_string(line) + ": " + message); }
};

}  // namespace brix
