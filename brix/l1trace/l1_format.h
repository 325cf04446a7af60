// The format texts of layer-1 trace messages: a printf-like text whose conversions name the type and
// the presentation of each argument. Written by hand, not with flex and bison: a format is one quoted
// token of the definition language, read character by character in three modes, and a scanner run per
// token would cost more than the text.
#pragma once

#include <string_view>

#include "database.h"

namespace brix::l1 {

// Argument type codes of a conversion (the type letter) and their sizes in the trace buffer.
enum ArgType : uint32_t { kArgChar = 0, kArgByte = 1, kArgShort = 2, kArgFrame = 3, kArgLong = 4, kArgString = 5 };
uint32_t ArgSize(uint32_t type);

// Scans the text between the quotes of a message's format: appends one L1ArgSpec per conversion to
// message.args, adds the sizes to message.argument_bytes and sets message.display_text (each conversion
// shown as a single "%", escapes resolved). Returns false on an invalid format (message then partly
// filled); reports nothing itself.
bool ParseFormat(std::string_view quoted, L1Message& message);

}  // namespace brix::l1
