// The C text that the -l1 job writes for the firmware: per module a header of trace macros and a
// source of send functions; for the set a header including every module header and the filter table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database.h"
#include "l1_definition.h"

namespace brix::l1 {

// At most this many modules take part in layer-1 tracing.
inline constexpr size_t kMaxModules = 86;

// The bytes that open every trace of message `message` of the module at 0-based `position`: one byte
// for positions 0 to 6 (5 bits of message index), two for 7 to 21 (6 bits), three from 22 on (8 bits).
struct HeaderBytes {
  int count = 0;
  uint8_t bytes[3] = {};
};
HeaderBytes MessageHeader(uint32_t position, uint32_t message);
// The inverse: module position, message index and header length of the first `available` bytes of a
// trace. False when they are too few or no header of that form begins with them.
bool ReadMessageHeader(const uint8_t* bytes, size_t available, uint32_t& position, uint32_t& message,
                       int& count);

// The messages a module at 1-based position `n` may have, and the text that says so when it has more.
uint32_t MessageLimit(size_t n);
const char* MessageLimitText(size_t n);

// Path rules of the job: "\" and "/" both separate directories.
std::string DirectoryOf(const std::string& path);     // up to and including the last separator
std::string FileNameOf(const std::string& path);      // after the last separator
std::string ChangeExtension(const std::string& path, const std::string& extension);
std::string StemOf(const std::string& path);          // the file name up to its last "."; all of it without one

// What the generators share about the run.
struct GenerationSettings {
  std::string config_symbol;    // the preprocessor symbol that guards the trace code
  std::string all_header_name;  // file name of the all-modules header
};

std::string ModuleHeaderText(const L1Module& module, const GenerationSettings& settings);
std::string ModuleSourceText(const L1Module& module, const L1ModuleOptions& options, uint32_t position,
                             const GenerationSettings& settings);
std::string AllModulesHeaderText(const std::string& stem, const std::vector<std::string>& header_names);
std::string FilterTableText(const std::vector<L1Module>& modules, const GenerationSettings& settings);

}  // namespace brix::l1
