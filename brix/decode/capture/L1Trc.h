/* The trace buffer macros of a firmware whose layer-1 traces go to a capture file, the form that
   brix-decode reads: per trace an opening word (0xA5, the buffer: 0 task or 1 ISR, the little-endian
   16-bit count of header and argument bytes), those bytes, then 0xFA up to a multiple of 4. The code
   that brix -l1 generates includes this header under the name L1Trc.h. */
#ifndef L1TRC_H
#define L1TRC_H
#include <string.h>
typedef int kal_int32;
typedef unsigned char kal_uint8;
typedef void (*TRC_SET_FILTER_FUNC)(unsigned char *setting);
#define TRC_TASK_BUFFER 0
#define TRC_ISR_BUFFER 1
#define TRC_LOCAL 0
/* Opens (creates) the capture file; 0 on success. */
int trc_capture_open(const char *path);
/* Completes the file; 0 when every write succeeded. */
int trc_capture_close(void);
void trc_capture_start(int buffer, int length);
void trc_capture_put(int size, unsigned long value);
void trc_capture_end(int words);
#define TRC_START_FILL_TASK(n) trc_capture_start(TRC_TASK_BUFFER, n)
#define TRC_START_FILL_ISR(n) trc_capture_start(TRC_ISR_BUFFER, n)
#define TRC_MAKE_CHAR_0c(b, l, v) trc_capture_put(1, (unsigned long)(v))
#define TRC_MAKE_CHAR_1c(b, l, v) trc_capture_put(1, (unsigned long)(v))
#define TRC_MAKE_CHAR_2c(b, l, v) trc_capture_put(1, (unsigned long)(v))
#define TRC_MAKE_CHAR_3c(b, l, v) trc_capture_put(1, (unsigned long)(v))
#define TRC_MAKE_SHORT_0c(b, l, v) trc_capture_put(2, (unsigned long)(v))
#define TRC_MAKE_SHORT_1c(b, l, v) trc_capture_put(2, (unsigned long)(v))
#define TRC_MAKE_SHORT_2c(b, l, v) trc_capture_put(2, (unsigned long)(v))
#define TRC_MAKE_SHORT_3c(b, l, v) trc_capture_put(2, (unsigned long)(v))
#define TRC_MAKE_FN_0c(b, l, v) trc_capture_put(3, (unsigned long)(v))
#define TRC_MAKE_FN_1c(b, l, v) trc_capture_put(3, (unsigned long)(v))
#define TRC_MAKE_FN_2c(b, l, v) trc_capture_put(3, (unsigned long)(v))
#define TRC_MAKE_FN_3c(b, l, v) trc_capture_put(3, (unsigned long)(v))
#define TRC_MAKE_LONG_0c(b, l, v) trc_capture_put(4, (unsigned long)(v))
#define TRC_MAKE_LONG_1c(b, l, v) trc_capture_put(4, (unsigned long)(v))
#define TRC_MAKE_LONG_2c(b, l, v) trc_capture_put(4, (unsigned long)(v))
#define TRC_MAKE_LONG_3c(b, l, v) trc_capture_put(4, (unsigned long)(v))
#define TRC_TASK_BUFFER_FULL(l)
#define TRC_ISR_BUFFER_FULL(l)
#define TRC_PAD_CHAR(v) trc_capture_put(1, v)
#define TRC_PAD_SHORT(v) trc_capture_put(2, v)
#define TRC_PAD_FN(v) trc_capture_put(3, v)
#define TRC_END_FILL_TASK_1w trc_capture_end(1)
#define TRC_END_FILL_TASK_2w trc_capture_end(2)
#define TRC_END_FILL_TASK_3w trc_capture_end(3)
#define TRC_END_FILL_TASK_4w trc_capture_end(4)
#define TRC_END_FILL_TASK_5w trc_capture_end(5)
#define TRC_END_FILL_TASK_6w trc_capture_end(6)
#define TRC_END_FILL_TASK_7w trc_capture_end(7)
#define TRC_END_FILL_TASK_8w trc_capture_end(8)
#define TRC_END_FILL_ISR_1w trc_capture_end(1)
#define TRC_END_FILL_ISR_2w trc_capture_end(2)
#define TRC_END_FILL_ISR_3w trc_capture_end(3)
#define TRC_END_FILL_ISR_4w trc_capture_end(4)
#define TRC_END_FILL_ISR_5w trc_capture_end(5)
#define TRC_END_FILL_ISR_6w trc_capture_end(6)
#define TRC_END_FILL_ISR_7w trc_capture_end(7)
#define TRC_END_FILL_ISR_8w trc_capture_end(8)
#endif
