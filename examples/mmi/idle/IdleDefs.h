/* Screens and events of the idle application. */
#ifndef IDLE_DEFS_H
#define IDLE_DEFS_H

typedef enum {
    SCR_ID_IDLE_MAIN = IDLE_BASE + 1,   /* the home screen */
    SCR_ID_IDLE_LOCKED,
    EVT_ID_IDLE_KEY_PRESSED,            // an event between screens still takes the next number
    SCR_ID_IDLE_MENU,
    EVT_ID_IDLE_TIMEOUT = (U16)(IDLE_BASE + 50),
    EVT_ID_IDLE_WAKE
} idle_id_enum;

#endif
