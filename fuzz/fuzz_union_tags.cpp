// libFuzzer target: union-tag text checked against a small type model.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_brix_model.h"
#include "union_tag_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brix::Database db = brix::fuzz::Model();
  brix::UnionTagContext context;
  // The error callback discards every reported line, so this target runs the parser against the
  // model without any error output.
  context.Reset(&db, [](const std::string&) {});
  std::string text(reinterpret_cast<const char*>(data), size);
  // Empty input reads from /dev/null rather than from a zero-length memory stream, so the parser
  // still gets a stream that is at end of file.
  std::FILE* f = size ? fmemopen(text.data(), text.size(), "r") : std::fopen("/dev/null", "r");
  brix::ParseUnionTagFile(context, f);
  std::fclose(f);
  return 0;
}
