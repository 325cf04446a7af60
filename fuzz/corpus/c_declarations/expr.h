/* Seed with an enum at the int limit and a conditional array bound. */
struct no { int no_x; int x_size; char *x; }; typedef enum { M0 = 0x7fffffff, M1 } MT; int y[M1 ? 7 / 0 : 1];
