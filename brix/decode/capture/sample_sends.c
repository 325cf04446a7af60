/* Sends every layer-1 trace of the sample firmware (examples/firmware/l1trace) through the send
   functions that brix -l1 generated, ROUNDS times with values that change each round, into a capture.
   Usage: sample_sends CAPTURE [ROUNDS] */
#include <stdio.h>
#include <stdlib.h>
#include "l1trc_all.h"

int main(int argc, char **argv) {
  unsigned long rounds = argc > 2 ? strtoul(argv[2], NULL, 10) : 1, r;
  if (argc < 2 || trc_capture_open(argv[1]) != 0) {
    fprintf(stderr, "usage: sample_sends CAPTURE [ROUNDS]\n");
    return 2;
  }
  for (r = 0; r < rounds; ++r) {
    unsigned long fn = (r * 51u + 1000u) % 2715648u; /* frame numbers wrap at the hyperframe */
    L1TRC_Send_PHY_MODE_CHANGE((unsigned char)(r % 3), (unsigned char)((r + 1) % 3), fn);
    L1TRC_Send_PHY_SYNC((unsigned short)(r % 1024), (unsigned char)(r % 64));
    L1TRC_Send_PHY_MEAS_REPORT((char)('A' + r % 26), (char)(r % 64 - 32), (short)(r % 200 - 100), (long)(r * 7) - 50000);
    L1TRC_Send_PHY_TIMEOUT(0xC0DE0000ul + r % 65536u);
    L1TRC_Send_PHY_TICK();
    L1TRC_Send_DSP_IRQ_ENTER((unsigned char)(r % 3), fn);
    L1TRC_Send_DSP_DUMP_WORDS(r, r + 1, r + 2, r + 3, 0xDEADBEEFul, 0, 0xFFFFFFFFul, r * 2654435761ul);
  }
  return trc_capture_close() == 0 ? 0 : 1;
}
