/* The customer's modules. A custom module with the value of a standard one takes its place. */
#ifndef CUSTOM_MODULE_ID_H
#define CUSTOM_MODULE_ID_H

#include "module_id.h"

typedef enum {
    TASK_CUSTOM_UI = TASK_UI,
    TASK_CUSTOM_SENSOR = 40,
    TASK_CUSTOM_LOGGER
} custom_module_type;

#endif
