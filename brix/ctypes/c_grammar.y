/* Grammar of the declaration part of preprocessed C: typedefs, structures, unions, enums, objects
   and function prototypes with constant expressions. Its actions fill the working tables and the
   symbol scopes of the parse context; every message goes through ParseContext::Report. There is no
   recovery: the first syntax error ends the parse. Besides C89 it reads what GCC's preprocessed
   output of system headers holds: attributes, asm labels, restrict, C11 keywords, #pragma pack. */
%define api.pure full
%define api.prefix {cdecl_yy}
%param {yyscan_t scanner}
%parse-param {brix::ParseContext* ctx} {const brix::ParseRun* run}

%code requires {
#include <cstdint>
#include <vector>
#include "const_value.h"
#include "parse_context.h"
typedef void* yyscan_t;
}

%code provides {
int cdecl_yylex(CDECL_YYSTYPE* yylval_param, yyscan_t yyscanner);
}

%code {
#include <cstring>
#include <string>
#include "c_grammar_actions.h"
#include "language.h"

#define YYMAXDEPTH 500
#define YYINITDEPTH 500

static void cdecl_yyerror(yyscan_t, brix::ParseContext* ctx, const brix::ParseRun*, const char* message) {
  ctx->Report(brix::ParserMessage(message));
}

using namespace brix;
using namespace brix::actions;
}

%union {
  brix::Name* name;
  brix::ConstValue value;
  brix::Specifier specifier;
  brix::Declarator* decl;
  brix::DeclaratorList list;
  std::vector<brix::Member>* members;
  std::vector<brix::Enumerator>* enumerators;
  brix::Enumerator enumerator;
  int number;
  brix::ConstOp op;
  brix::Attributes attrs;
}

%token <name> IDENTIFIER 257
%token <value> CONSTANT 258
%token STRING_LITERAL 259 SIZEOF 260
%token PTR_OP 261 INC_OP 262 DEC_OP 263 LEFT_OP 264 RIGHT_OP 265 LE_OP 266 GE_OP 267 EQ_OP 268 NE_OP 269
%token AND_OP 270 OR_OP 271 MUL_ASSIGN 272 DIV_ASSIGN 273 MOD_ASSIGN 274 ADD_ASSIGN 275
%token SUB_ASSIGN 276 LEFT_ASSIGN 277 RIGHT_ASSIGN 278 AND_ASSIGN 279
%token XOR_ASSIGN 280 OR_ASSIGN 281
%token <name> TYPE_NAME 282
%token TYPEDEF 283 EXTERN 284 STATIC 285 AUTO 286 REGISTER 287
%token CHAR 288 SHORT 289 INT 290 LONG 291 SIGNED 292 UNSIGNED 293 FLOAT 294 DOUBLE 295 CONST 296 VOLATILE 297 VOID 298
%token STRUCT 299 UNION 300 ENUM 301 ELLIPSIS 302
%token ATTRIBUTE 303 ATTR_WORD 304 ATTR_PACKED 305 ATTR_ALIGNED 306 ASM 307 RESTRICT 308 BOOL 309
%token INT128 310 FLOAT16 311 FLOAT128 312 FLOAT64X 313 TYPEOF 314 STATIC_ASSERT 315 ALIGNAS 316
%token NORETURN 317 VA_LIST 318 ALIGNOF 319 THREAD_LOCAL 320 PRAGMA_PACK 321 ATTR_MODE 322
%token ATTR_VECTOR_SIZE 323 COMPLEX 324 ATOMIC 325

/* Attributes right after a structure, union or enum body belong to that type, not to the
   declaration's specifiers. */
%precedence BELOW_ATTRIBUTE
%precedence ATTRIBUTE

/* C's binary operators from the loosest to the tightest; the conditional groups to the right. */
%right '?'
%left OR_OP
%left AND_OP
%left '|'
%left '^'
%left '&'
%left EQ_OP NE_OP
%left '<' '>' LE_OP GE_OP
%left LEFT_OP RIGHT_OP
%left '+' '-'
%left '*' '/' '%'

