// The part of the overlay manager that an overlay node reads. The manager implements it; tests
// give a node a fake. Nodes call it with the manager's mutex held, so no call may take that mutex.
#pragma once

#include <ui/Rect.h>

namespace ZelOverlay {

class ManagerView {
public:
    virtual ~ManagerView() = default;

    // Framebuffer descriptor the node's queue registers its buffers with (not owned by the node).
    virtual int fbFd() const = 0;
    // "/dev/TV-out" descriptor, or -1 when there is none.
    virtual int tvOutFd() const = 0;
    // Stereoscopic state of the current frame and its orientation (0 to 3).
    virtual bool s3dOn() const = 0;
    virtual int s3dOrientation() const = 0;
    // Verbose node messages (bit 2 of "debug.sf.hwclog").
    virtual bool verbose() const = 0;
    // Debug band drawn into every copied image ("debug.sf.line_ovl").
    virtual bool lineOverlay() const = 0;
    // (0, 0, xres, yres) of the framebuffer.
    virtual android::Rect screenRect() const = 0;
};

}  // namespace ZelOverlay
