/* Traces of the SMS task. */
#include "trace_defs.h"

BEGIN_TRACE_MAP(TASK_SMS)
    TRC_MSG(SMS_TRC_SEND, "send ref %hd to %s, %+d parts")
    TRC_MSG_LINES(SMS_TRC_REPORT, "report %X\nstatus %B", 2)
    TRC_MSG(SMS_TRC_ACK, "ack %% of %hX")
END_TRACE_MAP(TASK_SMS)
