// ZelOverlay::Manager: node groups, the trigger that queues them and the flip that posts them.
#define ATRACE_TAG ATRACE_TAG_GRAPHICS

#include "OverlayManager.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <cutils/properties.h>
#include <utils/Trace.h>

#include "ComposerSupport.h"

// Set by the constructor from FBIOGET_VSCREENINFO once the device has opened and answered its
// layer-count query; if the constructor returns early they keep their earlier values.
int gScreenWidth = 0;
int gScreenHeight = 0;
android::Rect gScreenRect(0, 0, 0, 0);
int gMvaCnt = 0;

namespace ZelOverlay {

using android::Mutex;

namespace {
// prepare waits at most this long (16 ms) for a free node group before it logs and looks again, so
// the listener's onBuffersStarved is called once per pass.
constexpr nsecs_t kGroupWaitNs = 16000000;
}

// These read mVerbose, so they only work inside Manager members; the do/while(0) lets each one
// stand as a single statement after an if.
#define VLOGD(...) do { if (mVerbose) HWC_LOGD(__VA_ARGS__); } while (0)
#define VLOGI(...) do { if (mVerbose) HWC_LOGI(__VA_ARGS__); } while (0)
#define VLOGW(...) do { if (mVerbose) HWC_LOGW(__VA_ARGS__); } while (0)

Manager::Manager() {
    // Only bit 0x4 of the property turns on the verbose logs.
    mVerbose = (hwc::propertyInt("debug.sf.hwclog", 0) & 0x4) != 0;

    // On failure mFbFd is -1, so checkSatus reports -EINVAL.
    mFbFd = zelfb::openDevice("/dev/graphics/fb0", O_RDONLY);
    if (mFbFd < 0) {
        HWC_LOGE("[%s] cannot open FB: %s", __PRETTY_FUNCTION__, strerror(errno));
        mFbFd = -1;
        return;
    }
    int count = 0;
    // Each early return below leaves mLayers empty and the screen globals untouched, so flip then
    // posts an empty record array.
    if (zelfb::ioctlDevice(mFbFd, ZELFB_GET_OVERLAY_LAYER_COUNT, &count) < 0) {
        HWC_LOGE("[%s] ZELFB_GET_OVERLAY_LAYER_COUNT failed: %s", __PRETTY_FUNCTION__, strerror(errno));
        return;
    }
    // The count bounds the layer array and the node map; a driver answer outside any real
    // controller's range is treated as "unknown".
    if (count < 0 || count > 64) {
        // The range check does not set errno, so EINVAL is logged explicitly.
        HWC_LOGE("[%s] ZELFB_GET_OVERLAY_LAYER_COUNT failed: %s", __PRETTY_FUNCTION__, strerror(EINVAL));
        return;
    }
    mOverlayCount = count;
    struct fb_var_screeninfo info;
    memset(&info, 0, sizeof(info));
    if (zelfb::ioctlDevice(mFbFd, FBIOGET_VSCREENINFO, &info) < 0) {
        HWC_LOGE("[%s] FBIOGET_VSCREENINFO failed: %s", __PRETTY_FUNCTION__, strerror(errno));
        return;
    }
    // A missing TV-out device only logs a warning; construction goes on.
    mTVOutFd = zelfb::openDevice("/dev/TV-out", O_RDONLY);
    if (mTVOutFd < 0) {
        HWC_LOGW("[%s] cannot open TVOut:%s", __PRETTY_FUNCTION__, strerror(errno));
        mTVOutFd = -1;
    }
    // One zeroed record per hardware layer. flip rewrites this array each time and hands it to
    // ZELFB_SET_VIDEO_LAYERS.
    mLayers.assign(mOverlayCount, fb_overlay_layer{});
    gScreenWidth = static_cast<int>(info.xres);
    gScreenHeight = static_cast<int>(info.yres);
    gScreenRect = android::Rect(0, 0, gScreenWidth, gScreenHeight);
    gMvaCnt = 0;
    HWC_LOGI("[%s] mOverlayCount=%d, gScreenWidth=%d, gScreenHeight=%d, gMvaCnt=%d", __PRETTY_FUNCTION__,
             mOverlayCount, gScreenWidth, gScreenHeight, gMvaCnt);
}

Manager::~Manager() {
    // The nodes are destroyed while both device descriptors are still open.
    mNodes.clear();
    if (mTVOutFd >= 0) zelfb::closeDevice(mTVOutFd);
    if (mFbFd >= 0) zelfb::closeDevice(mFbFd);
}

void Manager::setup(const hwc_layer_list_t* list) {
    Mutex::Autolock _l(mMutex);
    mS3DOn = list->s3dState != 0;
    // In stereo mode every layer costs two overlays in prepare's capacity check.
    mOverlaysPerLayer = mS3DOn ? 2 : 1;
    mS3DOrientation = list->s3dOrientation;
}

bool Manager::isQueued(int group) const {
    return std::find(mQueued.begin(), mQueued.end(), group) != mQueued.end();
}

bool Manager::inGroup(int group, const Node* node) const {
    if (group < 0 || group >= GROUP_COUNT) return false;
    const auto& g = mGroups[group];
    return std::find(g.begin(), g.end(), node) != g.end();
}

// A group is free only if it is empty and not queued. trigger may empty a group and still queue
// it, and reusing it before flip pops it would overwrite its mGLSwitch slot. Returns the lowest
// such index, or -1 when none is free.
int Manager::findAvailableGroup() {
    for (int g = 0; g < GROUP_COUNT; g++) {
        if (!mGroups[g].empty()) continue;
        if (isQueued(g)) {
            VLOGW("[Node] !! try to acquire node group(%d) but already queued", g);
            continue;
        }
        return g;
    }
    return -1;
}

void Manager::prepare(hwc_layer_t* layer) {
    Mutex::Autolock _l(mMutex);
    ATRACE_NAME("prepare");

    // The first prepare of a frame takes a drawing group. mGroupAcquired stays true until trigger,
    // so later layers of the same frame join that group.
    if (!mGroupAcquired) {
        int g;
        while ((g = findAvailableGroup()) < 0) {
            if (mListener != nullptr) mListener->onBuffersStarved();
            HWC_LOGW("wait for available node group...");
            // waitRelative releases mMutex while it sleeps, so flip can run, empty a group and
            // broadcast.
            android::status_t err = mCondition.waitRelative(mMutex, kGroupWaitNs);
            HWC_LOGW("wake up to find available group (%s)", err == -ETIMEDOUT ? "TIME OUT" : "WAKE");
        }
        mDrawingGroup = g;
        VLOGD("[Node] !! acquire node group (%d)", g);
        mGroupAcquired = true;
    }

    // Null-buffer and skipped layers return only after the group is taken, so trigger still has a
    // drawing group to queue. Such layers are left untouched.
    if (layer->graphicBuffer == nullptr) {
        VLOGD("[DBGOVL] Media/Camera Layer: bypass since buffer is null");
        return;
    }
    if (layer->flags & HWC_SKIP_LAYER) return;

    Node* node = nullptr;
    auto it = mNodes.find(layer->identity);
    if (it != mNodes.end()) {
        node = it->second.get();
    } else if (static_cast<int>(mNodes.size()) < mOverlayCount) {
        auto created = std::make_unique<Node>(*this);
        node = created.get();
        node->setIdentity(layer->identity);
        mNodes[layer->identity] = std::move(created);
        HWC_LOGI("[%s] create node(%p) for identity:%d", __PRETTY_FUNCTION__, node, layer->identity);
        // The first node created after mTVOutNode was reset becomes the TV-out node.
        if (mTVOutNode == nullptr) {
            mTVOutNode = node;
            HWC_LOGI("    set TV out node(%p) identity(%d)", node, layer->identity);
        }
    }
    if (node == nullptr) {
        VLOGD("[DBGOVL] Media/Camera Layer(%08x): cannot get avaliable node",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(layer->handle)));
        return;
    }

