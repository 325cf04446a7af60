/* NVRAM items of the customer's calibration. */
#ifndef CUSTOM_NVRAM_H
#define CUSTOM_NVRAM_H

#include "kal_types.h"
#include "nvram_lid.h"

/* Three 16-bit offsets, a 16-bit scale and the valid byte. */
typedef struct custom_calib_struct {
    kal_int16 offset[3];
    kal_uint16 scale;
    kal_uint8 valid;
} custom_calib_struct;

#ifdef BRIX_INFO_GEN
/* Only with BRIX_INFO_GEN defined: two custom_calib_struct records, with valid split into a
   one-bit done field and a three-bit axis field. */
BEGIN_NVRAM_DATA
LID_BIT 1 NV_CUSTOM_CALIB_LID custom_calib_struct * 2 {
    valid : "Calibration state" { done : 1 { 0 : "no"; 1 : "yes"; }; axis : 3 "Axes calibrated" { }; };
};
END_NVRAM_DATA
#endif

#endif
