/* Grammar of the global-variable definition files: "vars [MODULE] TYPE "PREFIX" { {PATH} NAME; ... };".
   The actions hand everything to the GvContext, which resolves each value against the target types. */
%define api.pure full
%define api.prefix {gv_yy}
%param {yyscan_t scanner}
%parse-param {brix::GvContext* ctx}

%code requires {
typedef void* yyscan_t;
#include <cstdint>
#include <string>
namespace brix { class GvContext; }
}

%union {
  uint64_t number;
  const std::string* text;
}

%code provides {
int gv_yylex(GV_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
#include "language.h"
#include "gv_context.h"

/* The parse stack holds at most 500 entries; running out of it is reported as "yacc stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500

static void gv_yyerror(yyscan_t, brix::GvContext* ctx, const char* message) { ctx->Report(brix::ParserMessage(message)); }
}

%token GV_VARS
%token <text> GV_IDENT
%token <number> GV_NUMBER
%type <text> component subscripts subscript member_path

%%

file
  : definition
  | file definition
  ;

definition
  : GV_VARS specifier prefix member_block terminator              { ctx->EndDefinition(); }
  | GV_VARS module specifier prefix member_block terminator       { ctx->EndDefinition(); }
  ;

module
  : GV_IDENT                                { ctx->SetModule(*$1); }
  ;

specifier
  : GV_IDENT                                { ctx->SetSpecifier(*$1, false, 1); }
  | '*' GV_IDENT                            { ctx->SetSpecifier(*$2, true, 1); }
  | GV_IDENT '[' GV_NUMBER ']'              { ctx->SetSpecifier(*$1, false, $3); }
  ;

prefix
  : '"' component_list '"'
  | '"' '"'                                 { ctx->SetEmptyPrefix(); }
  ;

component_list
  : component separator                     { ctx->AddPrefixComponent(*$1, true); }
  | component_list component separator      { ctx->AddPrefixComponent(*$2, false); }
  ;

separator
  : '.'                                     { ctx->SetSeparator("."); }
  | '-' '>'                                 { ctx->SetSeparator("->"); }
  ;

component
  : GV_IDENT                                { $$ = $1; }
  | GV_IDENT subscripts                     { $$ = ctx->Keep(*$1 + *$2); }
  ;

subscripts
  : subscript                               { $$ = $1; }
  | subscripts subscript                    { $$ = ctx->Keep(*$1 + *$2); }
  ;

subscript
  : '[' GV_NUMBER ']'                       { $$ = ctx->Keep("[" + std::to_string($2) + "]"); }
  | '[' GV_NUMBER '/' GV_NUMBER ']'         { $$ = ctx->Keep("[" + std::to_string($2) + "/" + std::to_string($4) + "]"); }
  ;

member_block
  : '{' members '}'
  ;

members
  : member
  | members member
  ;

member
  : '{' member_path '}' GV_IDENT terminator { ctx->AddMember(*$2, *$4); }
  ;

member_path
  : component                               { $$ = $1; }
  | member_path '.' component               { $$ = ctx->Keep(*$1 + "." + *$3); }
  | member_path '-' '>' component           { $$ = ctx->Keep(*$1 + "->" + *$4); }
  ;

terminator
  : semicolons
  | semicolons '-' '"' '"'
  ;

semicolons
  : ';'
  | semicolons ';'
  ;
