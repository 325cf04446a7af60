// Runs the generated protocol-stack trace scanner and grammar over one file.
#include "ps_context.h"
#include "ps_grammar.hpp"

using yyscan_t = void*;
int ps_yylex_init_extra(brix::PsContext* extra, yyscan_t* scanner);
void ps_yyset_in(std::FILE* in, yyscan_t scanner);
int ps_yylex_destroy(yyscan_t scanner);

namespace brix {

int ParsePsFile(PsContext& context, std::FILE* file) {
  yyscan_t scanner = nullptr;
  if (ps_yylex_init_extra(&context, &scanner) != 0) {
    context.Report("out of memory");
    return 1;
  }
  ps_yyset_in(file, scanner);
  int result = ps_yyparse(context, scanner);
  ps_yylex_destroy(scanner);
  return result;
}

}  // namespace brix
