/* Screens of the call application; its base has an old and a new name. */
#ifndef CALL_DEFS_H
#define CALL_DEFS_H

typedef enum
{
    SCR_ID_CALL_INCOMING = CALL_BASE_NEW,
    SCR_ID_CALL_ACTIVE,
    SCR_ID_CALL_HELD,
    SCR_ID_CALL_ENDED = SCR_ID_CALL_ACTIVE + 10
} call_screen_id_enum;

/* Not an identifier enum: kept out of the database. */
typedef enum {
    CALL_LIST_SCROLL_UP,
    CALL_LIST_SCROLL_DOWN
} call_list_scroll_enum;

#endif
