// Runs the generated NVRAM scanner and grammar over one file, or over the blocks of it that the C
// scanner noted.
#include "nvram_parser.h"

#include "nvram_grammar.hpp"
#include "language.h"

int nvram_yylex_init_extra(brix::NvramContext* extra, yyscan_t* scanner);
yy_buffer_state* nvram_yy_scan_buffer(char* base, size_t size, yyscan_t scanner);
int nvram_yylex_destroy(yyscan_t scanner);
bool nvram_yy_switch_text(char* base, size_t size, yyscan_t scanner);
bool nvram_block_reads_alone(char* base, size_t size);

namespace brix {
namespace {

// `text` followed by the two zero bytes that end a scanner buffer.
void ScannerCopy(std::string& into, const std::string& text) {
  into.assign(text);
  into.append(2, '\0');
}

}  // namespace

NvramParser::NvramParser() = default;
NvramParser::~NvramParser() = default;

void NvramParser::Prepare(Database& db, std::FILE* file, ErrorSink report) {
  context_.Reset(&db, std::move(report));
  file_ = file;
  blocks_ = nullptr;
  route_ = Route::kNone;
}

void NvramParser::Prepare(Database& db, const NvramBlocks& blocks, std::FILE* file, ErrorSink report) {
  Prepare(db, file, std::move(report));
  blocks_ = &blocks;
}

// The blocks stand for the text when the C scanner saw nothing outside them that this scanner reads
// otherwise, and each block, read alone, ends where it ends inside the text.
bool NvramParser::BlocksStandForText() const {
  if (!blocks_ || !blocks_->complete() || !blocks_->exact()) return false;
  std::string copy;
  for (const NvramBlock& block : blocks_->blocks()) {
    if (block.to_end) continue;  // read to the end of the text either way
    ScannerCopy(copy, block.text);
    if (!nvram_block_reads_alone(copy.data(), copy.size())) return false;
  }
  return true;
}

int NvramParser::Parse() {
  if (BlocksStandForText()) {
    route_ = Route::kBlocks;
    return ParseBlocks();
  }
  route_ = Route::kWholeText;
  // The whole text is read in place: a token of any length costs time in proportion to it.
  if (!file_) {
    context_.Report("input in flex scanner failed");
    return 1;
  }
  Language<NvramContext> language = BRIX_LANGUAGE(nvram_yy);
  language.nul_is_error = false;
  return RunLanguage(language, context_, file_);
}

// One grammar run over the blocks one after another, as over the whole text: the scanner starts on an
// empty text and moves to each block where the text before it ends.
int NvramParser::ParseBlocks() {
  yyscan_t scanner = nullptr;
  if (nvram_yylex_init_extra(&context_, &scanner) != 0) {
    context_.Report("out of memory");
    return 1;
  }
  const std::vector<NvramBlock>& blocks = blocks_->blocks();
  size_t next = 0;
  ScannerCopy(texts_[0], std::string());
  context_.next_text = [&]() {
    if (next == blocks.size()) return false;
    const NvramBlock& block = blocks[next];
    std::string& text = texts_[(next + 1) % 2];
    ++next;
    ScannerCopy(text, block.text);
    context_.EnterBlock(block);
    return nvram_yy_switch_text(text.data(), text.size(), scanner);
  };
  const int result = nvram_yy_switch_text(texts_[0].data(), texts_[0].size(), scanner) ? nvram_yyparse(scanner, &context_) : 1;
  context_.next_text = nullptr;
  nvram_yylex_destroy(scanner);
  return result;
}

}  // namespace brix
