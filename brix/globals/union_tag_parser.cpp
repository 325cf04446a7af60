// Runs the generated union-tag scanner and grammar over one file.
#include "union_tag_context.h"
#include "union_tag_grammar.hpp"

using yyscan_t = void*;
int un_yylex_init_extra(brix::UnionTagContext* extra, yyscan_t* scanner);
void un_yyset_in(std::FILE* in, yyscan_t scanner);
int un_yylex_destroy(yyscan_t scanner);

namespace brix {

// The context is the scanner's extra data, so the scanner's actions reach its line counter and
// Keep. The scanner is destroyed whatever the parse returns. A failed init is reported and returns
// 1 without parsing.
int ParseUnionTagFile(UnionTagContext& context, std::FILE* file) {
  yyscan_t scanner = nullptr;
  if (un_yylex_init_extra(&context, &scanner) != 0) {
    context.Report("out of memory");
    return 1;
  }
  un_yyset_in(file, scanner);
  int result = un_yyparse(context, scanner);
  un_yylex_destroy(scanner);
  return result;
}

}  // namespace brix
