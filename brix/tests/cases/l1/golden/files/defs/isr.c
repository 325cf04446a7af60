/*
 * With __L1_TRACE__ defined, holds the ISR_MOD module's five-byte trace filter, a setter that
 * overwrites it, and one sender per message that writes a message id byte and then the arguments
 * into the trace buffer through the TRC_ macros.
 */
#ifdef __L1_TRACE__

#include "l1trc_all.h"

/****************/
/* Filter array */
/****************/
unsigned char ISR_MOD_Trace_Filter[5] = 
		{ 0x0, 0xFB, 0x1, 0x0, 0x0 };
/***********************/
/* Set filter function */
/***********************/
void Set_ISR_MOD_Filter(unsigned char *setting)
{
	int i;

	/* Copies exactly five bytes, so setting must point to at least five. */
	for(i=0; i<5; i++)
		ISR_MOD_Trace_Filter[i] = setting[i];
}

/****************************************/
/* Function definition for each Message */
/****************************************/
/* ISR_EIGHT */
void L1TRC_Send_ISR_EIGHT(long v1, long v2, long v3, long v4, long v5, long v6, long v7, long v8)
{
	/* 33 bytes: the id byte 0x20 plus eight 4-byte longs (1 + 8*4). */
	TRC_START_FILL_ISR(33);
	TRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, 0x20);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v1);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v2);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v3);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v4);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v5);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v6);
	TRC_ISR_BUFFER_FULL(TRC_LOCAL);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v7);
	TRC_MAKE_LONG_1c(TRC_ISR_BUFFER, TRC_LOCAL, v8);
	TRC_PAD_FN(0xFAFAFA);
	TRC_END_FILL_ISR_3w;
}

/* ISR_NONE */
void L1TRC_Send_ISR_NONE(void)
{
	/* One byte, the id 0x21 alone, which TRC_PAD_FN pads out. */
	TRC_START_FILL_ISR(1);
	TRC_MAKE_CHAR_0c(TRC_TASK_BUFFER, TRC_LOCAL, 0x21);
	TRC_PAD_FN(0xFAFAFA);
	TRC_END_FILL_ISR_2w;
}

#endif
