/* The capture side of L1Trc.h: each trace is assembled in one record and written when it ends. A
   record whose padding or word count does not come out as the macros promise is a fault of the
   generated code: the program says so and exits with status 3. */
#include <stdio.h>
#include <stdlib.h>
#include "L1Trc.h"

static FILE *capture;
static unsigned char record[4 + 65536 + 4];
static int used, opened_with;

static void fault(const char *what) {
  fprintf(stderr, "trace capture: %s at byte %d of a record\n", what, used);
  exit(3);
}

int trc_capture_open(const char *path) {
  capture = fopen(path, "wb");
  return capture ? 0 : -1;
}

int trc_capture_close(void) {
  int failed = ferror(capture);
  return fclose(capture) != 0 || failed ? -1 : 0;
}

void trc_capture_start(int buffer, int length) {
  if (length < 1 || length > 65535) fault("byte count out of range");
  record[0] = 0xA5;
  record[1] = (unsigned char)buffer;
  record[2] = (unsigned char)(length & 0xFF);
  record[3] = (unsigned char)(length >> 8);
  used = 4;
  opened_with = length;
}

void trc_capture_put(int size, unsigned long value) {
  int i;
  if (used + size > (int)sizeof record) fault("record overflow");
  for (i = 0; i < size; ++i) record[used++] = (unsigned char)(value >> (8 * i));
}

void trc_capture_end(int words) {
  (void)words; /* words since the last BUFFER_FULL: the buffer's business, not the record's */
  if (used % 4 != 0) fault("record not padded to a word");
  if (used != 4 + (opened_with + 3) / 4 * 4) fault("record length differs from START_FILL");
  fwrite(record, 1, (size_t)used, capture);
}
