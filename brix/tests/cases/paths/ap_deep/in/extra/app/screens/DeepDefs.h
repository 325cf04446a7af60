/* A screen enum two directories below the tree given. */
typedef enum {
    SCR_ID_DEEP_FIRST = SCR_BASE_DEEP,
    SCR_ID_DEEP_SECOND,
    SCR_ID_DEEP_BAD = 5,
    SCR_ID_DEEP_AFTER
} deep_screen_ids;
