#ifndef L1TRC_l1trc_all_DEF_H
#define L1TRC_l1trc_all_DEF_H

	#include "L1Trc.h"

	#include "phy.h"
	#include "isr.h"

#endif