    node->setIdentity(layer->identity);
    node->setLayerMutex(layer->mutex);
    // Example: 4 overlays with stereo on (2 per layer). Two layers use 4, so a third fails 4 + 2 >
    // 4 and returns. Its node stays unlinked, which makes trigger queue the group.
    if (mOverlaysUsed + mOverlaysPerLayer > mOverlayCount) {
        VLOGD("[DBGOVL] Media/Camera Layer(%08x): Skip",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(layer->handle)));
        return;
    }

    node->updateInfo(layer);

    layer->compositionType = HWC_OVERLAY;
    layer->hints |= HWC_HINT_CLEAR_FB;
    // Copies the four characters and the terminating NUL.
    memcpy(layer->composerName, "OVL1", 5);
    // The link marks the node as used this frame. trigger reads the links, then clears them all.
    node->setLinked(true);

    auto& group = mGroups[mDrawingGroup];
    // A repeated identity in one frame is not added twice, but mOverlaysUsed still grows below.
    if (std::find(group.begin(), group.end(), node) != group.end()) {
        HWC_LOGW("node(%p) id(%d) is already in node group(%d)", node, node->identity(), mDrawingGroup);
    } else {
        group.push_back(node);
    }
    mOverlaysUsed += mOverlaysPerLayer;
    VLOGD("[Node] !! add node(%p) id(%d) to node group(%d) size(%d)", node, node->identity(), mDrawingGroup,
          static_cast<int>(group.size()));
}

