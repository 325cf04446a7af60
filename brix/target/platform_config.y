/* Grammar of platform configuration files: one or more statements, each ending with ";".
   No recovery: the first error ends the read. */
%define api.pure full
%define api.prefix {pcfg_yy}
%param {yyscan_t scanner}
%parse-param {brix::PlatformConfigContext* ctx}

%code requires {
#include <cstdint>
#include "platform_config_context.h"
typedef void* yyscan_t;
}

%code provides {
int pcfg_yylex(PCFG_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
#define YYMAXDEPTH 500
#define YYINITDEPTH 500
static void pcfg_yyerror(yyscan_t, brix::PlatformConfigContext* ctx, const char* message) {
  ctx->Report(brix::ParserMessage(message));
}
}

%union {
  uint32_t number;
  uint32_t index;
}

%token <index> SIZE_KEYWORD ENUM_TYPE
%token <number> NUMBER
%token ENUM_DEFAULT_USE ENUM_DEFAULT_TYPE ENDIAN KW_TRUE KW_FALSE BIG LITTLE

%%

file
  : statement
  | file statement
  ;

statement
  : SIZE_KEYWORD NUMBER ';'            { ctx->dest->at($1) = $2; }
  | ENUM_DEFAULT_USE KW_TRUE ';'       { ctx->dest->enum_mode = 1; }
  | ENUM_DEFAULT_USE KW_FALSE ';'      { ctx->dest->enum_mode = 0; }
  | ENUM_DEFAULT_TYPE ENUM_TYPE ';'    { ctx->dest->default_enum_type = $2 & 0xFFFFu; }
  | ENDIAN BIG ';'                     { ctx->dest->platform_extra = 1; }
  | ENDIAN LITTLE ';'                  { ctx->dest->platform_extra = 0; }
  ;

%%
