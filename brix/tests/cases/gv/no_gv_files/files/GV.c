
/* Declares gvTBL with no entries and sets gvTBL_size to zero. */
unsigned int gvTBL_size = 0;
void *gvTBL[];