void Manager::setGLStatus(bool hasGLLayer) {
    Mutex::Autolock _l(mMutex);
    mCurrGLStatus = hasGLLayer;
    if (mDrawingGroup < 0) {
        VLOGD("[DBGOVL] !! INVALID DRAWING NODE GROUP curr(%d) prev(%d)", mCurrGLStatus, mPrevGLStatus);
    } else {
        // The switch is stored against the drawing group and compared with the previous call, so
        // flip sends ZELFB_FBLAYER_ENABLE only when the state changed. With no drawing group the
        // change is not stored, but mPrevGLStatus still moves on.
        mGLSwitch[mDrawingGroup] = (hasGLLayer == mPrevGLStatus) ? GL_NO_CHANGE : (hasGLLayer ? GL_ENABLE : GL_DISABLE);
        VLOGD("[DBGOVL] !! setGLStatus: curr(%d) prev(%d) glSwitchState(%d)", mCurrGLStatus, mPrevGLStatus,
              mGLSwitch[mDrawingGroup]);
    }
    mGLStatusSet = true;
    mPrevGLStatus = mCurrGLStatus;
}

int Manager::getSortedNodesCount() {
    Mutex::Autolock _l(mMutex);
    int count = mDrawingGroup < 0 ? 0 : static_cast<int>(mGroups[mDrawingGroup].size());
    VLOGW("[Node] getSortedNodesCount(%d) node group(%d)", count, mDrawingGroup);
    return count;
}

// Expects mMutex to be held already. trigger calls it under its own lock, and isUnlinkNodesExist
// takes the lock for outside callers.
bool Manager::isUnlinkNodesExistLocked() {
    bool found = false;
    for (auto& entry : mNodes) {
        if (!entry.second->isLinked()) {
            VLOGD("[Node]     unlinkable node identity:%d", entry.first);
            found = true;
        }
    }
    return found;
}

bool Manager::isUnlinkNodesExist() {
    Mutex::Autolock _l(mMutex);
    return isUnlinkNodesExistLocked();
}

// Takes no lock; both callers hold mMutex. A node counts only if it was dirty and updateImage
// returned 0.
void Manager::copyDirtyImages(int group, int* copied) {
    for (Node* node : mGroups[group]) {
        if (node->isDirty() && node->updateImage() == 0) ++*copied;
    }
}

int Manager::trigger(bool clear) {
    Mutex::Autolock _l(mMutex);
    VLOGD("[Node] <--- start to trigger");

    if (!clear) {
        // This must be read before the links are reset further down.
        bool unlinked = isUnlinkNodesExistLocked();
        if (mDrawingGroup < 0) {
            HWC_LOGE("[%s] Invalid node group", __PRETTY_FUNCTION__);
            mQueued.push_back(CLEAR_MARKER);
        } else {
            int copied = 0;
            copyDirtyImages(mDrawingGroup, &copied);
            // With nothing copied and no unlinked nodes, the group is queued empty, so flip only
            // applies its GL switch.
            if (copied == 0 && !unlinked) {
                VLOGD("[Node]     clear sorted node group (%d)", mDrawingGroup);
                mGroups[mDrawingGroup].clear();
            } else {
                VLOGD("[Node]     push node group (%d)", mDrawingGroup);
            }
            mQueued.push_back(mDrawingGroup);
        }
    } else {
        if (mDrawingGroup >= 0) {
            HWC_LOGW("[%s] return buffer at clear stage", __PRETTY_FUNCTION__);
            int copied = 0;
            copyDirtyImages(mDrawingGroup, &copied);
            mGroups[mDrawingGroup].clear();
        }
        VLOGW("[Node]     push node group (clear)");
        mQueued.push_back(CLEAR_MARKER);
        // If GL status was given this frame, the clear flip turns the framebuffer layer on.
        // mPrevGLStatus becomes true, so a later setGLStatus(true) counts as no change.
        if (mGLStatusSet) {
            mForceEnableGL = true;
            mPrevGLStatus = true;
        }
    }

    for (auto& entry : mNodes) entry.second->setLinked(false);
    // The GL status belongs to the frame this trigger closes.
    mGLStatusSet = false;
    mOverlaysUsed = 0;
    mGroupAcquired = false;
    mDrawingGroup = -1;
    VLOGD("[Node] ---> finish to trigger");
    return 0;
}

