/* Live data of the global-variable probe: every pointer a path follows points somewhere else. */
#include "gv_probe.h"

struct top g_top;
struct top *g_ptop;
struct top g_tops[8];
struct top *g_ptrs[4];
struct top g_grid[2][3];
my_int g_count[6];
union u_val g_u;
static struct node n1, n2, n3;

void probe_init(void) {
    g_top.head = &n1;
    n1.next = &n2;
    n2.next = &n3;
    n3.next = &n1;
    g_top.alt = &n3;
    g_top.ptrs[1] = &n2;
    g_ptop = &g_tops[5];
    g_tops[5].head = &n2;
    g_tops[3].head = &n3;
    g_ptrs[2] = &g_tops[6];
    g_tops[6].head = &n3;
}
