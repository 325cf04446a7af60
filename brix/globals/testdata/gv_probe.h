/* The variables of the global-variable probe: nested structures, arrays of structures, pointers to
   structures, arrays of pointers and unions. */
typedef struct inner_s { short a; char name[5]; int b[3][4]; } inner_t;
struct node { int v; struct node *next; inner_t in; };
typedef struct node *node_ptr;
union u_val { char c; int i; inner_t in; short s[7]; };
struct top {
    char tag;
    inner_t inner;
    struct node *head;
    node_ptr alt;
    union u_val val;
    struct node *ptrs[4];
    int *ip;
};
typedef int my_int;

extern struct top g_top;
extern struct top *g_ptop;
extern struct top g_tops[8];
extern struct top *g_ptrs[4];
extern struct top g_grid[2][3];
extern my_int g_count[6];
extern union u_val g_u;