void Manager::enableFBLayer(int value, bool finishing, const char* caller) {
    // The value is passed by address. A failure is only logged; finishing only picks the message.
    if (zelfb::ioctlDevice(mFbFd, ZELFB_FBLAYER_ENABLE, &value) < 0) {
        if (finishing) {
            HWC_LOGE("[%s] ZELFB_FBLAYER_ENABLE failed:%s at finishing state", caller, strerror(errno));
        } else {
            HWC_LOGE("[%s] ZELFB_FBLAYER_ENABLE failed:%s", caller, strerror(errno));
        }
    }
}

// Erases every node that is not linked and not in the flipped, drawing or any queued group.
// Erasing returns the next iterator, so the loop stays valid. Dropping the TV-out node clears
// mTVOutNode, so the next node created takes its place.
void Manager::removeUnlinkedNodes() {
    VLOGD("[Node] -> start to clear unlink node. map size(%d)", static_cast<int>(mNodes.size()));
    for (auto it = mNodes.begin(); it != mNodes.end();) {
        Node* node = it->second.get();
        uint32_t id = it->first;
        HWC_LOGI("[%s] try to delete node (%p) for identity:%d", __PRETTY_FUNCTION__, node, id);
        bool reserved = true;
        if (node->isLinked()) {
            HWC_LOGI("    node (%d) is relinked", id);
        } else if (inGroup(mFlippedGroup, node)) {
            HWC_LOGI("    node (%d) is reserved for lastest fliped", id);
        } else if (inGroup(mDrawingGroup, node)) {
            HWC_LOGI("    node (%d) is reserved for current drawing", id);
        } else if (std::any_of(mQueued.begin(), mQueued.end(), [&](int g) { return inGroup(g, node); })) {
            HWC_LOGI("    node (%d) is reserved for queued group", id);
        } else {
            reserved = false;
        }
        if (reserved) {
            ++it;
            continue;
        }
        HWC_LOGI("[%s] delete node (%p) for identity:%d", __PRETTY_FUNCTION__, node, id);
        if (node == mTVOutNode) {
            VLOGD("[Node]     reset TVout node %p to NULL", node);
            node->leaveVideoMode();
            mTVOutNode = nullptr;
        }
        it = mNodes.erase(it);
    }
    VLOGD("[Node] <- finish to clear unlink nodes");
}

