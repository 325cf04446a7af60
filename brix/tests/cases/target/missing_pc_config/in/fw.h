/* Holds a single declaration, the integer x. */
int x;
