/* Trace classes of the protocol-stack traces; the log viewer has room for sixteen. */
#ifndef TRACE_CLASS_H
#define TRACE_CLASS_H

typedef enum {
    TC_FLOW,
    TC_STATE,
    TC_INFO,
    TC_WARN,
    TC_FAULT,
    TC_USER_1,
    TC_USER_2,
    TC_USER_3,
    TC_AIR
} trace_class_enum;

#endif
