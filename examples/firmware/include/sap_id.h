/* Service access points between tasks. */
#ifndef SAP_ID_H
#define SAP_ID_H

enum sap_type {
    SAP_NONE = 0,
    SAP_UI_CC,
    SAP_UI_SMS,
    SAP_UI_AUD,
    SAP_CC_RADIO,
    SAP_SMS_STORE,
    SAP_AUD_RADIO,
    SAP_TEST = 0x40,
    SAP_COUNT
};

#endif
