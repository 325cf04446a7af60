/* Trace classes of the protocol-stack traces; the log viewer has room for sixteen. */
#ifndef TRACE_CLASS_H
#define TRACE_CLASS_H

typedef enum {
    TRACE_FUNC,
    TRACE_STATE,
    TRACE_INFO,
    TRACE_WARNING,
    TRACE_ERROR,
    TRACE_GROUP_1,
    TRACE_GROUP_2,
    TRACE_GROUP_3,
    TRACE_PEER
} trace_class_enum;

#endif
