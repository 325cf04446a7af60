/* Headers of the frames that the test task exchanges with the PC tools. */
#ifndef TST_HEADER_H
#define TST_HEADER_H

#include "kal_types.h"

/* Each frame header below begins with this structure as its first member, so a frame's type,
   sequence number, length and timestamp always sit at the same offsets. */
typedef struct {
    kal_uint8 frame_type;
    kal_uint8 sequence;
    kal_uint16 length;
    kal_uint32 timestamp;
} tst_frame_header;

/* The message id and the module and SAP ids fit in these widths: msg_id_t values reach 0x202 and
   module_type values reach 21. */
typedef struct tst_log_prim_header_struct {
    tst_frame_header frame;
    kal_uint16 msg_id;
    kal_uint8 src_mod_id;
    kal_uint8 dest_mod_id;
    kal_uint8 sap_id;
    kal_uint8 reserved;
    kal_uint16 local_len;
    kal_uint16 peer_len;
} tst_log_prim_header_struct;

typedef struct tst_index_trace_header_struct {
    tst_frame_header frame;
    kal_uint32 trace_index;
    kal_uint8 trace_class;
    kal_uint8 buf_len;
} tst_index_trace_header_struct;

/* Unlike its neighbours this header has no typedef, so C code must name it with the struct
   keyword. */
struct tst_prompt_trace_header_struct {
    tst_frame_header frame;
    kal_uint8 module_id;
    kal_uint8 level;
    kal_uint16 text_len;
};

typedef struct tst_command_header_struct {
    tst_frame_header frame;
    kal_uint8 command_type;
    kal_uint8 reserved[3];
} tst_command_header_struct;

/* These values are carried in tst_command_header_struct's one-byte command_type. */
typedef enum {
    TST_CMD_ECHO,
    TST_CMD_RAW_MSG,
    TST_CMD_SET_FILTER,
    TST_CMD_GET_VERSION
} tst_command_type;

typedef struct {
    kal_uint8 index;
    kal_uint8 length;
    kal_char text[128];
} tst_cmd_echo_struct;

/* data[1] marks where a payload of variable length begins, so sizeof counts only the header and
   one byte. */
typedef struct {
    tst_log_prim_header_struct header;
    kal_uint8 data[1];
} tst_cmd_raw_msg_struct;

typedef struct {
    kal_uint8 module_filter[32];
    kal_uint32 class_filter[32];
} tst_cmd_set_filter_struct;

/* Carrier of TST_CMD_GET_VERSION: a plain alias is enough, it carries no payload. */
typedef kal_uint32 tst_cmd_get_version_struct;

#endif
