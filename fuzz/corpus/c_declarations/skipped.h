/* Seed of an inline body with a nested empty block, unknown macro words, a #line directive and
   constant initializers. */
__inline int f(void) { { } }
BEGIN_NVRAM_DATA x END_NVRAM_DATA
#line 10 "src/a.h"
int x = (1 << 4) + sizeof(short);
char c = '\x41';
