// ZelOverlay::Manager: which media and camera layers go to the hardware overlays, one node per
// such layer, and the three node groups that carry a frame from prepare through the trigger to the
// display thread's flip.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include <hardware/hwcomposer.h>
#include <ui/Rect.h>
#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Singleton.h>

#include "DisplayBufferQueue.h"
#include "OverlayManagerView.h"
#include "OverlayNode.h"
#include <zelfb/zelfb.h>

// Screen geometry taken from the framebuffer when the manager is built; the nodes read it.
extern int gScreenWidth;
extern int gScreenHeight;
extern android::Rect gScreenRect;
extern int gMvaCnt;

namespace ZelOverlay {

class Manager : public ManagerView, public android::Singleton<Manager> {
public:
    enum { GROUP_COUNT = 3 };
    // GL switch values of a group: leave the framebuffer layer alone, or show/hide it.
    enum { GL_DISABLE = 0, GL_ENABLE = 1, GL_NO_CHANGE = 2 };
    // A queued entry that takes every overlay down.
    enum { CLEAR_MARKER = -1 };

    Manager();
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // S3D state and orientation of this frame, from the list.
    void setup(const hwc_layer_list_t* list);
    // Offers one media or camera layer to a node; marks it as an overlay layer when it gets one.
    void prepare(hwc_layer_t* layer);
    // Whether any layer of this frame stays on OpenGL.
    void setGLStatus(bool hasGLLayer);
    int getSortedNodesCount();
    // Closes the drawing group: copies the images and queues the group (or a clear marker). 0.
    int trigger(bool clear);
    // Posts the oldest queued group to the framebuffer; 1 when something was posted, else 0.
    int flip();
    void setConsumerListener(const android::sp<android::DisplayBufferQueue::ConsumerListener>& listener);
    void dump(const void* device, char* buffer, int length);
    bool isUnlinkNodesExist();
    // -22 when the framebuffer or its overlay count is missing, else 0.
    int checkSatus();

    // ManagerView, read by the nodes with the mutex held.
    int fbFd() const override { return mFbFd; }
    int tvOutFd() const override { return mTVOutFd; }
    bool s3dOn() const override { return mS3DOn; }
    int s3dOrientation() const override { return mS3DOrientation; }
    bool verbose() const override { return mVerbose; }
    bool lineOverlay() const override { return mLineOverlay; }
    android::Rect screenRect() const override { return gScreenRect; }

    // Snapshot of the pipeline, for diagnostics and tests.
    struct State {
        int overlayCount;
        int drawingGroup;
        int flippedGroup;
        std::vector<int> queued;
        std::vector<uint32_t> groups[GROUP_COUNT];  // node identities per group
        std::vector<uint32_t> nodes;                // identities in the node map
        int glSwitch[GROUP_COUNT];
        bool forceEnableGLPending;
        uint32_t tvOutIdentity;                     // 0 when there is no TV-out node
    };
    State state();

private:
    // Helpers that expect mMutex held.
    int findAvailableGroup();
    bool isQueued(int group) const;
    bool inGroup(int group, const Node* node) const;
    bool isUnlinkNodesExistLocked();
    void removeUnlinkedNodes();
    void copyDirtyImages(int group, int* copied);
    // Logs a failure as the caller's (`caller`: its __PRETTY_FUNCTION__).
    void enableFBLayer(int value, bool finishing, const char* caller);

    int mTVOutFd = -1;
    int mFbFd = -1;
    int mOverlayCount = -1;
    int mOverlaysUsed = 0;
    std::map<uint32_t, std::unique_ptr<Node>> mNodes;
    std::vector<Node*> mGroups[GROUP_COUNT];
    int mDrawingGroup = -1;
    int mFlippedGroup = -1;
    Node* mTVOutNode = nullptr;
    int mGLSwitch[GROUP_COUNT] = {GL_NO_CHANGE, GL_NO_CHANGE, GL_NO_CHANGE};
    bool mPrevGLStatus = true;
    bool mCurrGLStatus = false;
    bool mForceEnableGL = false;
    bool mGLStatusSet = false;
    std::vector<fb_overlay_layer> mLayers;
    android::Mutex mMutex;
    android::Condition mCondition;
    bool mGroupAcquired = false;
    std::vector<int> mQueued;
    android::sp<android::DisplayBufferQueue::ConsumerListener> mListener;
    bool mLineOverlay = false;
    bool mVerbose = false;
    bool mS3DOn = false;
    int mS3DOrientation = 0;
    int mOverlaysPerLayer = 1;
};

}  // namespace ZelOverlay
