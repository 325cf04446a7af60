// The composer device (version 0.3) and the composition list the compositor hands it each frame,
// with the maker's extension fields. Offsets in the comments hold on a 32-bit target.
#pragma once
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include <cutils/native_handle.h>
#include <hardware/hardware.h>
#include <system/graphics.h>
#include <ui/Rect.h>

namespace android {
class GraphicBuffer;
}

extern "C" {

#define HWC_HARDWARE_MODULE_ID "hwcomposer"
#define HWC_HARDWARE_COMPOSER "composer"

#define HWC_MODULE_API_VERSION_0_1 HARDWARE_MAKE_API_VERSION(0, 1)
#define HWC_DEVICE_API_VERSION_0_1 1
#define HWC_DEVICE_API_VERSION_0_2 2
#define HWC_DEVICE_API_VERSION_0_3 3

/* hwc_layer_t::compositionType */
enum { HWC_FRAMEBUFFER = 0, HWC_OVERLAY = 1 };
/* hwc_layer_t::hints */
enum { HWC_HINT_TRIPLE_BUFFER = 0x00000001, HWC_HINT_CLEAR_FB = 0x00000002 };
/* hwc_layer_t::flags */
enum { HWC_SKIP_LAYER = 0x00000001 };
/* hwc_layer_t::transform */
enum {
    HWC_TRANSFORM_FLIP_H = HAL_TRANSFORM_FLIP_H,
    HWC_TRANSFORM_FLIP_V = HAL_TRANSFORM_FLIP_V,
    HWC_TRANSFORM_ROT_90 = HAL_TRANSFORM_ROT_90,
    HWC_TRANSFORM_ROT_180 = HAL_TRANSFORM_ROT_180,
    HWC_TRANSFORM_ROT_270 = HAL_TRANSFORM_ROT_270,
    HWC_TRANSFORM_MATRIX = 0x80,  /* the layer carries transformMatrix */
};
/* hwc_layer_t::matrixFlags */
enum { HWC_MATRIX_AXIS_ALIGNED = 0x40000000 /* the matrix only scales and moves */ };
/* hwc_layer_t::blending */
enum { HWC_BLENDING_NONE = 0x0100, HWC_BLENDING_PREMULT = 0x0105, HWC_BLENDING_COVERAGE = 0x0405 };
/* hwc_layer_t::layerType: the only kinds that may go to an overlay */
enum { HWC_LAYER_TYPE_MEDIA = 3, HWC_LAYER_TYPE_CAMERA = 4 };
/* hwc_layer_t::layerType of a layer the 2D engine draws through its matrix */
enum { HWC_LAYER_TYPE_LINEAR = 2 };
/* hwc_layer_t::s3dSource: any of these bits set means the buffer holds a left and a right image */
enum { HWC_S3D_SOURCE_MASK = 0xE0 };
/* hwc_layer_t::s3dLayout */
enum { HWC_S3D_LAYOUT_SIDE_BY_SIDE = 0x20, HWC_S3D_LAYOUT_TOP_BOTTOM = 0x40, HWC_S3D_LAYOUT_SWAP = 0x80 };
/* hwc_layer_list_t::extFlags */
enum {
    HWC_EXT_FLAG_GL_SWAP = 0x2,   /* the compositor drew with OpenGL; set must swap */
    HWC_EXT_FLAG_GL_ONLY = 0x4,   /* as above, every layer stays on OpenGL, read back before swap */
};
/* query() items */
enum { HWC_BACKGROUND_LAYER_SUPPORTED = 0, HWC_VSYNC_PERIOD = 1 };
/* eventControl() events */
enum { HWC_EVENT_VSYNC = 0 };

typedef void* hwc_display_t;
typedef void* hwc_surface_t;
typedef android::Rect hwc_rect_t;

typedef struct hwc_region {
    size_t numRects;
    hwc_rect_t const* rects;
} hwc_region_t;

typedef struct hwc_layer {
    int32_t compositionType;            /*   0 */
    uint32_t hints;                     /*   4 */
    uint32_t flags;                     /*   8 */
    buffer_handle_t handle;             /*  12 */
    uint32_t transform;                 /*  16 */
    int32_t blending;                   /*  20 */
    hwc_rect_t sourceCrop;              /*  24 */
    hwc_rect_t displayFrame;            /*  40 */
    hwc_region_t visibleRegionScreen;   /*  56 */
    android::GraphicBuffer* graphicBuffer; /* 64: null when the layer has no content this frame */
    uint32_t reserved68;                /*  68 */
    int32_t layerType;                  /*  72: HWC_LAYER_TYPE_MEDIA, HWC_LAYER_TYPE_CAMERA, ... */
    uint32_t identity;                  /*  76: stable per layer */
    pthread_mutex_t* mutex;             /*  80: held while the layer's buffer is copied */
    float transformMatrix[8];           /*  84: with HWC_TRANSFORM_MATRIX, maps the source crop to
                                                the screen: [m0 m1 m2; m3 m4 m5; m6 m7 1] */
    uint32_t matrixFlags;               /* 116: HWC_MATRIX_* */
    uint32_t reserved120;               /* 120 */
    char composerName[5];               /* 124: "OVL1" for an overlay layer, "OVL2" for the 2D engine */
    uint8_t s3dSource;                  /* 129 */
    uint8_t s3dLayout;                  /* 130 */
    uint8_t planeAlpha;                 /* 131: 0 to 255, the whole layer's opacity */
} hwc_layer_t;

typedef struct hwc_layer_list {
    uint32_t flags;                     /*  0 */
    uint32_t numHwLayers;               /*  4 */
    uint32_t extFlags;                  /*  8 */
    uint8_t s3dOrientation;             /* 12: 0 to 3 */
    uint8_t s3dState;                   /* 13: non-zero for a stereoscopic panel */
    uint8_t extOrientation;             /* 14: orientation of TV-out or HDMI */
    uint8_t reserved15;                 /* 15 */
    hwc_layer_t hwLayers[0];            /* 16 */
} hwc_layer_list_t;

/* The compositor's callbacks. */
typedef struct hwc_procs {
    void (*invalidate)(const struct hwc_procs* procs);
    void (*vsync)(const struct hwc_procs* procs, int dpy, int64_t timestamp);
} hwc_procs_t;

struct hwc_composer_device;

/* Extra device methods. */
typedef struct hwc_methods {
    int (*eventControl)(struct hwc_composer_device* dev, int event, int enabled);
} hwc_methods_t;

typedef struct hwc_composer_device {
    struct hw_device_t common;                                              /*   0 */
    int (*prepare)(struct hwc_composer_device* dev, hwc_layer_list_t* list); /*  64 */
    int (*set)(struct hwc_composer_device* dev, hwc_display_t dpy, hwc_surface_t sur,
               hwc_layer_list_t* list);                                     /*  68 */
    void (*dump)(struct hwc_composer_device* dev, char* buff, int buff_len); /*  72 */
    void (*registerProcs)(struct hwc_composer_device* dev, hwc_procs_t const* procs); /* 76 */
    int (*query)(struct hwc_composer_device* dev, int what, int* value);    /*  80 */
    void* reserved_proc[4];                                                 /*  84 */
    hwc_methods_t const* methods;                                           /* 100 */
} hwc_composer_device_t;

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(hwc_layer_t) == 132, "hwc_layer_t is 132 bytes");
static_assert(offsetof(hwc_layer_t, handle) == 12);
static_assert(offsetof(hwc_layer_t, sourceCrop) == 24);
static_assert(offsetof(hwc_layer_t, displayFrame) == 40);
static_assert(offsetof(hwc_layer_t, visibleRegionScreen) == 56);
static_assert(offsetof(hwc_layer_t, graphicBuffer) == 64);
static_assert(offsetof(hwc_layer_t, layerType) == 72);
static_assert(offsetof(hwc_layer_t, identity) == 76);
static_assert(offsetof(hwc_layer_t, mutex) == 80);
static_assert(offsetof(hwc_layer_t, transformMatrix) == 84);
static_assert(offsetof(hwc_layer_t, matrixFlags) == 116);
static_assert(offsetof(hwc_layer_t, composerName) == 124);
static_assert(offsetof(hwc_layer_t, planeAlpha) == 131);
static_assert(offsetof(hwc_layer_t, s3dSource) == 129);
static_assert(offsetof(hwc_layer_t, s3dLayout) == 130);
static_assert(offsetof(hwc_layer_list_t, hwLayers) == 16);
static_assert(sizeof(hwc_composer_device_t) == 104, "composer device 0.3 is 104 bytes");
static_assert(offsetof(hwc_composer_device_t, methods) == 100);
#endif
static_assert(offsetof(hwc_layer_list_t, extFlags) == 8);
static_assert(offsetof(hwc_layer_list_t, s3dOrientation) == 12);
static_assert(offsetof(hwc_layer_list_t, s3dState) == 13);
static_assert(offsetof(hwc_layer_list_t, extOrientation) == 14);
static_assert(offsetof(hwc_layer_list_t, hwLayers) == 16);

}  // extern "C"
