/* The MMI applications' types, built after the platform: preprocess this file and hand the result to
   `brix -ap` together with the MMI source tree (examples/mmi). */
#ifndef MMI_APP_INFO_H
#define MMI_APP_INFO_H

#include "kal_types.h"
#include "custom_module_id.h"
#include "mmi_res_base.h"

typedef struct {
    kal_uint16 screen_id;
    kal_uint16 event_id;
    struct {
        kal_uint8 pressed;
        kal_uint8 key_code;
    } key;
} mmi_history_entry_struct;

typedef enum {
    MMI_FRM_IDLE,
    MMI_FRM_ACTIVE
} mmi_frm_state_enum;

#endif
