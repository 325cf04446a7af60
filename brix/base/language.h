// The one way every flex/bison language of brix is run: init the scanner with the parse context, hand it
// the text held in memory, parse, destroy. Also the error sink that every language reports through.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

struct yy_buffer_state;

namespace brix {

// Receives the error lines of a parse, one complete line per call, and counts them.
class ErrorSink {
 public:
  using Output = std::function<void(const std::string& line)>;

  ErrorSink() = default;
  // Any line consumer (or nullptr: lines are only counted).
  template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, ErrorSink> && std::is_constructible_v<Output, F>)
  ErrorSink(F&& output) : output_(std::forward<F>(output)) {}  // NOLINT(google-explicit-constructor)

  void operator()(const std::string& line) {
    ++count_;
    if (output_) output_(line);
  }
  int count() const { return count_; }

 private:
  Output output_;
  int count_ = 0;
};

// Bison's message for an exhausted parse stack ("memory exhausted") is "yacc stack overflow" in every
// language; any other message is returned as it is.
const char* ParserMessage(const char* message);

// A whole input held in memory for a flex scanner to read in place: the text followed by the two zero
// bytes that end a scanner buffer. Reading in place keeps a token of any length linear; a streamed
// buffer rescans a long token after every refill.
struct ScannerText {
  std::unique_ptr<char[]> data;
  size_t size = 0;  // including the two closing zero bytes

  // Reads the rest of `file`; false on a read error.
  bool Read(std::FILE* file);
  // A copy of `text`.
  void Assign(std::string_view text);
  void Clear() {
    data.reset();
    size = 0;
  }
  // Whether a scanner can take the text: flex keeps buffer lengths in an int.
  bool FitsScanner() const;
  // The offset of the first NUL byte of the text; its length when there is none.
  size_t FirstNul() const;
};

// The generated functions of one language. Every grammar has the one calling style
// `%param {yyscan_t scanner} %parse-param {Context* ctx}` and every scanner the extra type Context*.
template <typename Context>
struct Language {
  int (*init)(Context* extra, void** scanner);
  yy_buffer_state* (*scan_buffer)(char* base, size_t size, void* scanner);
  int (*parse)(void* scanner, Context* ctx);
  int (*destroy)(void* scanner);
  // A NUL byte is an ordinary byte that no rule accepts: the text is scanned up to it, and there the
  // scanner hands the grammar kNulToken instead of the end of the input, a syntax error at its
  // position. (Off only for the NVRAM language, whose scanner reads NUL bytes outside its blocks
  // alone, as the C reader does around it.)
  bool nul_is_error = true;
};

// The token a scanner returns where the text stops at a NUL byte: no grammar has a rule for it.
constexpr int kNulToken = 1;

// Every scanner's tokens pass here: the end of a text cut at a NUL byte becomes kNulToken once.
int LanguageToken(int token);

// While alive, the scanner's end of input on this thread stands for a NUL byte (a runner is never
// re-entered from a grammar action).
class NulEndsText {
 public:
  explicit NulEndsText(bool active);
  ~NulEndsText();
  NulEndsText(const NulEndsText&) = delete;
  NulEndsText& operator=(const NulEndsText&) = delete;

 private:
  bool before_;
};

// Defines the scanner function `<prefix>lex` that the grammar calls, over the rules function
// `<prefix>lex_rules` (the scanner's YY_DECL).
#define BRIX_LANGUAGE_LEXER(prefix, stype)                         \
  int prefix##lex(stype* yylval_param, void* yyscanner) {          \
    return brix::LanguageToken(prefix##lex_rules(yylval_param, yyscanner)); \
  }

// The functions of the language whose flex and bison prefix is `prefix` (as un_yy).
#define BRIX_LANGUAGE(prefix) \
  { prefix##lex_init_extra, prefix##_scan_buffer, prefix##parse, prefix##lex_destroy }

// Runs `language` over `text` with `ctx` (already Reset). A text the scanner cannot take and a
// scanner that cannot start are reported through ctx.Report. Returns bison's result: 0 when the
// grammar accepted the text.
template <typename Context>
int RunLanguage(const Language<Context>& language, Context& ctx, ScannerText& text) {
  if (!text.FitsScanner()) {
    ctx.Report("input too large");
    return 1;
  }
  // A NUL byte ends the text the scanner sees: it never rescans a token at each NUL byte inside it.
  const size_t nul = language.nul_is_error ? text.FirstNul() : text.size - 2;
  const bool cut = nul < text.size - 2;
  if (cut) text.data[nul + 1] = 0;
  const NulEndsText nul_end(cut);
  void* scanner = nullptr;
  if (language.init(&ctx, &scanner) != 0) {
    ctx.Report("out of memory");
    return 1;
  }
  int result = 1;
  if (language.scan_buffer(text.data.get(), nul + 2, scanner)) {
    result = language.parse(scanner, &ctx);
  } else {
    ctx.Report("out of memory");
  }
  language.destroy(scanner);
  return result;
}

// The same over the rest of `file`, read into memory first; a read error is reported.
template <typename Context>
int RunLanguage(const Language<Context>& language, Context& ctx, std::FILE* file) {
  ScannerText text;
  if (!text.Read(file)) {
    ctx.Report("input in flex scanner failed");
    return 1;
  }
  return RunLanguage(language, ctx, text);
}

}  // namespace brix
