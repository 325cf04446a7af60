/* Resource bases of the MMI applications: each application numbers its screens and events from its
   base (an application writes IDLE_BASE for RESOURCE_BASE_IDLE). */
#ifndef MMI_RES_BASE_H
#define MMI_RES_BASE_H

typedef enum {
    RESOURCE_BASE_IDLE = 1000,
    RESOURCE_BASE_CALL_NEW = 1200,
    RESOURCE_BASE_MESSAGES = 1400,
    RESOURCE_BASE_CALCULATOR = 1600,
    RESOURCE_BASE_SETTINGS = 1800,
    RESOURCE_BASE_GROUP = 2000
} mmi_resource_base_enum;

#endif
