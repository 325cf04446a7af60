/* Grammar of the protocol-stack trace definition files: module blocks of traces, each a name, a
   quoted format and an optional count of reserved lines. The actions hand everything to PsContext. */
%define api.pure full
%define api.prefix {ps_yy}
%param {yyscan_t scanner}
%parse-param {brix::PsContext* ctx}

%code requires {
typedef void* yyscan_t;
#include <cstdint>
#include <string>
namespace brix { class PsContext; }
}

%union {
  uint32_t number;
  const std::string* text;
}

%code provides {
int ps_yylex(PS_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
#include "language.h"
#include "ps_context.h"

/* The parse stack holds at most 500 entries; running out of it is reported as "yacc stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500

static void ps_yyerror(yyscan_t, brix::PsContext* ctx, const char* message) { ctx->Report(brix::ParserMessage(message)); }
}

%token PS_START PS_END
%token <text> PS_IDENT PS_QUOTED
%token <number> PS_NUMBER

%%

file
  : %empty
  | file block
  ;

block
  : header entries PS_END
  | header PS_END
  ;

header
  : PS_START PS_IDENT PS_NUMBER                 { ctx->StartModule(*$2, $3); }
  ;

entries
  : entry
  | entries entry
  ;

entry
  : PS_IDENT PS_QUOTED                          { ctx->AddTrace(*$1, *$2); }
  | PS_IDENT PS_QUOTED PS_NUMBER                { ctx->AddReservedTrace(*$1, *$2, $3); }
  ;
