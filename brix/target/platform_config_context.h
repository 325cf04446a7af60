// State shared by the configuration scanner and grammar for one read.
#pragma once

#include <cstdint>

#include "type_database.h"

namespace brix {

struct PlatformConfigContext {
  PlatformDescription* dest = nullptr;
  uint32_t line = 1;
  uint32_t column = 1;
  const char* error = nullptr;  // the first parser message, if any

  void Advance(const char* text, int length) {
    for (int i = 0; i < length; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 0;
      } else if (text[i] == '\t') {
        column += 4 - column % 4;
      } else {
        ++column;
      }
    }
  }
};

}  // namespace brix
