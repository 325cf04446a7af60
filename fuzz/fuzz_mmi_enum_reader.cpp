// Fuzz target: the MMI line reader and enum analysis over arbitrary bytes, with the invariants of what
// they keep.
#include <cstdint>
#include <string_view>
#include <vector>

#include "mmi_enum_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using brix::mmi::CandidateEnum;
  std::vector<CandidateEnum> found;
  brix::mmi::MmiEnumReader reader;
  reader.Text(std::string_view(reinterpret_cast<const char*>(data), size), found);
  for (const CandidateEnum& e : found) {
    if (e.screens.empty() && e.events.empty()) __builtin_trap();  // only kept enums are returned
    // The two lists are the declaration-order list split by role.
    std::vector<std::string> screens, events;
    for (const CandidateEnum::Id& id : e.ids) {
      if (id.text.empty() || id.text.find_first_of(" \t\n") != std::string::npos) __builtin_trap();
      if (id.role == CandidateEnum::Role::kScreen) screens.push_back(id.text);
      if (id.role == CandidateEnum::Role::kEvent) events.push_back(id.text);
    }
    if (screens != e.screens || events != e.events) __builtin_trap();
  }
  return 0;
}
