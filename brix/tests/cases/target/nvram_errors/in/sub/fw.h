/*
 * After a marker naming fw/ping.h, declares minimal tst header, command, module, sap, trace-class
 * and message types, a ping request struct and an LID enum, then an NVRAM block.
 */
# 1 "fw/ping.h"
typedef unsigned char kal_uint8;
typedef struct { kal_uint8 a; } tst_log_prim_header_struct;
typedef struct { kal_uint8 a; } tst_index_trace_header_struct;
typedef struct { kal_uint8 a; } tst_prompt_trace_header_struct;
typedef struct { kal_uint8 a; } tst_command_header_struct;
typedef enum { TST_PING } tst_command_type;
typedef struct { kal_uint8 seq; } tst_ping_struct;
typedef enum { TASK_SYS, TASK_TEST } module_type;
typedef enum { SAP_SYS } sap_type;
typedef enum { TC_INFO } trace_class_enum;
typedef enum { MSG_ID_PING_REQ } msg_type;
typedef struct { kal_uint8 seq; kal_uint8 flags; } ping_req_struct;
typedef enum { NV_PING_LID = 1 } nvram_lid_enum;
# 40 "fw/ping_nvram.h" 1
BEGIN_NVRAM_DATA
LID_BIT 1000 NV_PING_LID ping_req_struct * 2 {
    flags { on : 1 { 0 : "off"; 1 : "on"; 2 : "both"; }; mode : 8 { }; };
    seq.x : "no such member";
};
/* NV_PONG_LID and NVRAM_PONG_SIZE appear nowhere else in this file. */
LID_BIT NV_PONG_LID kal_uint8 * NVRAM_PONG_SIZE { };
END_NVRAM_DATA
