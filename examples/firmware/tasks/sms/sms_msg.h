/* Messages between the MMI and the SMS task. */
#ifndef SMS_MSG_H
#define SMS_MSG_H

#include "kal_types.h"
#include "cc_msg.h"

/* pdu is sized by this bound, and pdu_len is one byte. */
#define SMS_MAX_PDU 176

typedef enum {
    SMS_STORAGE_SIM,
    SMS_STORAGE_PHONE,
    SMS_STORAGE_BOTH
} sms_storage_enum;

typedef struct {
    kal_uint8 year;
    kal_uint8 month;
    kal_uint8 day;
    kal_uint8 hour;
    kal_uint8 minute;
    kal_uint8 second;
    /* zone is the only signed field of the timestamp. */
    kal_int8 zone;
} sms_timestamp_struct;

typedef struct sms_send_req_struct {
    MSG_HDR_FIELDS
    kal_uint16 ref;
    /* dest reuses the call-control address structure, which is why cc_msg.h is included. */
    cc_address_struct dest;
    kal_uint8 dcs;
    kal_uint8 pdu_len;
    kal_uint8 pdu[SMS_MAX_PDU];
} sms_send_req_struct;

typedef struct {
    MSG_HDR_FIELDS
    kal_uint16 ref;
    kal_uint16 cause;
    kal_uint8 mr;
} sms_send_cnf_struct;

typedef struct {
    MSG_HDR_FIELDS
    sms_storage_enum storage;
    kal_uint16 index;
    sms_timestamp_struct scts;
    cc_address_struct origin;
    kal_uint16 no_segments;
    kal_uint16 segments_size;
    /* The segment bytes live outside the message behind this pointer, with no_segments and
       segments_size beside it. */
    kal_uint8 *segments;
} sms_new_msg_ind_struct;

#endif
