/* Task module identifiers. The customer's own modules follow in custom/custom_module_id.h. */
#ifndef MODULE_ID_H
#define MODULE_ID_H

typedef enum module_type_enum {
    MOD_NIL = 0,
    MOD_SYS,
    MOD_TST,
    MOD_NVRAM,
    MOD_CC,
    MOD_SMS,
    MOD_AUD,
    MOD_MMI,
    MOD_L1 = 20,
    MOD_L1_SPH,
    /* Kept for tools that still look up the old name; same value, so the first name wins. */
    MOD_PHY = MOD_L1,
    MODULE_TAG_END
} module_type;

#endif
