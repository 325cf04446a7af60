// Runs the generated NVRAM scanner and grammar over one file.
#include "nvram_parser.h"

#include "nvram_grammar.hpp"

using yyscan_t = void*;
int nvram_yylex_init_extra(brix::NvramContext* extra, yyscan_t* scanner);
void nvram_yyset_in(std::FILE* in, yyscan_t scanner);
int nvram_yylex_destroy(yyscan_t scanner);

namespace brix {

NvramParser::NvramParser() = default;
NvramParser::~NvramParser() = default;

void NvramParser::Prepare(Database& db, std::FILE* file, NvramErrorCallback report) {
  context_.Reset(&db, std::move(report));
  file_ = file;
}

int NvramParser::Parse() {
  yyscan_t scanner = nullptr;
  if (nvram_yylex_init_extra(&context_, &scanner) != 0) {
    context_.Report("out of memory\n");
    return 1;
  }
  nvram_yyset_in(file_, scanner);
  int result = nvram_yyparse(context_, scanner);
  nvram_yylex_destroy(scanner);
  return result;
}

}  // namespace brix
