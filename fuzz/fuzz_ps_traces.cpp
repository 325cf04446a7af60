// libFuzzer target: protocol-stack trace definition text, parsed twice into one database (so that
// the second parse replaces the first one's modules), then the header written.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_brix_model.h"
#include "ps_context.h"
#include "ps_trace_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brix::Database db = brix::fuzz::Model();
  brix::PsContext context;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int pass = 0; pass < 2; ++pass) {
    context.Reset(&db, [](const std::string& line) { (void)brix::RewritePsErrorLine(line); });
    std::FILE* f = size ? fmemopen(text.data(), text.size(), "r") : std::fopen("/dev/null", "r");
    brix::ParsePsFile(context, f);
    std::fclose(f);
  }
  brix::WritePsHeader("/dev/null", db);
  return 0;
}
