/* Task module identifiers. The customer's own modules follow in custom/custom_module_id.h. */
#ifndef MODULE_ID_H
#define MODULE_ID_H

typedef enum module_type_enum {
    TASK_NONE = 0,
    TASK_SYS,
    TASK_TEST,
    TASK_STORE,
    TASK_CC,
    TASK_SMS,
    TASK_AUD,
    TASK_UI,
    TASK_RADIO = 20,
    TASK_RADIO_VOICE,
    /* Kept for tools that still look up the old name; same value, so the first name wins. */
    TASK_PHY = TASK_RADIO,
    TASK_COUNT
} module_type;

#endif
