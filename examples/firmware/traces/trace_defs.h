/* Protocol-stack trace declarations. Preprocessed with BRIX_TRACE_GEN they give the trace definition
   text (".ptr") that `brix -ps` reads; compiled otherwise they give each module's enum of trace
   identifiers: a base per module, one identifier per trace, N more for a trace with N reserved lines. */
#ifndef TRACE_DEFS_H
#define TRACE_DEFS_H

#define TRACE_SHIFT 12

#ifdef BRIX_TRACE_GEN
#define BEGIN_TRACE_MAP(mod) START_MODULE_MSG mod TRACE_SHIFT
#define TRC_MSG(name, fmt) name, fmt;
#define TRC_MSG_LINES(name, fmt, lines) name, fmt, lines;
#define END_TRACE_MAP(mod) END_MODULE_MSG
#else
#define BEGIN_TRACE_MAP(mod) typedef enum { mod##_trace_base = (mod) << TRACE_SHIFT,
#define TRC_MSG(name, fmt) name##__enum,
#define TRC_MSG_LINES(name, fmt, lines) name##__enum, name##__last = name##__enum + (lines),
#define END_TRACE_MAP(mod) mod##_trace_end } mod##_trace_enum;
#endif

#endif
