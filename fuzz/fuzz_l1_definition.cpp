// Fuzz target: the layer-1 trace definition language with its format texts, and the generators over
// whatever module a good parse yields.
#include <cstdint>
#include <string>

#include "l1_codegen.h"
#include "l1_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  brix::L1Module module;
  brix::l1::L1ModuleOptions options;
  brix::l1::TextPosition position;
  int lines = 0;
  const int errors = brix::l1::ParseL1Definition(text, "f.l1tr", position, module, options,
                                                 [&lines](const std::string&) { ++lines; });
  // Every counted error was reported as one line.
  if (errors != lines) __builtin_trap();
  if (errors == 0) {
    const brix::l1::GenerationSettings settings{"SYM", "all.h"};
    for (const brix::L1Message& m : module.messages) {
      if (m.class_index < 0) __builtin_trap();
    }
    brix::l1::ModuleHeaderText(module, settings);
    brix::l1::ModuleSourceText(module, options, static_cast<uint32_t>(size % 86), settings);
  }
  return 0;
}
