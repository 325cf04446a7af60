#ifndef PSTRC_Mainh_DEF_H
#define PSTRC_Mainh_DEF_H


#endif
