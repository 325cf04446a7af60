// What the composer's module code shares: the log macros, the device seam and the integer
// reading of system properties.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <cutils/properties.h>
#include <quill/quill_log.h>
#include <zelfb/Device.h>
#include <zelfb/zelfb.h>

namespace hwc {

// A property parsed as an integer (atoi), `fallback` when it is not set.
inline int propertyInt(const char* key, int fallback) {
    char value[PROPERTY_VALUE_MAX];
    char def[16];
    snprintf(def, sizeof(def), "%d", fallback);
    property_get(key, value, def);
    return atoi(value);
}

}  // namespace hwc
