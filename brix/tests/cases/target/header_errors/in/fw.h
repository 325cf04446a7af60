/*
 * After a line marker naming bad.h, declares kal_uint8, a struct that uses it, `int 5;`, and a
 * struct whose member type is declared nowhere in this file.
 */
# 1 "C:\\fw\\inc\\bad.h"
typedef unsigned char kal_uint8;
struct s { kal_uint8 a; } ;
int 5;
struct t { struct missing m; };