%type <specifier> declaration_specifiers type_specifier specifier_qualifier_list struct_or_union_specifier enum_specifier
%type <specifier> struct_or_union
%type <number> storage_class_specifier pointer
%type <decl> declarator direct_declarator init_declarator struct_declarator abstract_declarator direct_abstract_declarator type_name
%type <decl> cast_type
%type <list> init_declarator_list struct_declarator_list
%type <members> struct_declaration_list
%type <enumerators> enumerator_list
%type <enumerator> enumerator
%type <value> constant_expression operator_expression cast_expression unary_expression unary_operation
%type <value> postfix_expression expression
%type <value> assignment_expression initializer initializer_list
%type <op> assignment_operator
%type <attrs> attributes attribute_specifier attribute_list attribute body_attributes layout_specifier declarator_tail
%type <attrs> enum_keyword
%type <number> save_type_seen

%start translation_unit
%expect 0

%%

translation_unit
  : declaration
  | translation_unit declaration
  ;

declaration
  : declaration_specifiers ';'                       { ctx->type_seen = false; }
  | init_declarator_list ';'                        {
      ctx->Report("Declaration has No type or storage class");
      ctx->FreeDeclarators($1.first);
      ctx->type_seen = false;
    }
  | declaration_specifiers init_declarator_list ';' { ctx->type_seen = false; Declare(*ctx, *run, $1, $2); }
  | ';'                                             { ctx->type_seen = false; }
  | static_assert_declaration
  | PRAGMA_PACK CONSTANT                            { ApplyPackPragma(*ctx, $2); }
  ;

static_assert_declaration
  : STATIC_ASSERT '(' constant_expression ',' STRING_LITERAL ')' ';' { StaticAssert(*ctx, $3); }
  | STATIC_ASSERT '(' constant_expression ')' ';'   { StaticAssert(*ctx, $3); }
  ;

declaration_specifiers
  : storage_class_specifier                         { $$ = MakeSpecifier(static_cast<uint8_t>($1), false, 0, nullptr); }
  | storage_class_specifier declaration_specifiers  { $$ = $2; $$.storage = static_cast<uint8_t>($$.storage + $1); }
  | type_specifier                                  { $$ = FirstSpecifier(*ctx, $1); }
  | type_specifier declaration_specifiers           { $$ = $2; MergeDeclarationSpecifier(*ctx, $1, $$); }
  | type_qualifier                                  { $$ = MakeSpecifier(0, false, 0, nullptr); }
  | type_qualifier declaration_specifiers           { $$ = $2; }
  | layout_specifier                                { $$ = MakeSpecifier(0, false, 0, nullptr); $$.attrs = $1; }
  | layout_specifier declaration_specifiers         { $$ = $2; MergeAttributes($$.attrs, $1); }
  ;

/* As with members, a declarator without pointer, value or attributes joins the list directly. */
init_declarator_list
  : direct_declarator                               { $$ = DeclaratorList{$1, $1}; }
  | init_declarator                                 { $$ = DeclaratorList{$1, $1}; }
  | init_declarator_list ',' direct_declarator      { $$ = Append($1, $3); }
  | init_declarator_list ',' init_declarator        { $$ = Append($1, $3); }
  ;

init_declarator
  : pointer direct_declarator                       { $$ = WithPointers($2, $1); }
  | declarator '=' initializer                      { $$ = $1; $$->value = $3; $$->has_value = true; }
  | declarator declarator_tail                      { $$ = $1; MergeAttributes($$->attrs, $2); }
  | declarator declarator_tail '=' initializer      { $$ = $1; MergeAttributes($$->attrs, $2); $$->value = $4; $$->has_value = true; }
  ;

/* What GCC allows after a declarator: an asm label, attributes, or both. */
declarator_tail
  : asm_label                                       { $$ = Attributes{}; }
  | attributes                                      { $$ = $1; }
  | asm_label attributes                            { $$ = $2; }
  ;

asm_label
  : ASM '(' string_literals ')'
  ;

string_literals
  : STRING_LITERAL
  | string_literals STRING_LITERAL
  ;

attributes
  : attribute_specifier                             { $$ = $1; }
  | attributes attribute_specifier                  { $$ = $1; MergeAttributes($$, $2); }
  ;

attribute_specifier
  : ATTRIBUTE '(' '(' attribute_list ')' ')'        { $$ = $4; }
  ;

attribute_list
  : attribute                                       { $$ = $1; }
  | attribute_list ',' attribute                    { $$ = $1; MergeAttributes($$, $3); }
  ;

