/* Everything the information generator reads: preprocess this file once (with BRIX_INFO_GEN defined)
   and hand the result to `brix -c`. */
#include "kal_types.h"
#include "module_id.h"
#include "custom_module_id.h"
#include "sap_id.h"
#include "msg_id.h"
#include "trace_class.h"
#include "tst_header.h"
#include "cc_msg.h"
#include "sms_msg.h"
#include "aud_msg.h"
#include "nvram_lid.h"
#include "custom_nvram.h"
