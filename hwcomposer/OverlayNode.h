// ZelOverlay::Node: one media or camera layer shown through a hardware overlay. It works out the
// layer's geometry, copies its image into a buffer of its own queue and fills the overlay records.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include <memory>

#include <hardware/hwcomposer.h>
#include <ui/Rect.h>

#include "DisplayBufferQueue.h"
#include "OverlayManagerView.h"
#include <zelfb/zelfb.h>

namespace ZelOverlay {

// Table lookups; each returns its value through the out parameter.
void mapRotationForTarn(uint32_t transform, int* rotation);
// Source and destination image-path codes, destination bytes per pixel, and whether the format is YUV.
void mapFormatForTarn(int format, int* srcFormat, int* dstFormat, int* bytesPerPixel, bool* isYuv);
void mapFormatForFB(int format, int* overlayFormat);
void mapFormatForTVOut(int format, int* tvFormat);
void mapTypeForFB(const android::DisplayStatus& status, int* layerType);

// Part of the visible rect V of the frame F taken from the source crop C.
android::Rect mapCropRect(const android::Rect& frame, const android::Rect& visible, const android::Rect& crop);
// Splits `rect` into a left and a right half relative to `ref` (side by side, or top and bottom);
// `swap` exchanges the halves. With neither layout both halves are `rect`.
void mapCropRectLR(const android::Rect& ref, const android::Rect& rect, android::Rect* left, android::Rect* right,
                   bool sideBySide, bool topAndBottom, bool swap);
// Rounds each coordinate up to a multiple of `align` (a power of two).
void alignRectSize(android::Rect& rect, unsigned align);
void dump_overlay(const fb_overlay_layer* layer);

class Node {
public:
    explicit Node(const ManagerView& manager);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Takes the layer's geometry and dequeues a buffer for it; marks the node dirty unless nothing changed.
    int updateInfo(hwc_layer_t* layer);
    int updateInfoS3D(const hwc_layer_t* layer);
    // Copies the layer's image into the dequeued buffer and queues it; 0, or -38 after cancelling the slot.
    int updateImage();
    // Fills 0, 1 or 2 records from `layers` on for the newest copied buffer; posts it to TV-out when asked.
    int flipBegin(fb_overlay_layer* layers, bool tvOut);
    void flipEnd();
    int setToTVOut();
    int leaveVideoMode();
    // Returns the dirty flag and clears it.
    bool isDirty();
    void dump(const void* device, char* buffer, int length);

    uint32_t identity() const { return mIdentity; }
    void setIdentity(uint32_t identity) { mIdentity = identity; }
    bool isLinked() const { return mLinked; }
    void setLinked(bool linked) { mLinked = linked; }
    void setLayerMutex(pthread_mutex_t* mutex) { mLayerMutex = mutex; }

    // For the owner's diagnostics and for tests.
    android::DisplayBufferQueue& queue() { return *mQueue; }
    const android::DisplayBuffer& pending() const { return mPending; }
    const android::DisplayBuffer& shown() const { return mShown; }

private:
    int copy(android::Rect src, android::Rect dst, void* dstAddress, int srcFormat, int dstFormat,
             int rotation, void* srcAddress);
    void drawLine();
    void cancelPending();

    const ManagerView& mManager;
    std::unique_ptr<android::DisplayBufferQueue> mQueue;
    android::DisplayBuffer mShown;
    android::DisplayBuffer mPending;
    bool mDirty = false;
    bool mVerbose;
    uint32_t mIdentity = 0;
    bool mLinked = false;
    pthread_mutex_t* mLayerMutex = nullptr;
    int mPictureQuality = 0;
};

}  // namespace ZelOverlay