attribute
  : %empty                                          { $$ = Attributes{}; }
  | ATTR_WORD                                       { $$ = Attributes{}; }
  | ATTR_PACKED                                     { $$ = Attributes{}; $$.packed = true; }
  | ATTR_ALIGNED                                    { $$ = AlignedAttribute(*ctx, IntValue(word::kInt, run->sizes->LargestAlignment())); }
  | ATTR_VECTOR_SIZE '(' constant_expression ')'    { $$ = VectorAttribute(*ctx, $3); }
  | ATTR_ALIGNED '(' constant_expression ')'        { $$ = AlignedAttribute(*ctx, $3); }
  | ATTR_MODE '(' IDENTIFIER ')'                    { $$ = ModeAttribute(*ctx, $3); }
  ;

/* Attributes directly after a body; shifted rather than left to the declaration's specifiers. */
body_attributes
  : %empty %prec BELOW_ATTRIBUTE                    { $$ = Attributes{}; }
  | attributes %prec BELOW_ATTRIBUTE                { $$ = $1; }
  ;

/* GCC's attributes and C11's _Alignas among a declaration's specifiers. */
layout_specifier
  : attribute_specifier                             { $$ = $1; }
  | ALIGNAS '(' save_type_seen type_name ')'        { ctx->type_seen = $3; $$ = AlignedAttribute(*ctx, AlignOfType(*ctx, *run, $4)); }
  | ALIGNAS '(' save_type_seen constant_expression ')' { ctx->type_seen = $3; $$ = AlignedAttribute(*ctx, $4); }
  ;

save_type_seen
  : %empty                                          { $$ = ctx->type_seen ? 1 : 0; }
  ;

storage_class_specifier
  : TYPEDEF    { $$ = 1; }
  | EXTERN     { $$ = 0; }
  | NORETURN   { $$ = 0; }
  | THREAD_LOCAL { $$ = 0; }
  | STATIC     { $$ = 0; }
  | AUTO       { $$ = 0; }
  | REGISTER   { $$ = 0; }
  ;

type_specifier
  : VOID       { $$ = MakeSpecifier(0, false, word::kVoid, nullptr); ctx->type_seen = true; }
  | CHAR       { $$ = MakeSpecifier(0, false, word::kChar, nullptr); ctx->type_seen = true; }
  | SHORT      { $$ = MakeSpecifier(0, false, word::kShort, nullptr); ctx->type_seen = true; }
  | INT        { $$ = MakeSpecifier(0, false, word::kInt, nullptr); ctx->type_seen = true; }
  | LONG       { $$ = MakeSpecifier(0, false, word::kLong, nullptr); ctx->type_seen = true; }
  | FLOAT      { $$ = MakeSpecifier(0, false, word::kFloat, nullptr); ctx->type_seen = true; }
  | DOUBLE     { $$ = MakeSpecifier(0, false, word::kDouble, nullptr); ctx->type_seen = true; }
  | SIGNED     { $$ = MakeSpecifier(0, true, 0, nullptr); ctx->type_seen = true; }
  | UNSIGNED   { $$ = MakeSpecifier(0, false, word::kUnsigned, nullptr); ctx->type_seen = true; }
  | struct_or_union_specifier { $$ = $1; ctx->type_seen = true; }
  | enum_specifier            { $$ = $1; ctx->type_seen = true; }
  | TYPE_NAME  { $$ = TypedefSpecifier(*ctx, $1); ctx->type_seen = true; }
  | BOOL       { $$ = SpecialSpecifier(word::kUnsigned | word::kChar, special::kBool); ctx->type_seen = true; }
  | FLOAT64X   { $$ = MakeSpecifier(0, false, word::kLongDouble, nullptr); ctx->type_seen = true; }
  | VA_LIST    { $$ = SpecialSpecifier(word::kVoid, special::kVaList); ctx->type_seen = true; }
  | INT128     { $$ = SpecialSpecifier(word::kLongLong, special::kInt128); ctx->type_seen = true; }
  | FLOAT16    { $$ = SpecialSpecifier(word::kFloat, special::kFloat16); ctx->type_seen = true; }
  | FLOAT128   { $$ = SpecialSpecifier(word::kLongDouble, special::kFloat128); ctx->type_seen = true; }
  | TYPEOF     { $$ = SpecialSpecifier(word::kInt, special::kTypeof); ctx->type_seen = true; }
  /* Modifiers of the type they stand with; a type name may still follow. */
  | COMPLEX    { $$ = ModifierSpecifier(modifier::kComplex); }
  | ATOMIC     { $$ = ModifierSpecifier(modifier::kAtomic); }
  ;

