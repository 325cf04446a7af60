/* Messages between the MMI and call control. */
#ifndef CC_MSG_H
#define CC_MSG_H

#include "kal_types.h"

/* The number array holds 41 characters, while length is one byte. */
#define CC_MAX_NUMBER_LEN 41

/* Voice is 0 and data is 1, but emergency jumps to 7, leaving 2 to 6 unused. */
typedef enum {
    CC_CALL_VOICE,
    CC_CALL_DATA,
    CC_CALL_EMERGENCY = 7
} cc_call_type_enum;

typedef enum {
    CC_CAUSE_NORMAL = 16,
    CC_CAUSE_BUSY = 17,
    CC_CAUSE_NO_ANSWER = 19,
    CC_CAUSE_REJECTED = 21
} cc_cause_enum;

typedef struct {
    kal_uint8 type;
    kal_uint8 plan;
    kal_uint8 length;
    kal_char number[CC_MAX_NUMBER_LEN];
} cc_address_struct;

typedef struct cc_setup_req_struct {
    /* MSG_HDR_FIELDS expands to ref_count, hdr_flags and msg_len, so each message starts with the
       layout of msg_hdr_struct. */
    MSG_HDR_FIELDS
    kal_uint8 call_id;
    cc_call_type_enum call_type;
    cc_address_struct called;
    struct {
        kal_bool present;
        kal_uint8 mode;
    } clir;
} cc_setup_req_struct;

typedef struct {
    MSG_HDR_FIELDS
    kal_uint8 call_id;
    kal_bool result;
    cc_cause_enum cause;
} cc_setup_cnf_struct;

typedef struct {
    MSG_HDR_FIELDS
    kal_uint8 call_id;
    cc_cause_enum cause;
    /* raw_cause overlays location and coding; which byte lands in which field depends on the
       target's byte order. */
    union {
        kal_uint16 raw_cause;
        struct {
            kal_uint8 location;
            kal_uint8 coding;
        } detail;
    } diag;
} cc_release_ind_struct;

typedef struct {
    MSG_HDR_FIELDS
    kal_uint8 call_id;
    kal_char digits[16];
    kal_uint16 tone_ms;
} cc_dtmf_req_struct;

#endif
