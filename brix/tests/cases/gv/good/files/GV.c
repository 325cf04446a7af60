/* Puts the addresses of three external variables in gvTBL, and gvTBL_size holds their count. */
extern g_setup;
extern g_setups;
extern g_ctx;

unsigned int gvTBL_size = 3;
void *gvTBL[] = {
		&(g_setup),
		&(g_setups),
		&(g_ctx),
};
