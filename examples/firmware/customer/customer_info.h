/* The customer's own code, built after the platform: preprocess with CUSTOMER_INFO_GEN defined (and
   without BRIX_INFO_GEN, so the platform's NVRAM blocks stay out) and hand the result to `brix -cm`. */
#ifndef CUSTOMER_INFO_H
#define CUSTOMER_INFO_H

#include "kal_types.h"
#include "module_id.h"
#include "custom_module_id.h"
#include "nvram_lid.h"

typedef enum {
    NV_CUSTOM_SENSOR_LID = 64,
    NV_CUSTOM_LED_LID
} custom_nvram_lid_enum;

/* One reading of the customer's sensor; the raw value is seen as a word or as two bytes. */
typedef struct {
    kal_uint8 kind;
    kal_uint8 channel;
    union {
        kal_uint16 raw;
        struct {
            kal_uint8 lo;
            kal_uint8 hi;
        } bytes;
    } value;
} custom_sensor_sample_struct;

typedef struct custom_sensor_cfg_struct {
    kal_uint16 period_ms;
    kal_uint8 enabled;
    custom_sensor_sample_struct threshold[2];
} custom_sensor_cfg_struct;

typedef struct {
    kal_uint8 brightness;
    kal_uint8 pattern;
} custom_led_struct;

/* The customer's band information replaces the platform's item of the same LID. */
typedef struct {
    kal_uint32 band_mask;
    kal_uint8 preferred;
    kal_uint8 roaming_allowed;
} custom_band_info_struct;

#ifdef CUSTOMER_INFO_GEN
BEGIN_NVRAM_DATA
LID_BIT 1 NV_CUSTOM_SENSOR_LID custom_sensor_cfg_struct * 1 {
    enabled : "Sensor enabled" { on : 1 { 0 : "off"; 1 : "on"; }; };
};
LID_BIT NV_CUSTOM_LED_LID custom_led_struct * 4 { };
LID_BIT 2 NV_BAND_INFO_LID custom_band_info_struct * 1 {
    roaming_allowed : "Roaming" { allowed : 1 { }; };
};
END_NVRAM_DATA
#endif

#endif
