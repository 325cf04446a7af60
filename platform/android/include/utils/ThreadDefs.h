// Thread priorities (nice values) of the platform.
#pragma once

// Nice values, where a lower value gets more CPU; PRIORITY_DEFAULT equals PRIORITY_NORMAL, which
// is 0.
enum {
    PRIORITY_LOWEST = 19,
    PRIORITY_BACKGROUND = 10,
    PRIORITY_NORMAL = 0,
    PRIORITY_FOREGROUND = -2,
    PRIORITY_DISPLAY = -4,
    PRIORITY_URGENT_DISPLAY = -8,
    PRIORITY_AUDIO = -16,
    PRIORITY_URGENT_AUDIO = -19,
    PRIORITY_HIGHEST = -20,
    PRIORITY_DEFAULT = PRIORITY_NORMAL,
};

namespace android {
typedef pid_t thread_id_t;
}
