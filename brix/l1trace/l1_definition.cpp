// The actions of the layer-1 trace definition grammar and the parse of one file.
#include "l1_definition.h"

#include <algorithm>

#include "l1_format.h"

namespace brix::l1 {

// Filter bytes 1 to 4 hold one on-bit per class, 32 bits in all, while byte 0 holds the module's
// own on flag.
constexpr size_t kMaxClasses = 32;
constexpr size_t kMaxStrings = 256;

// Line and column come from the shared position at the moment the action runs, so an error points
// just past the last token read, not at the start of the rule.
void L1DefinitionContext::Report(const std::string& message) {
  sink_("\"" + file_name_ + "\", line " + std::to_string(position_->line) + ": brix error: column " +
        std::to_string(position_->column) + ": " + message);
}

void L1DefinitionContext::DefaultSection(const std::string& name, int module_on, int task_buffer,
                                         int internal_memory) {
  module_->name = name;
  module_->filter[0] = module_on ? 1 : 0;
  module_->task_buffer = static_cast<uint32_t>(task_buffer);
  options_->internal_memory = static_cast<uint8_t>(internal_memory);
}

void L1DefinitionContext::ClassDefinition(const std::string& name, int on) {
  // A duplicate is reported but still appended, so later class indexes count it too.
  if (std::find(module_->classes.begin(), module_->classes.end(), name) != module_->classes.end()) {
    Report("Class redefined.");
  }
  module_->classes.push_back(name);
  const size_t n = module_->classes.size();
  if (n > kMaxClasses) Report("Too many classes in this module.");
  // Class n takes bit (n - 1) % 8 of filter byte 1 + (n - 1) / 8: the third class sets bit 2 of
  // byte 1, giving 0x04. Classes past 32 are kept but set no bit.
  if (on && n <= kMaxClasses) module_->filter[1 + (n - 1) / 8] |= static_cast<uint8_t>(1u << ((n - 1) % 8));
}

void L1DefinitionContext::StringDefinition(const std::string& text) {
  module_->strings.push_back(text);
  // The string is kept anyway, and each one past the limit reports again.
  if (module_->strings.size() > kMaxStrings) Report("Too many string definitions in this module.");
}

void L1DefinitionContext::MessageDefinition(int level, const std::string& name, const std::string& class_name,
                                            const std::string& format) {
  L1Message message;
  message.name = name;
  if (std::any_of(module_->messages.begin(), module_->messages.end(),
                  [&](const L1Message& m) { return m.name == name; })) {
    Report("Message redefined.");
  }
  // The class index is the first matching position. An unknown class stores -1, and the message is
  // still added.
  auto cls = std::find(module_->classes.begin(), module_->classes.end(), class_name);
  if (cls == module_->classes.end()) {
    message.class_index = -1;
    Report("Invalid class id");
  } else {
    message.class_index = static_cast<int32_t>(cls - module_->classes.begin());
  }
  // A failed format keeps whatever arguments it had appended, and the message is stored with them.
  if (!ParseFormat(format, message)) Report("Format string error.");
  message.level = static_cast<uint32_t>(level);
  module_->messages.push_back(std::move(message));
}

}  // namespace brix::l1
