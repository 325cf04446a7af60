/*
 * Seed header with a line marker, a typedef, a struct, an enum and a union.
 */
# 1 "fw.h"
typedef unsigned char kal_uint8;
typedef struct { kal_uint8 a; char b[3]; } T;
enum E { A, B = 5, C };
union U { char c[3]; short s; };
