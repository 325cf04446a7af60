/* Grammar of layer-1 validation files: one or more validations, each a header with its three
   settings in any order and a body of parameters with an optional list of values of one form.
   No recovery: a syntax error ends the file's parse; the actions' errors are counted. */
%define api.pure full
%define api.prefix {l1v_yy}
%param {yyscan_t scanner}
%parse-param {brix::l1::ValidationContext* ctx}

%code requires {
#include <cstdint>
#include <string>
#include "l1v_validation.h"
typedef void* yyscan_t;
}

%code provides {
int l1v_yylex(L1V_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
/* The parse stack holds at most 500 entries; running out of it is "yacc stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500
static void l1v_yyerror(yyscan_t, brix::l1::ValidationContext* ctx, const char* message) {
  ctx->Report(brix::ParserMessage(message));
}
}

%union {
  uint32_t number;
  const std::string* text;
}

%token VALIDATION TITLE MODULEID MSGID PARAMETERS AT
%token <text> IDENTIFIER QUOTED
%token <number> NUMBER

%%

file
  : validation
  | file validation
  ;

validation
  : header body  { ctx->ValidationEnd(); }
  ;

header
  : '{' VALIDATION '}' settings
  ;

settings
  : title module message
  | title message module
  | module title message
  | module message title
  | message title module
  | message module title
  ;

title
  : TITLE '=' QUOTED  { ctx->Title(*$3); }
  ;

module
  : MODULEID '=' IDENTIFIER  { ctx->Module(*$3); }
  ;

message
  : MSGID '=' IDENTIFIER  { ctx->Message(*$3); }
  ;

body
  : '{' PARAMETERS '}' parameters
  ;

parameters
  : %empty
  | parameters parameter
  ;

parameter
  : parameter_head values  { ctx->ParameterEnd(); }
  ;

parameter_head
  : '[' IDENTIFIER ']' QUOTED  { ctx->ParameterHead(*$2, *$4); }
  ;

values
  : %empty
  | pairs   { ctx->ValueKind(1); }
  | names   { ctx->ValueKind(1); }
  | ranges  { ctx->ValueKind(0); }
  ;

pairs
  : pair
  | pairs pair
  ;

pair
  : IDENTIFIER NUMBER     { ctx->Pair(*$1, $2, false); }
  | AT IDENTIFIER NUMBER  { ctx->Pair(*$2, $3, true); }
  ;

names
  : name
  | names name
  ;

name
  : IDENTIFIER     { }
  | AT IDENTIFIER  { ctx->DefaultName(*$2); }
  ;

ranges
  : range
  | ranges range
  ;

range
  : NUMBER '~' NUMBER  { ctx->Range($1, $3); }
  | AT NUMBER          { ctx->DefaultNumber($2); }
  ;

%%
