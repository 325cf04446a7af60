#ifndef L1TRC_ISR_MOD_DEF_H
#define L1TRC_ISR_MOD_DEF_H

/******************************/
/* String category definition */
/******************************/


/****************************/
/* Message macro definition */
/****************************/
#ifdef __L1_TRACE__
	#define ISR_EIGHT(v1, v2, v3, v4, v5, v6, v7, v8) do {\
		if(ISR_MOD_Trace_Filter[0]==1 && (ISR_MOD_Trace_Filter[2]&0x01)!=0 )\
			L1TRC_Send_ISR_EIGHT((long)(v1), (long)(v2), (long)(v3), (long)(v4), (long)(v5), (long)(v6), (long)(v7), (long)(v8));\
} while(0)
#else
	#define ISR_EIGHT(v1, v2, v3, v4, v5, v6, v7, v8)
#endif

#ifdef __L1_TRACE__
	#define ISR_NONE() do {\
		if(ISR_MOD_Trace_Filter[0]==1 && (ISR_MOD_Trace_Filter[1]&0x01)!=0 )\
			L1TRC_Send_ISR_NONE();\
} while(0)
#else
	#define ISR_NONE() 
#endif



/*******************************/
/* declaration of filter array*/
/*******************************/
extern unsigned char ISR_MOD_Trace_Filter[5];
/*************************/
/* Function declarations */
/*************************/
#ifdef __L1_TRACE__

void L1TRC_Send_ISR_EIGHT(long v1, long v2, long v3, long v4, long v5, long v6, long v7, long v8);
void L1TRC_Send_ISR_NONE(void);

void Set_ISR_MOD_Filter(unsigned char *setting);

#endif


#endif
