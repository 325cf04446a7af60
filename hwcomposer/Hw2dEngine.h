// zelg2d::hw2dengine: the composer's second way to put RGB layers on screen without OpenGL. The 2D
// engine blends up to four layers per command into a full-screen buffer of its own queue, and one
// framebuffer overlay layer shows that buffer.
#pragma once

#include <stdint.h>

#include <memory>

#include <hardware/hwcomposer.h>
#include <ui/GraphicBufferAllocator.h>
#include <utils/Singleton.h>
#include <zelg2d/zelg2d.h>

#include "DisplayBufferQueue.h"
#include "Hw2dMethods.h"

namespace zelg2d {

// Platform pixel format -> engine format code: rows 0 to 5 straight alpha (index = format), rows 6
// to 11 premultiplied (index = format + 6); 0 where no code exists.
extern const uint32_t pixelformat_table[12];
// Platform transform (0 to 7) -> engine rotation code.
extern const uint32_t transform_table[8];
// Platform transform -> the overlay node's rotation (the same table the nodes use).
extern const uint32_t mdp_transform_table[8];

class hw2dengine : public android::Singleton<hw2dengine> {
public:
    // hw2d status bits.
    enum {
        STATUS_OVERLAY = 0x1,
        STATUS_COMPOSING = 0x2,
        STATUS_DISABLED = 0x4,
        STATUS_TRANSITION_ON = 0x10,
        STATUS_TRANSITION_OFF = 0x20,
    };
    // flip() result bits.
    enum {
        FLIP_POSTED = 0x1,        // the engine's buffer went to the overlay
        FLIP_GL_ON = 0x2,         // OpenGL draws part of the frame from this one on
        FLIP_GL_OFF = 0x4,        // ... and no longer
        FLIP_FB_FORCED = 0x8,     // the engine drew nothing: the framebuffer layer stays
        FLIP_DISABLED = 0x10,     // the overlay was taken down
    };
    // "debug.sf.debug_oex" bits: draw half of each layer's width (bit 2 in single-layer mode only).
    enum { DEBUG_HALF_WIDTH = 0x2, DEBUG_HALF_WIDTH_SINGLE = 0x4 };

    hw2dengine();
    virtual ~hw2dengine();
    hw2dengine(const hw2dengine&) = delete;
    hw2dengine& operator=(const hw2dengine&) = delete;

    void registerProcs(const hwc_procs_t* procs) { mProcs = procs; }
    bool scaled(const hwc_layer_t* layer) const;
    // Offers one layer of a multi-layer frame; a refused layer (and every later one of the frame)
    // stays on OpenGL.
    void prepare(hwc_layer_t* layer);
    // Offers the frame's only layer.
    void prepare_single_layer(hwc_layer_t* layer);
    // Fills one command layer, through the layer's inverse matrix when `matrix` is set; 1 when
    // filled, 0 when the layer was refused (it then falls back to OpenGL) or is not visible.
    int fill_command(hwc_layer_t* layer, g2d_layer_t* g2dLayer, int matrix);
    // Sends the pending command, if any layer is pending, and starts a new one.
    void send_command();
    // Takes a buffer to compose the frame into; -1 when the engine is disabled. May wait.
    int dequeue();
    // Ends the frame: sends what is pending and queues the buffer with the frame's status.
    int trigger();
    // On the display side: shows the newest composed buffer; FLIP_* bits.
    int flip();
    void set_consumer_listener(const android::sp<android::DisplayBufferQueue::ConsumerListener>& listener);
    // The swap handling of this path: 0, or -1 when the swap fails.
    int set(hwc_display_t display, hwc_surface_t surface, hwc_layer_list_t* list, int flags);
    int set_hw2d_status(int status);
    void dump(char* buffer, int length);
    // out = inverse of [m0 m1 m2; m3 m4 m5; m6 m7 1], row by row (a zero determinant counts as 1).
    static void cal_inverse_matrix(const float* m, double* out);
    void error_handler(hwc_layer_t* layer);
    void clear();

    // Inspection, for diagnostics and tests.
    bool enabled() const { return m2dFd >= 0; }
    int status() const { return mHw2dStatus; }
    int glState() const { return mGLState; }
    bool screenReleased() const { return mScreenReleased; }
    int layersInCommand() const { return mLayersInCommand; }
    int layersProcessed() const { return mLayersProcessed; }
    int commandNumber() const { return mCommandNumber; }
    int debugFlags() const { return mDebugFlags; }
    const g2d_command_t& command() const { return mCommand; }
    android::DisplayBufferQueue* queue() { return mQueue.get(); }

private:
    void acceptLayer(hwc_layer_t* layer);
    void resetCommand();
    bool halfWidth() const;
    int enableFBLayer();

    int m2dFd = -1;
    int mFbFd = -1;
    std::unique_ptr<android::DisplayBufferQueue> mQueue;
    android::DisplayBuffer mProducer;
    android::DisplayBuffer mConsumer;
    bool mScreenReleased = false;
    int mGLChangePending = 0;
    bool mSingleLayer = false;
    int mLayersInCommand = 0;
    int mCommandNumber = 0;
    int mLayersProcessed = 0;
    g2d_command_t mCommand;
    android::GraphicBufferAllocator* mAllocator;
    int mGLState = 0;
    int mFlippedGLState = 0;  // the GL state of the buffer on screen (display side)
    int mHw2dStatus = 0;
    int mDebugFlags = 0;
    bool mVerbose = false;
    const hwc_procs_t* mProcs = nullptr;
};

}  // namespace zelg2d
