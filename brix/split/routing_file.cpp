// Routing-file reader: runs the generated scanner and grammar over the file's text.
#include "routing_file.h"

#include <string>

#include "routing_context.h"
#include "routing_grammar.hpp"

typedef void* yyscan_t;
typedef struct yy_buffer_state* YY_BUFFER_STATE;
int route_yylex_init_extra(brix::RoutingContext* extra, yyscan_t* scanner);
int route_yylex_destroy(yyscan_t scanner);
YY_BUFFER_STATE route_yy_scan_bytes(const char* bytes, int length, yyscan_t scanner);

namespace brix {

void RoutingContext::Report(std::string_view message) {
  *err << line << ": " << message << std::endl;
  ++errors;
}

void RoutingContext::MarkPending() {
  if (!indexed) {
    // Ascending id order, the first module of a name wins.
    for (auto& [id, module] : *modules) by_name.emplace(module.name, &module);
    indexed = true;
  }
  for (const std::string& name : pending) {
    auto found = by_name.find(name);
    if (found != by_name.end()) {
      found->second->flag1 = 1;
    } else {
      Report("Invalid Module Name:" + name + "\n");
    }
  }
  pending.clear();
  texts.clear();
}

int ParseRoutingFile(std::string_view text, std::map<uint32_t, ModuleInfo>& modules, std::ostream& err) {
  RoutingContext ctx;
  ctx.modules = &modules;
  ctx.err = &err;
  yyscan_t scanner = nullptr;
  if (route_yylex_init_extra(&ctx, &scanner) != 0) {
    ctx.Report("out of memory");
    return ctx.errors;
  }
  // flex takes an int length: a text beyond it is read up to that length.
  const int length = text.size() > 0x7FFFFFF0u ? 0x7FFFFFF0 : static_cast<int>(text.size());
  route_yy_scan_bytes(text.data(), length, scanner);
  route_yyparse(scanner, &ctx);
  route_yylex_destroy(scanner);
  return ctx.errors;
}

}  // namespace brix
