/* Trace definitions of the call-control task: one trace per line, its format string in quotation marks. */
#ifndef CC_TRACE_H
#define CC_TRACE_H

TRC_MSG(CC_TRC_SETUP, "CC setup: call %d, type %d, number %s")
TRC_MSG(CC_TRC_SETUP_CNF, "CC setup confirmed: call %d, result %d")
TRC_MSG(CC_TRC_RELEASE, "CC release: call %d, cause %d")
TRC_MSG(CC_TRC_DTMF, "CC DTMF: call %d, digits %s, tone %d ms")
TRC_MSG(CC_TRC_SEPARATOR, "----------------------------------------")
TRC_MSG(CC_TRC_STATE, "CC state    %d  ->  %d")
TRC_MSG(CC_TRC_EMPTY, "")
TRC_MSG(CC_TRC_RELEASE_AGAIN, "CC release: call %d, cause %d")
TRC_MSG(CC_TRC_BUFFER, "CC buffer 0x%08x, length %d, free %d")

#endif