/* A body closes at its "}", before the token after it is read: that token is then scanned as one
   that follows a type. Attributes on the keyword (before the tag) or after the body describe the record. */
struct_or_union_specifier
  : struct_or_union IDENTIFIER '{' { OpenTaggedBody(*ctx, $1, $2); } struct_declaration_list '}' {
      CloseBody(*ctx, *run, $1, $2, $5);
    } body_attributes {
      $$ = RecordSpecifier(*ctx, $1, $2, $8);
    }
  | struct_or_union '{' { ctx->OpenScope(); } struct_declaration_list '}' {
      $<name>$ = CloseBody(*ctx, *run, $1, nullptr, $4);
    } body_attributes {
      $$ = RecordSpecifier(*ctx, $1, $<name>6, $7);
      $$.special = special::kAnonymousBody;
    }
  | struct_or_union IDENTIFIER      { $$ = MakeSpecifier(0, false, $1.word, $2); }
  ;

struct_or_union
  : STRUCT     { $$ = MakeSpecifier(0, false, word::kStruct, nullptr); ctx->type_seen = true; }
  | UNION      { $$ = MakeSpecifier(0, false, word::kUnion, nullptr); ctx->type_seen = true; }
  | struct_or_union attribute_specifier             { $$ = $1; MergeAttributes($$.attrs, $2); }
  ;

/* GNU C allows an empty body. Each member declaration appends its members to the list. */
struct_declaration_list
  : %empty                                          { $$ = ctx->NewMembers(); }
  | struct_declaration_list specifier_qualifier_list struct_declarator_list ';' {
      ctx->type_seen = false;
      $$ = $1;
      AddMembers(*ctx, *run, *$$, $2, $3);
    }
  | struct_declaration_list specifier_qualifier_list ';' {
      ctx->type_seen = false;
      $$ = $1;
      AddAnonymousMember(*$$, $2);
    }
  | struct_declaration_list static_assert_declaration { ctx->type_seen = false; $$ = $1; }
  | struct_declaration_list PRAGMA_PACK CONSTANT    { ApplyPackPragma(*ctx, $3); $$ = $1; }
  ;

specifier_qualifier_list
  : type_specifier specifier_qualifier_list         { $$ = $2; MergeMemberSpecifier(*ctx, $1, $$); }
  | type_specifier                                  { $$ = $1; $$.is_signed = false; }
  | type_qualifier specifier_qualifier_list         { $$ = $2; }
  | type_qualifier                                  { $$ = MakeSpecifier(0, false, 0, nullptr); }
  | layout_specifier specifier_qualifier_list       { $$ = $2; MergeAttributes($$.attrs, $1); }
  | layout_specifier                                { $$ = MakeSpecifier(0, false, 0, nullptr); $$.attrs = $1; }
  ;

/* A member declarator without pointer, width or attributes, the common one, joins the list directly. */
struct_declarator_list
  : direct_declarator                               { $$ = DeclaratorList{$1, $1}; }
  | struct_declarator                               { $$ = DeclaratorList{$1, $1}; }
  | struct_declarator_list ',' direct_declarator    { $$ = Append($1, $3); }
  | struct_declarator_list ',' struct_declarator    { $$ = Append($1, $3); }
  ;

struct_declarator
  : pointer direct_declarator                       { $$ = WithPointers($2, $1); }
  | declarator attributes                           { $$ = $1; MergeAttributes($$->attrs, $2); }
  | ':' constant_expression                         {
      $$ = ctx->NewDeclarator();
      $$->name = ctx->PaddingName();
      SetBitField($$, $2);
    }
  | ':' constant_expression attributes              {
      $$ = ctx->NewDeclarator();
      $$->name = ctx->PaddingName();
      SetBitField($$, $2);
      MergeAttributes($$->attrs, $3);
    }
  | declarator ':' constant_expression              { $$ = $1; SetBitField($$, $3); }
  | declarator ':' constant_expression attributes   { $$ = $1; SetBitField($$, $3); MergeAttributes($$->attrs, $4); }
  ;

enum_specifier
  : enum_keyword '{' enumerator_list '}' body_attributes { $$ = CloseEnum(*ctx, *run, nullptr, $3, $1, $5); }
  | enum_keyword IDENTIFIER '{' { OpenEnumBody(*ctx, $2); } enumerator_list '}' body_attributes {
      $$ = CloseEnum(*ctx, *run, $2, $5, $1, $7);
    }
  | enum_keyword IDENTIFIER                         { $$ = MakeSpecifier(0, false, word::kEnum, $2); }
  ;

