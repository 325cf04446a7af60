// Runs the generated NVRAM scanner and grammar over one file.
#include "nvram_parser.h"

#include "nvram_grammar.hpp"
#include "scanner_text.h"

using yyscan_t = void*;
struct yy_buffer_state;
int nvram_yylex_init_extra(brix::NvramContext* extra, yyscan_t* scanner);
yy_buffer_state* nvram_yy_scan_buffer(char* base, size_t size, yyscan_t scanner);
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
  // The whole text is read in place: a token of any length costs time in proportion to it.
  ScannerText text;
  if (!text.Read(file_) || !nvram_yy_scan_buffer(text.data.get(), text.size, scanner)) {
    context_.Report("input in flex scanner failed\n");
    nvram_yylex_destroy(scanner);
    return 1;
  }
  int result = nvram_yyparse(context_, scanner);
  nvram_yylex_destroy(scanner);
  return result;
}

}  // namespace brix
