/* Traces of the call-control task. */
#include "trace_defs.h"

/* When compiled, the ids start at TASK_CC << 12 = 16384; CC_TRC_RELEASE then takes 16386 plus
   three reserved ids, up to 16389. */
BEGIN_TRACE_MAP(TASK_CC)
    TRC_MSG(CC_TRC_SETUP, "setup call %d type %Mcc_call_type_enum number %s")
    TRC_MSG_LINES(CC_TRC_RELEASE, "release call %hu\ncause %d\nby side %c", 3)
    TRC_MSG(CC_TRC_STATE, "state %08x -> %-4u (%#o)")
    TRC_MSG_LINES(CC_TRC_DUMP, "dump %d bytes", 2)
    TRC_MSG(CC_TRC_DONE, "done")
END_TRACE_MAP(TASK_CC)
