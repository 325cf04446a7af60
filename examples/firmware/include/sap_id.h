/* Service access points between tasks. */
#ifndef SAP_ID_H
#define SAP_ID_H

enum sap_type {
    INVALID_SAP = 0,
    MMI_CC_SAP,
    MMI_SMS_SAP,
    MMI_AUD_SAP,
    CC_L1_SAP,
    SMS_NVRAM_SAP,
    AUD_L1_SAP,
    TST_SAP = 0x40,
    LAST_SAP
};

#endif
