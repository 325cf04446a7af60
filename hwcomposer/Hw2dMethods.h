// The 2D engine path's entry points, exported by the composer module as `zel_hw2d_methods` for a
// compositor that composes through the 2D engine instead of OpenGL.
#pragma once

#include <hardware/hwcomposer.h>

extern "C" {

typedef struct zel_hw2d_methods {
    void (*registerProcs)(const hwc_procs_t* procs);
    // Takes the buffer the frame is composed into; -1 when the engine is disabled.
    int (*dequeue)(void);
    // hw2d status bits (1 overlay, 2 composing, 4 disabled, 0x10 and 0x20 transition marks).
    int (*setStatus)(int status);
    // Offers one layer of a multi-layer frame, or the only layer of a frame.
    void (*prepare)(hwc_layer_t* layer);
    void (*prepareSingleLayer)(hwc_layer_t* layer);
    // Ends the frame; on the display side, shows the newest composed frame (flip result bits).
    int (*trigger)(void);
    int (*flip)(void);
    int (*set)(hwc_display_t display, hwc_surface_t surface, hwc_layer_list_t* list, int flags);
    void (*dump)(char* buffer, int length);
} zel_hw2d_methods_t;

#define ZEL_HW2D_METHODS_SYM "zel_hw2d_methods"

extern const zel_hw2d_methods_t zel_hw2d_methods;
}
