// Platform configuration reader: defaults, then the statements of one file.
#include "platform_config.h"

#include <cstring>

#include "platform_config_context.h"
#include "platform_config_grammar.hpp"

typedef void* yyscan_t;
int pcfg_yylex_init_extra(brix::PlatformConfigContext* extra, yyscan_t* scanner);
int pcfg_yylex_destroy(yyscan_t scanner);
void pcfg_yyset_in(FILE* in, yyscan_t scanner);

namespace brix {

void ResetPlatformConfig(PlatformDescription& d) {
  d.char_size = 1;
  d.short_size = 2;
  d.int_size = 4;
  d.long_size = 4;
  d.long_long_size = 8;
  d.float_size = 4;
  d.double_size = 8;
  d.long_double_size = 8;
  d.pointer_size = 4;
  d.char_align = 1;
  d.short_align = 2;
  d.int_align = 4;
  d.long_align = 4;
  d.long_long_align = 4;
  d.float_align = 4;
  d.double_align = 4;
  d.long_double_align = 4;
  d.pointer_align = 4;
  d.max_align = 4;
  d.enum_mode = 1;
  d.default_enum_type = 8;
  d.platform_extra = 0;
}

int ReadPlatformConfig(std::FILE* file, PlatformDescription& description, std::ostream& err) {
  PlatformConfigContext ctx;
  ctx.dest = &description;
  yyscan_t scanner = nullptr;
  if (pcfg_yylex_init_extra(&ctx, &scanner) != 0) {
    err << "Error: Line " << ctx.line << ": syntax error" << std::endl;
    return 1;
  }
  pcfg_yyset_in(file, scanner);
  const int result = pcfg_yyparse(scanner, &ctx);
  pcfg_yylex_destroy(scanner);
  if (result != 0) {
    // The parser's only messages are the syntax error and the exhausted stack.
    const bool overflow = ctx.error && std::strcmp(ctx.error, "syntax error") != 0;
    err << "Error: Line " << ctx.line << ": " << (overflow ? "yacc stack overflow" : "syntax error") << std::endl;
  }
  return result;
}

}  // namespace brix
