// Routing-file reader: runs the generated scanner and grammar over the file's text.
#include "routing_file.h"

#include <string>

#include "routing_context.h"
#include "routing_grammar.hpp"

int route_yylex_init_extra(brix::RoutingContext* extra, yyscan_t* scanner);
int route_yylex_destroy(yyscan_t scanner);
yy_buffer_state* route_yy_scan_buffer(char* base, size_t size, yyscan_t scanner);

namespace brix {

// Clears all per-parse state, including the name index, so the next MarkPending rebuilds by_name
// from the new module table.
void RoutingContext::Reset(std::map<uint32_t, ModuleInfo>& modules_to_mark, ErrorSink sink) {
  modules = &modules_to_mark;
  errors = std::move(sink);
  line = 1;
  texts.clear();
  pending.clear();
  by_name.clear();
  indexed = false;
}

void RoutingContext::Report(std::string_view message) { errors(std::to_string(line) + ": " + std::string(message)); }

// The index is built on first use. emplace keeps the first entry, so with TASK_CC at ids 2 and 7
// only 2 is marked. The keys are views into the module names in the map.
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
      // The line is the scanner's current one, already past the token that ended the section.
      Report("Invalid Module Name:" + name + "\n");
    }
  }
  pending.clear();
  texts.clear();
}

int ParseRoutingFile(std::string_view text, std::map<uint32_t, ModuleInfo>& modules, std::ostream& err) {
  RoutingContext ctx;
  ctx.Reset(modules, [&err](const std::string& line) { err << line << std::endl; });
  ScannerText input;
  input.Assign(text);
  RunLanguage<RoutingContext>(BRIX_LANGUAGE(route_yy), ctx, input);
  // The result is the number of errors sent to the sink.
  return ctx.errors.count();
}

}  // namespace brix
