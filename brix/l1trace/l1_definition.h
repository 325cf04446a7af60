// The layer-1 trace definition language: one file per firmware module, read into an L1Module and the
// module's L1ModuleOptions.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "language.h"
#include "l1_text.h"

namespace brix::l1 {

// What a definition file says beyond the stored module.
struct L1ModuleOptions {
  uint8_t internal_memory = 0;                // TCMON: the filter array lives in internal memory
  std::vector<std::string> read_level_names;  // in file order, duplicates kept
  std::string read_level_module;              // the module name when a read-level section is present
};

// Receives each error as one complete line, and counts them.
using brix::ErrorSink;

// The parse state of one definition file; the scanner and grammar work on it.
class L1DefinitionContext {
 public:
  // Starts a file: its actions fill `module` and `options`, its position counts in `position`.
  void Reset(L1Module& module, L1ModuleOptions& options, std::string file_name, TextPosition& position,
             ErrorSink sink) {
    module_ = &module;
    options_ = &options;
    file_name_ = std::move(file_name);
    position_ = &position;
    sink_ = std::move(sink);
    texts_.clear();
  }

  TextPosition& position() { return *position_; }
  int errors() const { return sink_.count(); }
  // Keeps a token's text for the grammar until the parse ends.
  const std::string* Keep(const char* text, size_t length) { return &texts_.emplace_back(text, length); }

  // Reports "\"FILE\", line L: brix error: column C: MESSAGE" at the current position.
  void Report(const std::string& message);

  // The actions of the grammar.
  void DefaultSection(const std::string& name, int module_on, int task_buffer, int internal_memory);
  void ReadLevelName(const std::string& name) { options_->read_level_names.push_back(name); }
  void ReadLevelSectionEnd() { options_->read_level_module = module_->name; }
  void ClassDefinition(const std::string& name, int on);
  void StringDefinition(const std::string& text);
  void StringCategory(const std::string& name, uint32_t count) {
    module_->string_categories.push_back({name, count});
  }
  void MessageDefinition(int level, const std::string& name, const std::string& class_name,
                         const std::string& format);

 private:
  L1Module* module_ = nullptr;
  L1ModuleOptions* options_ = nullptr;
  std::string file_name_;
  TextPosition* position_ = nullptr;
  ErrorSink sink_;
  std::deque<std::string> texts_;
};

// Parses one definition file's text (carriage returns before line feeds already dropped) into
// `module` and `options` (both fresh). Sets the line to 1; the column runs on in `position`. Every
// error goes to `sink`; returns their number (0 when the file is good).
int ParseL1Definition(std::string_view text, const std::string& file_name, TextPosition& position,
                      L1Module& module, L1ModuleOptions& options, const ErrorSink& sink);

}  // namespace brix::l1
