/* Grammar of layer-1 trace definition files: the default, read-level, class, string and message
   sections in this order. No recovery: a syntax error ends the file's parse; the actions' errors are
   counted by the context and the parse goes on. */
%define api.pure full
%define api.prefix {l1def_yy}
%param {yyscan_t scanner}
%parse-param {brix::l1::L1DefinitionContext* ctx}

%code requires {
#include <cstdint>
#include <string>
#include "l1_definition.h"
typedef void* yyscan_t;
}

%code provides {
int l1def_yylex(L1DEF_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
/* The parse stack holds at most 500 entries; running out of it is "yacc stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500
static void l1def_yyerror(yyscan_t, brix::l1::L1DefinitionContext* ctx, const char* message) {
  ctx->Report(brix::ParserMessage(message));
}
}

%union {
  int number;
  const std::string* text;
}

%token DEFAULT_SECTION READ_LEVEL_SECTION CLASS_SECTION STRING_SECTION MESSAGE_SECTION BUFFER
%token <number> SWITCH TCM_SWITCH LEVEL
%token <text> IDENTIFIER QUOTED
%type <number> buffer_option tcm_option quoted_list

%%

definition_file
  : default_section class_section string_section message_section
  | default_section read_level_section class_section string_section message_section
  ;

default_section
  : DEFAULT_SECTION IDENTIFIER SWITCH buffer_option tcm_option  { ctx->DefaultSection(*$2, $3, $4, $5); }
  | DEFAULT_SECTION IDENTIFIER BUFFER SWITCH tcm_option         { ctx->DefaultSection(*$2, $4, 0, $5); }
  ;

buffer_option
  : %empty  { $$ = 1; }
  | BUFFER  { $$ = 0; }
  ;

tcm_option
  : %empty      { $$ = 0; }
  | TCM_SWITCH  { $$ = $1; }
  ;

read_level_section
  : READ_LEVEL_SECTION read_level_names  { ctx->ReadLevelSectionEnd(); }
  ;

read_level_names
  : IDENTIFIER                   { ctx->ReadLevelName(*$1); }
  | read_level_names IDENTIFIER  { ctx->ReadLevelName(*$2); }
  ;

class_section
  : CLASS_SECTION class_definitions
  ;

class_definitions
  : class_definition
  | class_definitions class_definition
  ;

class_definition
  : IDENTIFIER SWITCH  { ctx->ClassDefinition(*$1, $2); }
  ;

string_section
  : STRING_SECTION
  | string_section string_category
  ;

string_category
  : IDENTIFIER '{' quoted_list '}'  { ctx->StringCategory(*$1, static_cast<uint32_t>($3)); }
  ;

quoted_list
  : QUOTED                  { ctx->StringDefinition(*$1); $$ = 1; }
  | quoted_list ',' QUOTED  { ctx->StringDefinition(*$3); $$ = $1 + 1; }
  ;

message_section
  : MESSAGE_SECTION message_definitions
  ;

message_definitions
  : message_definition
  | message_definitions message_definition
  ;

message_definition
  : LEVEL IDENTIFIER IDENTIFIER QUOTED  { ctx->MessageDefinition($1, *$2, *$3, *$4); }
  ;

%%
