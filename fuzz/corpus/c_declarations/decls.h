/* Seed with a varargs prototype, a sizeof array bound and an unnamed bit-field. */
typedef int T; void f(const T *p, ...); int a[sizeof(int) * 2];
struct S { unsigned int : 3; int f : 5; int *p[2]; struct S *next; } s;
