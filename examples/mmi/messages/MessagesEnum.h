/* Screens and events of the messages application. */
#ifndef MESSAGES_ENUM_H
#define MESSAGES_ENUM_H

enum messages_ids {
    SCR_ID_MSG_INBOX = MESSAGES_BASE,
    SCR_ID_MSG_READ,
    SCR_ID_MSG_WRITE,
    EVT_ID_MSG_NEW_ARRIVED,
    EVT_ID_MSG_SENT
};

#endif
