/* The information header of a split firmware: everything of brix_info.h and the last module id,
   which sizes the routing table. Preprocess it once per side, like brix_info.h. */
#include "brix_info.h"

typedef enum {
    LAST_MOD_ID = TASK_CUSTOM_LOGGER
} split_module_limit;
