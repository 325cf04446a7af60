# 1 "gnu_layouts.h"
#pragma pack(push, 2)
struct __attribute__((packed)) P { char c; int i; } __attribute__ ((aligned (4)));
#pragma pack(pop)
typedef int r_t __attribute__ ((__mode__ (__word__)));
typedef short s8a __attribute__((__aligned__(8)));
struct S { char c; _Alignas(8) char d; s8a s; union { int a; char b; }; struct { } e; int f __attribute__((packed)); };
enum __attribute__((packed)) E { A, B = 200 };
typedef __builtin_va_list va;
_Static_assert(sizeof(struct S) > 1, "S");
extern int f (const char *__restrict, ...) __asm__ ("" "g") __attribute__ ((__nonnull__ (1)));
static __inline__ int h (void) { return "}"[0]; }
/* (unsigned char) 257 wraps to 1 with 8-bit char, so the bound mixes a narrowing cast with sizeof
   and __alignof__. */
typedef char X[(int) sizeof (struct P) + __alignof__ (struct S) + (unsigned char) 257];
