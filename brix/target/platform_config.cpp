// Platform configuration reader: defaults, then the statements of one file.
#include "platform_config.h"


#include "platform_config_context.h"
#include "platform_config_grammar.hpp"

// Entry points of the reentrant scanner, which carries the read's context as its extra data.
int pcfg_yylex_init_extra(brix::PlatformConfigContext* extra, yyscan_t* scanner);
int pcfg_yylex_destroy(yyscan_t scanner);
yy_buffer_state* pcfg_yy_scan_buffer(char* base, size_t size, yyscan_t scanner);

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
  // Enum mode 1 is what ENUM_DEFAULT_USE TRUE sets; FALSE sets 0.
  d.enum_mode = 1;
  // The type code for int enums; CHAR is 2, SHORT is 4, and the unsigned forms add 0x8000.
  d.default_enum_type = 8;
  // Zero is little-endian; ENDIAN BIG sets 1.
  d.platform_extra = 0;
}

int ReadPlatformConfig(std::FILE* file, PlatformDescription& description, std::ostream& err) {
  PlatformConfigContext ctx;
  // Resetting the context restarts line counting at 1 for each file.
  ctx.Reset(description, [&err](const std::string& line) { err << line << std::endl; });
  // Statements write through ctx.dest as they are accepted, so values before an error remain.
  return RunLanguage<PlatformConfigContext>(BRIX_LANGUAGE(pcfg_yy), ctx, file);
}

}  // namespace brix
