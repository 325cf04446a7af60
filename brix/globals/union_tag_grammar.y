/* Grammar of the union-tag file: "STRUCT TAG_FIELD UNION_FIELD : { VALUE MEMBER; ... };" where a
   value is an enumerator or a number. The actions hand everything to the UnionTagContext. */
%define api.pure full
%define api.prefix {un_yy}
%parse-param {brix::UnionTagContext& ctx} {void* scanner}
%lex-param {void* scanner}

%code requires {
#include <cstdint>
#include <string>
namespace brix { class UnionTagContext; }
}

%union {
  uint32_t number;
  const std::string* text;
}

%code {
#include "union_tag_context.h"

/* The parse stack holds at most 500 entries; running out of it is reported as "yacc stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500

int un_yylex(UN_YYSTYPE* yylval_param, void* yyscanner);
static void un_yyerror(brix::UnionTagContext& ctx, void*, const char* message) {
  ctx.Report(message);
}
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
  : UN_IDENT UN_IDENT UN_IDENT ':' '{' cases '}' ';'   { ctx.EndDeclaration(*$1, *$2, *$3); }
  ;

cases
  : case
  | cases case
  ;

case
  : UN_IDENT UN_IDENT ';'                  { ctx.AddEnumCase(*$1, *$2); }
  | UN_NUMBER UN_IDENT ';'                 { ctx.AddCase($1, *$2); }
  ;
