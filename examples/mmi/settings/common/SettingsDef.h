/* Screens of the settings application and its screen groups. */
#ifndef SETTINGS_DEF_H
#define SETTINGS_DEF_H

typedef enum {
    GRP_ID_SETTINGS_ROOT = GROUP_BASE,
    GRP_ID_SETTINGS_DISPLAY,
    GRP_ID_SETTINGS_SOUND
} settings_group_id_enum;

typedef enum {
    SCR_ID_SETTINGS_MAIN = SETTINGS_BASE + 1,
    SCR_ID_SETTINGS_DISPLAY,
    SCR_ID_SETTINGS_SOUND = SCR_ID_SETTINGS_MAIN + 5,
    SCR_ID_SETTINGS_TONES
} settings_screen_id_enum;

/* Display colours: no screen names, so the enum is not kept. */
typedef enum { SETTINGS_COLOR_DARK, SETTINGS_COLOR_LIGHT } settings_color_enum;

#endif
