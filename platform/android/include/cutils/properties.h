/* System properties: an in-process table of key/value strings. The table starts from the
 * environment variable ANDROID_PROPERTIES ("key=value" entries separated by ',', ';' or newlines)
 * and tests change it with property_set. */
#pragma once

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the value of key (or default_value, or "" when that is null) into value, which holds
 * PROPERTY_VALUE_MAX bytes; returns the length copied, -1 for a null key or value buffer. */
int property_get(const char* key, char* value, const char* default_value);

/* Sets key to value (a null or empty value removes it). -1 when the key is null, empty or longer
 * than PROPERTY_KEY_MAX - 1, or the value longer than PROPERTY_VALUE_MAX - 1; else 0. */
int property_set(const char* key, const char* value);

/* Empties the table and loads ANDROID_PROPERTIES again. */
void property_reset(void);

#ifdef __cplusplus
}
#endif
