// The routing file of a split firmware: sections "[MNT]" and "[TARGET]" of module names. The names of
// the MNT sections are marked (flag1 = 1) in a module table.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string_view>

#include "database.h"

namespace brix {

// Parses `text` and marks the modules named in its MNT sections. Every error is reported on `err` as
// "LINE: MESSAGE" and flushed; the parse goes on after an unknown module name and stops at the first
// syntax error. Returns the number of errors reported (0 when the file is good).
int ParseRoutingFile(std::string_view text, std::map<uint32_t, ModuleInfo>& modules, std::ostream& err);

}  // namespace brix
