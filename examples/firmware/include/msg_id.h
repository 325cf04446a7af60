/* Message identifiers of every task. Each MSG_ID_X is carried by the structure x_struct;
   the MSG_TAG_ entries only mark the ranges of the tasks. */
#ifndef MSG_ID_H
#define MSG_ID_H

typedef enum msg_id_tag {
    MSG_ID_INVALID_TYPE = 0,

    MSG_TAG_CC_FIRST,
    MSG_ID_CC_SETUP_REQ = MSG_TAG_CC_FIRST,
    MSG_ID_CC_SETUP_CNF,
    MSG_ID_CC_RELEASE_IND,
    MSG_ID_CC_DTMF_REQ,
    MSG_TAG_CC_LAST,

    MSG_TAG_SMS_FIRST = 0x100,
    MSG_ID_SMS_SEND_REQ = MSG_TAG_SMS_FIRST,
    MSG_ID_SMS_SEND_CNF,
    MSG_ID_SMS_NEW_MSG_IND,
    MSG_TAG_SMS_LAST,

    MSG_TAG_AUD_FIRST = 0x200,
    MSG_ID_AUD_PLAY_REQ = MSG_TAG_AUD_FIRST,
    MSG_ID_AUD_VOLUME_REQ,
    MSG_ID_AUD_EVENT_IND,
    MSG_TAG_AUD_LAST
} msg_id_t;

typedef msg_id_t msg_type;

#endif
