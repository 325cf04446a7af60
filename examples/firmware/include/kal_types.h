/* Basic types of the kernel abstraction layer, shared by every task. */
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
#define LOCAL_PARA_HDR \
    kal_uint8 ref_count; \
    kal_uint8 lp_reserved; \
    kal_uint16 msg_len;

typedef struct local_para_struct {
    LOCAL_PARA_HDR
} local_para_struct;

typedef struct peer_buff_struct {
    kal_uint16 pdu_len;
    kal_uint8 ref_count;
    kal_uint8 pb_resvered;
    kal_uint16 free_header_space;
    kal_uint16 free_tail_space;
} peer_buff_struct;

#endif
