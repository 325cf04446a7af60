// libFuzzer target: global-variable definition text resolved against a small type model, then the
// address table written.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_brix_model.h"
#include "global_var_job.h"
#include "gv_context.h"
#include "gv_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brix::Database db = brix::fuzz::Model();
  std::vector<std::string> list;
  brix::GvContext context;
  context.Reset(&db, &list, [](const std::string&) {});
  std::string text(reinterpret_cast<const char*>(data), size);
  std::FILE* f = size ? fmemopen(text.data(), text.size(), "r") : std::fopen("/dev/null", "r");
  brix::ParseGvFile(context, f);
  std::fclose(f);
  for (const auto& [name, record] : db.global_vars) {
    if (record.table_index >= list.size()) __builtin_trap();  // every record names a table entry
  }
  brix::WriteGvSource("/dev/null", list);
  return 0;
}