/* Attributes on the keyword describe the enum. */
enum_keyword
  : ENUM                                            { $$ = Attributes{}; ctx->type_seen = true; }
  | enum_keyword attribute_specifier                { $$ = $1; MergeAttributes($$, $2); }
  ;

enumerator_list
  : enumerator                                      { $$ = ctx->NewEnumerators(); $$->push_back($1); }
  | enumerator_list ',' enumerator                  { $$ = $1; $$->push_back($3); }
  | enumerator_list ','                             { $$ = $1; }
  ;

enumerator
  : IDENTIFIER                                      { $$ = DeclareEnumerator(*ctx, $1, ctx->running_value + 1); }
  | IDENTIFIER '=' constant_expression              { $$ = DeclareEnumerator(*ctx, $1, static_cast<int32_t>(ToInt64($3))); }
  ;

type_qualifier
  : CONST
  | VOLATILE
  | RESTRICT
  ;

declarator
  : pointer direct_declarator                       { $$ = WithPointers($2, $1); }
  | direct_declarator                               { $$ = $1; }
  ;

direct_declarator
  : IDENTIFIER                                      { $$ = ctx->NewDeclarator(); $$->name = $1; }
  | '(' declarator ')'                              { $$ = $2; }
  | direct_declarator '[' constant_expression ']'   { $$ = $1; AddDimension(*ctx, $$, $3); }
  | direct_declarator '[' ']'                       { $$ = $1; AddDimension(*ctx, $$, NoValue()); }
  | direct_declarator '[' type_qualifier_list ']'   { $$ = $1; AddDimension(*ctx, $$, NoValue()); }
  | direct_declarator '[' array_qualifiers constant_expression ']' {
      $$ = $1;
      ctx->parameter_size = false;
      AddDimension(*ctx, $$, $4);
    }
  | direct_declarator '(' parameter_type_list ')'   { $$ = $1; $$->code |= typecode::kFunction; }
  | direct_declarator '(' ')'                       { $$ = $1; $$->code |= typecode::kFunction; }
  ;

pointer
  : '*'                                             { $$ = 1; }
  | '*' pointer_qualifier_list                      { $$ = 1; }
  | '*' pointer                                     { $$ = $2 + 1; }
  | '*' pointer_qualifier_list pointer              { $$ = $3 + 1; }
  ;

type_qualifier_list
  : type_qualifier
  | type_qualifier_list type_qualifier
  ;

pointer_qualifier_list
  : pointer_qualifier
  | pointer_qualifier_list pointer_qualifier
  ;

/* A parameter's array size may follow qualifiers and `static`; it may name an earlier parameter. */
array_qualifiers
  : type_qualifier_list                             { ctx->parameter_size = true; }
  | STATIC                                          { ctx->parameter_size = true; }
  | STATIC type_qualifier_list                      { ctx->parameter_size = true; }
  | type_qualifier_list STATIC                      { ctx->parameter_size = true; }
  ;

pointer_qualifier
  : type_qualifier
  | ATOMIC
  | attribute_specifier                             { PointerAttributes(*ctx, $1); }
  ;

parameter_type_list
  : parameter_list
  | parameter_list ',' ELLIPSIS
  ;

parameter_list
  : parameter_declaration
  | parameter_list ',' parameter_declaration
  ;

parameter_declaration
  : declaration_specifiers declarator               { ctx->type_seen = false; ctx->FreeDeclarators($2); }
  | declaration_specifiers declarator attributes    { ctx->type_seen = false; ctx->FreeDeclarators($2); }
  | declaration_specifiers abstract_declarator      { ctx->type_seen = false; ctx->FreeDeclarators($2); }
  | declaration_specifiers                          { ctx->type_seen = false; }
  ;

type_name
  : specifier_qualifier_list                        {
      ctx->type_seen = false;
      $$ = TypeName(*ctx, *run, $1, ctx->NewDeclarator());
    }
  | specifier_qualifier_list abstract_declarator    {
      ctx->type_seen = false;
      $$ = TypeName(*ctx, *run, $1, $2);
    }
  ;

abstract_declarator
  : pointer                                         { $$ = WithPointers(ctx->NewDeclarator(), $1); }
  | direct_abstract_declarator                      { $$ = $1; }
  | pointer direct_abstract_declarator              { $$ = WithPointers($2, $1); }
  ;

