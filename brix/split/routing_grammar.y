/* Grammar of routing files: one or more sections, each a keyword followed by module names. A section
   is reduced once the token after it has been read, so its names are marked (and their errors
   reported) on the line of the next keyword or at the end of the input. */
%define api.pure full
%define api.prefix {route_yy}
%param {yyscan_t scanner}
%parse-param {brix::RoutingContext* ctx}

%code requires {
#include <cstddef>
#include "routing_context.h"
typedef void* yyscan_t;
}

%code provides {
int route_yylex(ROUTE_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
#include "language.h"
#define YYMAXDEPTH 500
#define YYINITDEPTH 500
static void route_yyerror(yyscan_t, brix::RoutingContext* ctx, const char* message) {
  ctx->Report(brix::ParserMessage(message));
}
}

%union {
  size_t index;
}

%token MNT TARGET
%token <index> NAME

%%

file
  : section
  | file section
  ;

section
  : MNT names       { ctx->MarkPending(); }
  | TARGET names    { ctx->pending.clear(); ctx->texts.clear(); }
  | MNT
  | TARGET
  ;

names
  : NAME            { ctx->pending.push_back(std::move(ctx->texts[$1])); }
  | names NAME      { ctx->pending.push_back(std::move(ctx->texts[$2])); }
  ;

%%
