/* The calculator keeps its screens in a header of a fixed name. */
#ifndef CALCULATOR_H
#define CALCULATOR_H

typedef enum { SCR_ID_CALC_MAIN = CALCULATOR_BASE, SCR_ID_CALC_HISTORY } calc_screen_id_enum;

#endif
