/* Logical data items kept in NVRAM, their record layouts and their descriptions for the log viewer.
   The description blocks are only seen by the information generator (BRIX_INFO_GEN). */
#ifndef NVRAM_LID_H
#define NVRAM_LID_H

#include "kal_types.h"

/* Items are numbered from 1, so 0 names no item, and NV_LAST_LID (7) is one past
   NV_CUSTOM_CALIB_LID. */
typedef enum {
    NV_SYS_CACHE_OCTET_LID = 1,
    NV_CC_SETTING_LID,
    NV_SMS_PROFILE_LID,
    NV_AUD_PARAM_LID,
    NV_BAND_INFO_LID,
    NV_CUSTOM_CALIB_LID,
    NV_LAST_LID
} nvram_lid_enum;

/* These counts and sizes are enumerators, so the description block below can use them as record
   counts. */
enum {
    NVRAM_SMS_PROFILE_TOTAL = 4,
    NVRAM_AUD_MODE_TOTAL = 3,
    NVRAM_CACHE_OCTET_SIZE = 64
};

typedef struct {
    kal_uint8 auto_redial;
    kal_uint8 flags;
    kal_uint16 ring_timeout;
    kal_uint8 speed_dial[9][4];
} nv_cc_setting_struct;

typedef struct {
    kal_uint8 pid;
    kal_uint8 dcs;
    kal_uint8 validity;
    kal_uint8 options;
    kal_char sc_addr[21];
} nvram_sms_profile_struct;

typedef struct {
    kal_uint8 gain;
    kal_uint8 agc;
} nvram_aud_gain_struct;

typedef struct {
    /* The three modes match NVRAM_AUD_MODE_TOTAL, written here as a literal. */
    nvram_aud_gain_struct mode[3];
    kal_uint16 filter_mask;
    /* The union lets a description reach each byte of the equaliser word separately, as
       eq.bytes[1] below. */
    union {
        kal_uint16 word;
        kal_uint8 bytes[2];
    } eq;
} nv_aud_param_struct;

typedef struct nvram_band_info_struct {
    kal_uint32 band_mask;
    kal_uint8 preferred;
} nvram_band_info_struct;

#ifdef BRIX_INFO_GEN
/* This block is not C; it is only read when BRIX_INFO_GEN is defined, and each entry names the
   item, its record type and, after the star, its record count. */
BEGIN_NVRAM_DATA

LID_BIT NV_SYS_CACHE_OCTET_LID kal_uint8 * NVRAM_CACHE_OCTET_SIZE { };

/* The bit fields of flags add up to 1+1+2+4 = 8 bits, and seconds spans all 16 bits of
   ring_timeout. */
LID_BIT MULTIPLE_LID 3 NV_CC_SETTING_LID nv_cc_setting_struct * 1 {
    auto_redial : "Redial automatically when the line is busy";
    flags : "Call options" {
        clir : 1 "Hide own number" { 0 : "network default"; 1 : "hide"; };
        waiting : 1 { 0 : "off"; 1 : "on"; };
        line : 2 "Active line" { };
        reserved : 4 { };
    };
    ring_timeout { seconds : 16 { }; };
    speed_dial[1][0] : "First digit of speed dial 2" { };
};

LID_BIT MULTIPLE_LID "12b" NV_SMS_PROFILE_LID nvram_sms_profile_struct * NVRAM_SMS_PROFILE_TOTAL { };

/* The count expression gives (3 + 1) * 2 - 1 = 7 records. */
LID_BIT 2 NV_AUD_PARAM_LID nv_aud_param_struct * (NVRAM_AUD_MODE_TOTAL + 1) * 2 - 1 {
    mode[2].gain { level : 6 "Speaker gain step" { 0 : "mute"; 63 : "maximum"; }; boost : 1 { }; };
    eq.bytes[1] : "Equaliser preset" { preset : 3 { 0 : "flat"; 1 : "bass"; 2 : "voice"; }; };
    filter_mask : "Filter bits" ;
};

LID_BIT NV_BAND_INFO_LID nvram_band_info_struct * 1 { };

END_NVRAM_DATA
#endif

#endif
