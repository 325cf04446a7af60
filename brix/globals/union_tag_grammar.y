/* Grammar of the union-tag file: "STRUCT TAG_FIELD UNION_FIELD : { VALUE MEMBER; ... };" where a
   value is an enumerator or a number. The actions hand everything to the UnionTagContext. */
%define api.pure full
%define api.prefix {un_yy}
%param {yyscan_t scanner}
%parse-param {brix::UnionTagContext* ctx}

%code requires {
typedef void* yyscan_t;
#include <cstdint>
#include <string>
namespace brix { class UnionTagContext; }
}

%union {
  uint32_t number;
  const std::string* text;
}

%code provides {
int un_yylex(UN_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
#include "language.h"
#include "union_tag_context.h"

/* The parse stack holds at most 500 entries; running out of it is reported as "yacc stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500

static void un_yyerror(yyscan_t, brix::UnionTagContext* ctx, const char* message) { ctx->Report(brix::ParserMessage(message)); }
}

%token <text> UN_IDENT
%token <number> UN_NUMBER

%%

file
  : %empty
  | ';'
  | declarations
  ;

declarations
  : declaration
  | declarations declaration
  ;

declaration
  : UN_IDENT UN_IDENT UN_IDENT ':' '{' cases '}' ';'   { ctx->EndDeclaration(*$1, *$2, *$3); }
  ;

cases
  : case
  | cases case
  ;

case
  : UN_IDENT UN_IDENT ';'                  { ctx->AddEnumCase(*$1, *$2); }
  | UN_NUMBER UN_IDENT ';'                 { ctx->AddCase($1, *$2); }
  ;
