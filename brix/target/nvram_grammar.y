/* Grammar of the NVRAM data language: LID declarations between BEGIN_NVRAM_DATA and END_NVRAM_DATA,
   each with a header, a record-count expression and optional field clauses with bit definitions.
   The actions hand everything to the NvramContext, which checks it against the target types. */
%define api.pure full
%define api.prefix {nvram_yy}
%param {yyscan_t scanner}
%parse-param {brix::NvramContext* ctx}

%code requires {
typedef void* yyscan_t;
#include <cstdint>
#include <string>
namespace brix { class NvramContext; }
}

%union {
  uint64_t number;
  int64_t value;
  const std::string* text;
}

%code provides {
int nvram_yylex(NVRAM_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
#include "language.h"
#include "nvram_context.h"

/* The parse stack holds at most 500 entries; running out of it is reported as "yacc stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500

static void nvram_yyerror(yyscan_t, brix::NvramContext* ctx, const char* message) {
  ctx->Report(brix::ParserMessage(message));
}
}

%token NV_BEGIN NV_END NV_LID_BIT NV_MULTIPLE_LID NV_LID_DESCRIPTION NV_LID_DESCRIPTION_ELEM
%token <text> NV_IDENT NV_STRING
%token <number> NV_NUMBER
%type <value> expr term factor
%type <text> path

%%

file
  : %empty
  | file section
  ;

section
  : NV_BEGIN lid_decls NV_END
  ;

lid_decls
  : %empty
  | lid_decls lid_decl
  ;

lid_header
  : NV_LID_BIT multiple_opt              { ctx->SetHeaderVersion(0); }
  | NV_LID_BIT multiple_opt NV_NUMBER    { ctx->SetHeaderVersion($3); }
  | NV_LID_BIT multiple_opt NV_STRING    { ctx->SetHeaderVersionText(*$3); }
  ;

multiple_opt
  : %empty                               { ctx->SetHeaderMultiple(false); }
  | NV_MULTIPLE_LID                      { ctx->SetHeaderMultiple(true); }
  ;

lid_decl
  : lid_header NV_IDENT NV_IDENT '*' expr '{' field_clauses '}' ';'
      { ctx->FinishLidWithFields(*$2, *$3, $5); }
  | lid_header NV_IDENT NV_IDENT '*' expr '{' '}' ';'
      { ctx->FinishLidWithoutFields(*$2, *$3, $5); }
  ;

expr
  : expr '+' term                        { $$ = brix::NvramContext::Add($1, $3); }
  | expr '-' term                        { $$ = brix::NvramContext::Subtract($1, $3); }
  | term
  ;

term
  : term '*' factor                      { $$ = brix::NvramContext::Multiply($1, $3); }
  | term '/' factor                      { $$ = brix::NvramContext::Divide($1, $3); }
  | term '%' factor                      { $$ = brix::NvramContext::Remainder($1, $3); }
  | factor
  ;

factor
  : NV_NUMBER                            { $$ = brix::NvramContext::NumberValue($1); }
  | NV_IDENT                             { $$ = ctx->IdentifierValue(*$1); }
  | '(' expr ')'                         { $$ = $2; }
  ;

field_clauses
  : field_clause
  | field_clauses field_clause
  ;

field_clause
  : path '{' bit_defs '}' ';'                        { ctx->AddFieldEntry(*$1); }
  | path ':' NV_STRING '{' bit_defs '}' ';'          { ctx->AddFieldEntry(*$1); ctx->AddFieldNote(*$1, *$3); }
  | path ':' NV_STRING '{' '}' ';'                   { ctx->AddFieldNote(*$1, *$3); }
  | path ':' NV_STRING ';'                           { ctx->AddFieldNote(*$1, *$3); ctx->DiscardBitDefs(); }
  ;

path
  : NV_IDENT                             { $$ = $1; }
  | path '.' NV_IDENT                    { $$ = ctx->Keep(*$1 + "." + *$3); }
  | path '[' NV_NUMBER ']'               { $$ = ctx->Keep(*$1 + "[" + std::to_string($3) + "]"); }
  ;

bit_defs
  : bit_def
  | bit_defs bit_def
  ;

bit_def
  : NV_IDENT ':' NV_NUMBER '{' named_values '}' ';'            { ctx->AddBitDef(*$1, $3, nullptr); }
  | NV_IDENT ':' NV_NUMBER NV_STRING '{' named_values '}' ';'  { ctx->AddBitDef(*$1, $3, $4); }
  | NV_IDENT ':' NV_NUMBER NV_STRING '{' '}' ';'               { ctx->AddBitDef(*$1, $3, $4); }
  | NV_IDENT ':' NV_NUMBER '{' '}' ';'                         { ctx->AddBitDef(*$1, $3, nullptr); }
  ;

named_values
  : named_value
  | named_values named_value
  ;

named_value
  : NV_NUMBER ':' NV_STRING ';'          { ctx->AddNamedValue($1, *$3); }
  ;

%%