direct_abstract_declarator
  : '(' abstract_declarator ')'                     { $$ = $2; }
  | '[' ']'                                         { $$ = ctx->NewDeclarator(); AddDimension(*ctx, $$, NoValue()); }
  | '[' constant_expression ']'                     { $$ = ctx->NewDeclarator(); AddDimension(*ctx, $$, $2); }
  | '[' type_qualifier_list ']'                     { $$ = ctx->NewDeclarator(); AddDimension(*ctx, $$, NoValue()); }
  | '[' array_qualifiers constant_expression ']'    {
      $$ = ctx->NewDeclarator();
      ctx->parameter_size = false;
      AddDimension(*ctx, $$, $3);
    }
  | direct_abstract_declarator '[' ']'              { $$ = $1; AddDimension(*ctx, $$, NoValue()); }
  | direct_abstract_declarator '[' constant_expression ']' { $$ = $1; AddDimension(*ctx, $$, $3); }
  | direct_abstract_declarator '[' type_qualifier_list ']' { $$ = $1; AddDimension(*ctx, $$, NoValue()); }
  | direct_abstract_declarator '[' array_qualifiers constant_expression ']' {
      $$ = $1;
      ctx->parameter_size = false;
      AddDimension(*ctx, $$, $4);
    }
  | '(' ')'                                         { $$ = ctx->NewDeclarator(); $$->code |= typecode::kFunction; }
  | '(' parameter_type_list ')'                     { $$ = ctx->NewDeclarator(); $$->code |= typecode::kFunction; }
  | direct_abstract_declarator '(' ')'              { $$ = $1; $$->code |= typecode::kFunction; }
  | direct_abstract_declarator '(' parameter_type_list ')' { $$ = $1; $$->code |= typecode::kFunction; }
  ;

initializer
  : assignment_expression                           { $$ = $1; }
  | '{' initializer_list '}'                        { $$ = $2; }
  | '{' initializer_list ',' '}'                    { $$ = $2; }
  ;

initializer_list
  : initializer                                     { $$ = $1; }
  | initializer_list ',' initializer                { $$ = $1; ctx->Report("Initialization of multiple initializer is not supported."); }
  ;

constant_expression
  : const_mark operator_expression                 { $$ = $2; ctx->const_expr = false; }
  ;

const_mark
  : %empty                                          { ctx->const_expr = true; }
  ;

expression
  : assignment_expression                           { $$ = $1; }
  | expression ',' assignment_expression            { $$ = $1; }
  ;

assignment_expression
  : operator_expression                             { $$ = $1; }
  | unary_expression '=' assignment_expression      { $$ = $1.valid ? Convert($3, $1.word) : NoValue(); }
  | unary_expression assignment_operator assignment_expression {
      $$ = $1.valid ? Convert(Arithmetic(*ctx, $2, $1, $3), $1.word) : NoValue();
    }
  ;

assignment_operator
  : MUL_ASSIGN   { $$ = ConstOp::kMul; }
  | DIV_ASSIGN   { $$ = ConstOp::kDiv; }
  | MOD_ASSIGN   { $$ = ConstOp::kMod; }
  | ADD_ASSIGN   { $$ = ConstOp::kAdd; }
  | SUB_ASSIGN   { $$ = ConstOp::kSub; }
  | LEFT_ASSIGN  { $$ = ConstOp::kShl; }
  | RIGHT_ASSIGN { $$ = ConstOp::kShr; }
  | AND_ASSIGN   { $$ = ConstOp::kAnd; }
  | XOR_ASSIGN   { $$ = ConstOp::kXor; }
  | OR_ASSIGN    { $$ = ConstOp::kOr; }
  ;

/* The conditional and the binary operators over cast expressions, ranked by the precedence
   declarations above. An operand without a cast becomes one directly, so a plain operand costs two
   reductions. */
