// The small database that the fuzz targets of the trace, variable and union-tag languages parse
// against: two modules, enums of each size, nested structures, pointers, arrays and a union.
#pragma once

#include <cstdio>
#include <string>

#include "database.h"

namespace brix::fuzz {

// The model is built on the first call in a function-local static and returned by const reference.
// Callers that change it work on a copy, as the global-variable target does.
inline const Database& Model() {
  static const Database model = [] {
    Database db;
    PlatformDescription d;
    // Describes a 32-bit target: int, long and pointer take 4 bytes, and long long and double take
    // 8 bytes but align only to 4.
    d.char_size = 1, d.short_size = 2, d.int_size = 4, d.long_size = 4, d.long_long_size = 8;
    d.float_size = 4, d.double_size = 8, d.long_double_size = 8, d.pointer_size = 4;
    d.char_align = 1, d.short_align = 2, d.int_align = 4, d.long_align = 4, d.long_long_align = 4;
    d.float_align = 4, d.double_align = 4, d.long_double_align = 4, d.pointer_align = 4;
    d.max_align = 4, d.enum_mode = 0, d.default_enum_type = 8;
    db.target_types.SetDescription(d);
    std::string header =
        "typedef enum { K_A = 1, K_B = 2 } small_e; typedef enum { M_A = 1000 } mid_e;\n"
        "typedef enum module_e { MOD_A = 1, MOD_B = 30 } module_type;\n"
        "typedef struct inner_s { short a; char n[5]; int b[3][4]; } inner_t;\n"
        "struct node { int v; struct node *next; inner_t in; }; typedef struct node *node_ptr;\n"
        "union u_val { char c; int i; inner_t in; short s[7]; };\n"
        "typedef struct top { small_e kind; inner_t inner; struct node *head; node_ptr alt; union u_val val;\n"
        "  struct node *ptrs[4]; int *ip; } top_t;\n";
    // fmemopen presents the header text in memory as a stream, so ParseHeader reads it without a
    // file.
    std::FILE* f = fmemopen(header.data(), header.size(), "r");
    db.target_types.ParseHeader(f);
    std::fclose(f);
    // The module ids 1 and 30 match the values of MOD_A and MOD_B in module_e.
    db.module_table.modules[1] = ModuleInfo{1, "MOD_A"};
    db.module_table.modules[30] = ModuleInfo{30, "MOD_B"};
    return db;
  }();
  return model;
}

}  // namespace brix::fuzz
