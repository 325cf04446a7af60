#ifndef L1TRC_PHY_DEF_H
#define L1TRC_PHY_DEF_H

/******************************/
/* String category definition */
/******************************/
#define Modes(v1)	(unsigned char)(v1+0)
#define Bands(v1)	(unsigned char)(v1+3)


/****************************/
/* Message macro definition */
/****************************/
#ifdef __L1_TRACE__
	#define PHY_START(v1, v2, v3) do {\
		if(PHY_Trace_Filter[0]==1 && (PHY_Trace_Filter[1]&0x01)!=0 )\
			L1TRC_Send_PHY_START((short)(v1), (unsigned long)(v2), (unsigned char)(v3));\
} while(0)
#else
	#define PHY_START(v1, v2, v3)
#endif

#ifdef __L1_TRACE__
	#define PHY_STOP() do {\
		if(PHY_Trace_Filter[0]==1 && (PHY_Trace_Filter[1]&0x02)!=0 )\
			L1TRC_Send_PHY_STOP();\
} while(0)
#else
	#define PHY_STOP() 
#endif

#ifdef __L1_TRACE__
	#define PHY_ALL(v1, v2, v3, v4, v5, v6) do {\
		if(PHY_Trace_Filter[0]==1 && (PHY_Trace_Filter[1]&0x01)!=0 )\
			L1TRC_Send_PHY_ALL((char)(v1), (unsigned char)(v2), (short)(v3), (unsigned long)(v4), (long)(v5), (unsigned char)(v6));\
} while(0)
#else
	#define PHY_ALL(v1, v2, v3, v4, v5, v6)
#endif



/*******************************/
/* declaration of filter array*/
/*******************************/
extern unsigned char PHY_Trace_Filter[5];
/*************************/
/* Function declarations */
/*************************/
#ifdef __L1_TRACE__

void L1TRC_Send_PHY_START(short v1, unsigned long v2, unsigned char v3);
void L1TRC_Send_PHY_STOP(void);
void L1TRC_Send_PHY_ALL(char v1, unsigned char v2, short v3, unsigned long v4, long v5, unsigned char v6);

void Set_PHY_Filter(unsigned char *setting);

#endif


#endif