operator_expression
  : postfix_expression                              { $$ = $1; }
  | unary_operation                                 { $$ = $1; }
  | cast_type cast_expression                       { $$ = CastValue(*ctx, $1, $2); }
  | operator_expression '?' expression ':' operator_expression %prec '?' {
      $$ = !$1.valid ? NoValue() : IsNonZero($1) ? $3 : $5;
    }
  | operator_expression OR_OP operator_expression   { $$ = Binary(ConstOp::kLogOr, $1, $3); }
  | operator_expression AND_OP operator_expression  { $$ = Binary(ConstOp::kLogAnd, $1, $3); }
  | operator_expression '|' operator_expression     { $$ = Binary(ConstOp::kOr, $1, $3); }
  | operator_expression '^' operator_expression     { $$ = Binary(ConstOp::kXor, $1, $3); }
  | operator_expression '&' operator_expression     { $$ = Binary(ConstOp::kAnd, $1, $3); }
  | operator_expression EQ_OP operator_expression   { $$ = Binary(ConstOp::kEq, $1, $3); }
  | operator_expression NE_OP operator_expression   { $$ = Binary(ConstOp::kNe, $1, $3); }
  | operator_expression '<' operator_expression     { $$ = Binary(ConstOp::kLt, $1, $3); }
  | operator_expression '>' operator_expression     { $$ = Binary(ConstOp::kGt, $1, $3); }
  | operator_expression LE_OP operator_expression   { $$ = Binary(ConstOp::kLe, $1, $3); }
  | operator_expression GE_OP operator_expression   { $$ = Binary(ConstOp::kGe, $1, $3); }
  | operator_expression LEFT_OP operator_expression { $$ = Binary(ConstOp::kShl, $1, $3); }
  | operator_expression RIGHT_OP operator_expression { $$ = Binary(ConstOp::kShr, $1, $3); }
  | operator_expression '+' operator_expression     { $$ = Binary(ConstOp::kAdd, $1, $3); }
  | operator_expression '-' operator_expression     { $$ = Binary(ConstOp::kSub, $1, $3); }
  | operator_expression '*' operator_expression     { $$ = Binary(ConstOp::kMul, $1, $3); }
  | operator_expression '/' operator_expression     { $$ = Arithmetic(*ctx, ConstOp::kDiv, $1, $3); }
  | operator_expression '%' operator_expression     { $$ = Arithmetic(*ctx, ConstOp::kMod, $1, $3); }
  ;

/* The operand of a cast or of a unary operator. */
cast_expression
  : unary_expression                                { $$ = $1; }
  | cast_type cast_expression                       { $$ = CastValue(*ctx, $1, $2); }
  ;

/* A cast's operand is read as one that follows a type. */
cast_type
  : '(' type_name ')'                               { $$ = $2; ctx->type_seen = true; }
  ;

unary_expression
  : postfix_expression                              { $$ = $1; }
  | unary_operation                                 { $$ = $1; }
  ;

unary_operation
  : INC_OP unary_expression                         { $$ = Unary(ConstUnary::kInc, $2); }
  | DEC_OP unary_expression                         { $$ = Unary(ConstUnary::kDec, $2); }
  | '&' cast_expression                             { $$ = NoValue(); ctx->Report("Address operator '&' is not supported."); }
  | '*' cast_expression                             { $$ = NoValue(); ctx->Report("Dereference operator '*' is not supported."); }
  | '+' cast_expression                             { $$ = Unary(ConstUnary::kPlus, $2); }
  | '-' cast_expression                             { $$ = Unary(ConstUnary::kNeg, $2); }
  | '~' cast_expression                             { $$ = Unary(ConstUnary::kNot, $2); }
  | '!' cast_expression                             { $$ = Unary(ConstUnary::kLogNot, $2); }
  | SIZEOF unary_expression                         { $$ = NoValue(); }
  | SIZEOF '(' type_name ')'                        { $$ = SizeOfType(*ctx, *run, $3); ctx->type_seen = true; }
  | ALIGNOF unary_expression                        { $$ = NoValue(); }
  | ALIGNOF '(' type_name ')'                       { $$ = AlignOfType(*ctx, *run, $3); ctx->type_seen = true; }
  ;

/* Primary expressions and their postfix forms. */
postfix_expression
  : IDENTIFIER                                      { $$ = IdentifierValue(*ctx, $1); }
  | CONSTANT                                        { $$ = $1; }
  | STRING_LITERAL                                  { $$ = NoValue(); ctx->Report("Initialization of string is not supported."); }
  | '(' expression ')'                              { $$ = $2; }
  | postfix_expression '[' expression ']'           { $$ = $1; }
  | postfix_expression '.' member_name              { $$ = $1; }
  | postfix_expression PTR_OP member_name           { $$ = $1; }
  | postfix_expression INC_OP                       { $$ = $1; }
  | postfix_expression DEC_OP                       { $$ = $1; }
  ;

member_name
  : IDENTIFIER
  | TYPE_NAME
  ;

%%
