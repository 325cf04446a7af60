// Runs the generated global-variable scanner and grammar over one file.
#include "gv_parser.h"

#include "gv_grammar.hpp"

using yyscan_t = void*;
int gv_yylex_init_extra(brix::GvContext* extra, yyscan_t* scanner);
void gv_yyset_in(std::FILE* in, yyscan_t scanner);
int gv_yylex_destroy(yyscan_t scanner);

namespace brix {

int ParseGvFile(GvContext& context, std::FILE* file) {
  yyscan_t scanner = nullptr;
  if (gv_yylex_init_extra(&context, &scanner) != 0) {
    context.Report("out of memory");
    return 1;
  }
  gv_yyset_in(file, scanner);
  int result = gv_yyparse(context, scanner);
  gv_yylex_destroy(scanner);
  return result;
}

}  // namespace brix
