/*
 * With __L1_TRACE__ defined, holds the PHY module's five-byte trace filter, a setter that
 * overwrites it, and senders that write an id byte (0x0, 0x1 or 0x2) and the arguments into the
 * task trace buffer.
 */
#ifdef __L1_TRACE__

#include "l1trc_all.h"

/****************/
/* Filter array */
/****************/
#ifdef __ZEL_TARGET__
#pragma arm section code = "INTERNCODE", rwdata = "INTERNRW" , rodata = "INTERNCONST" , zidata = "INTERNZI"
#endif /* __ZEL_TARGET__ */
/* The phy.h macros send only when byte 0 is 1 and the message's bit in byte 1 is set, so these
   starting values {1, 1} let PHY_START and PHY_ALL (bit 0x01) through but not PHY_STOP (bit 0x02). */
unsigned char PHY_Trace_Filter[5] = 
		{ 0x1, 0x1, 0x0, 0x0, 0x0 };
#ifdef __ZEL_TARGET__
#pragma arm section code, rwdata, rodata , zidata
#endif /* __ZEL_TARGET__ */
/***********************/
/* Set filter function */
/***********************/
void Set_PHY_Filter(unsigned char *setting)
{
	int i;

	for(i=0; i<5; i++)
		PHY_Trace_Filter[i] = setting[i];
}

/****************************************/
/* Function definition for each Message */
/****************************************/
/* PHY_START */
void L1TRC_Send_PHY_START(short v1, unsigned long v2, unsigned char v3)
{
	/* 8 bytes: id, v1 as 2, v2 as 4, v3 as 1. */
	TRC_START_FILL_TASK(8);
	TRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, 0x0);
	TRC_MAKE_SHORT_1c(TRC_TASK_BUFFER, TRC_LOCAL, v1);
	TRC_MAKE_LONG_3c(TRC_TASK_BUFFER, TRC_LOCAL, v2);
	TRC_MAKE_CHAR_3c(TRC_TASK_BUFFER, TRC_LOCAL, v3);
	TRC_END_FILL_TASK_3w;
}

/* PHY_STOP */
void L1TRC_Send_PHY_STOP(void)
{
	TRC_START_FILL_TASK(1);
	TRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, 0x1);
	TRC_PAD_FN(0xFAFAFA);
	TRC_END_FILL_TASK_2w;
}

/* PHY_ALL */
void L1TRC_Send_PHY_ALL(char v1, unsigned char v2, short v3, unsigned long v4, long v5, unsigned char v6)
{
	/* 13 bytes: id, v1 and v2 at 1 each, v3 at 2, v5 at 4 and v6 at 1 make 10, which leaves 3 for
	   the TRC_MAKE_FN field. */
	TRC_START_FILL_TASK(13);
	TRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, 0x2);
	TRC_MAKE_CHAR_1c(TRC_TASK_BUFFER, TRC_LOCAL, v1);
	TRC_MAKE_CHAR_2c(TRC_TASK_BUFFER, TRC_LOCAL, v2);
	TRC_MAKE_SHORT_3c(TRC_TASK_BUFFER, TRC_LOCAL, v3);
	TRC_MAKE_FN_1c(TRC_TASK_BUFFER, TRC_LOCAL, v4);
	TRC_MAKE_LONG_0c(TRC_TASK_BUFFER, TRC_LOCAL, v5);
	TRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, v6);
	TRC_PAD_FN(0xFAFAFA);
	TRC_END_FILL_TASK_5w;
}

#endif