int Manager::flip() {
    Mutex::Autolock _l(mMutex);
    ATRACE_NAME("flip");

    // First the previously posted group is finished and emptied. The broadcast wakes a prepare
    // waiting in findAvailableGroup.
    if (mFlippedGroup >= 0) {
        for (Node* node : mGroups[mFlippedGroup]) node->flipEnd();
        VLOGW("[Node] flip done and clear node group(%d)", mFlippedGroup);
        mGroups[mFlippedGroup].clear();
        mFlippedGroup = -1;
        mCondition.broadcast();
    }
    if (mQueued.empty()) return 0;

    // Groups are posted in the order trigger queued them. Returns 0 when nothing is queued.
    int head = mQueued.front();
    mQueued.erase(mQueued.begin());
    mFlippedGroup = head;

    // An empty group posts no layers: it returns 0 without a GL change, otherwise 1 after sending
    // the switch. mFlippedGroup is reset because there is nothing to end next time.
    if (head != CLEAR_MARKER && mGroups[head].empty()) {
        VLOGD("[Node] node group (%d) is empty", head);
        int glSwitch = mGLSwitch[head];
        mFlippedGroup = -1;
        if (glSwitch == GL_NO_CHANGE) return 0;
        VLOGD("[Node]     empty group (%d) glSwitch (%d)", head, glSwitch);
        enableFBLayer(glSwitch, false, __PRETTY_FUNCTION__);
        return 1;
    }

    VLOGD("[Node] ------> flip node group (%d)", head);
    // Every record is disabled and renumbered first, so layers not refilled this flip are turned
    // off.
    for (size_t i = 0; i < mLayers.size(); i++) {
        mLayers[i].layer_id = static_cast<uint32_t>(i);
        mLayers[i].layer_enable = 0;
    }

    if (head == CLEAR_MARKER) {
        // The clear marker zeroes every record, ids included.
        memset(mLayers.data(), 0, mLayers.size() * sizeof(fb_overlay_layer));
        mFlippedGroup = -1;
        removeUnlinkedNodes();
        VLOGD("[Node]     invalid node group");
        if (mForceEnableGL) {
            VLOGD("[Node]     force enable gl");
            enableFBLayer(1, true, __PRETTY_FUNCTION__);
            mForceEnableGL = false;
        }
    } else {
        // pos moves on by the records each node fills. Example: 2 hardware layers and nodes
        // filling 2 then 1 records; the second node's record is dropped because pos is already 2.
        size_t pos = 0;
        for (Node* node : mGroups[head]) {
            // A node fills up to two records; it writes into a scratch pair so that a group whose
            // records outnumber the hardware layers (a stereo frame re-posted in a mono frame)
            // can never write past the array.
            fb_overlay_layer scratch[2];
            memset(scratch, 0, sizeof(scratch));
            for (size_t k = 0; k < 2; k++) {
                if (pos + k < mLayers.size()) scratch[k] = mLayers[pos + k];
                scratch[k].layer_id = static_cast<uint32_t>(pos + k);
            }
            int filled = node->flipBegin(scratch, node == mTVOutNode);
            for (int k = 0; k < filled && pos < mLayers.size(); k++) mLayers[pos++] = scratch[k];
        }
        // The GL switch is sent before the layer records reach the driver.
        int glSwitch = mGLSwitch[head];
        if (glSwitch != GL_NO_CHANGE) {
            VLOGD("[Node]     no empty group (%d) glSwitch (%d)", head, glSwitch);
            enableFBLayer(glSwitch, false, __PRETTY_FUNCTION__);
        }
    }
    // A failed post is only logged; flip still returns 1 and the group counts as flipped.
    if (zelfb::ioctlDevice(mFbFd, ZELFB_SET_VIDEO_LAYERS, mLayers.data()) < 0) {
        HWC_LOGE("[%s] ZELFB_SET_VIDEO_LAYERS failed:%s", __PRETTY_FUNCTION__, strerror(errno));
    }
    VLOGD("[Node] <------ flip node done");
    return 1;
}

void Manager::setConsumerListener(const android::sp<android::DisplayBufferQueue::ConsumerListener>& listener) {
    HWC_LOGI("[%s] setConsumerListener", __PRETTY_FUNCTION__);
    Mutex::Autolock _l(mMutex);
    mListener = listener;
}

void Manager::dump(const void* device, char* buffer, int length) {
    Mutex::Autolock _l(mMutex);
    // Each dump re-reads debug.sf.line_ovl, then every node writes into the same buffer.
    mLineOverlay = hwc::propertyInt("debug.sf.line_ovl", 0) != 0;
    for (auto& entry : mNodes) entry.second->dump(device, buffer, length);
}

int Manager::checkSatus() {
    Mutex::Autolock _l(mMutex);
    // -EINVAL when the descriptor is not positive (0 included) or no overlay count was obtained.
    return (mFbFd <= 0 || mOverlayCount <= 0) ? -EINVAL : 0;
}

Manager::State Manager::state() {
    Mutex::Autolock _l(mMutex);
    // The snapshot copies identities instead of node pointers and is taken under the lock;
    // tvOutIdentity is 0 when there is no TV-out node.
    State s;
    s.overlayCount = mOverlayCount;
    s.drawingGroup = mDrawingGroup;
    s.flippedGroup = mFlippedGroup;
    s.queued = mQueued;
    for (int g = 0; g < GROUP_COUNT; g++) {
        for (Node* node : mGroups[g]) s.groups[g].push_back(node->identity());
        s.glSwitch[g] = mGLSwitch[g];
    }
    for (auto& entry : mNodes) s.nodes.push_back(entry.first);
    s.forceEnableGLPending = mForceEnableGL;
    s.tvOutIdentity = mTVOutNode ? mTVOutNode->identity() : 0;
    return s;
}

}  // namespace ZelOverlay
