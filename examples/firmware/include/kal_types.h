/* Basic types shared by every task. */
#ifndef KAL_TYPES_H
#define KAL_TYPES_H

typedef unsigned char kal_uint8;
typedef signed char kal_int8;
typedef unsigned short kal_uint16;
typedef signed short kal_int16;
typedef unsigned int kal_uint32;
typedef signed int kal_int32;
typedef unsigned long long kal_uint64;
typedef char kal_char;
typedef unsigned short kal_wchar;

typedef enum {
    KAL_FALSE,
    KAL_TRUE
} kal_bool;

/* Every inter-task message starts with this header. */
#define MSG_HDR_FIELDS \
    kal_uint8 ref_count; \
    kal_uint8 hdr_flags; \
    kal_uint16 msg_len;

typedef struct msg_hdr_struct {
    MSG_HDR_FIELDS
} msg_hdr_struct;

/* A protocol data unit travels in a buffer with room reserved on both sides. */
typedef struct pdu_buffer_struct {
    kal_uint16 length;
    kal_uint16 head_room;
    kal_uint16 tail_room;
    kal_uint8 users;
    kal_uint8 spare;
} pdu_buffer_struct;

#endif
