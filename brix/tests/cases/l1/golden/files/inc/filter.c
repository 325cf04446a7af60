/*
 * Registers each module's filter setter, and trc_getfilter copies the PHY and then the ISR_MOD
 * filters back to back into the caller's buffer.
 */
#ifdef __L1_TRACE__

#include "l1trc_all.h"

	unsigned short TRC_NBR_MODULE = 2;
	TRC_SET_FILTER_FUNC TRC_FILTER_FUNC_ARRAY[2] = 
	{
		Set_PHY_Filter,
		Set_ISR_MOD_Filter,
	};

extern unsigned char PHY_Trace_Filter[5];
extern unsigned char ISR_MOD_Trace_Filter[5];

kal_int32 trc_getfilter(kal_uint8 *buffer, kal_int32 len)
{
	int x;
	/* Requires room for 2*5 = 10 bytes, else returns -1; on success returns 10. */
	if(len<TRC_NBR_MODULE*5) return -1;
	for(x=0;x<2;x++)
	{
		switch(x)
		{
			case 0:
				memcpy(buffer+x*5, PHY_Trace_Filter, 5);
				break;
			case 1:
				memcpy(buffer+x*5, ISR_MOD_Trace_Filter, 5);
				break;
		}
	}
	return TRC_NBR_MODULE*5;
}

#endif
