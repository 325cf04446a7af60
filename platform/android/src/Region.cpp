// Regions as lists of rectangles.
#include <ui/Region.h>

namespace android {

// Starts from the first rect and widens it to the smallest box that holds every stored rect. An
// empty list gives a default Rect. Because orSelf never merges rects, overlapping rects are all
// visited, but this does not change the result.
Rect Region::getBounds() const {
    if (mRects.empty()) return Rect();
    Rect b = mRects.front();
    for (const Rect& r : mRects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

Region& Region::orSelf(const Rect& rect) {
    // Empty rects are dropped, so they can never widen getBounds. Nothing is merged, so a rect
    // that overlaps stored ones is still stored again.
    if (!rect.isEmpty()) mRects.push_back(rect);
    return *this;
}

Region& Region::orSelf(const Region& other) {
    for (const Rect& r : other.mRects) orSelf(r);
    return *this;
}

Region& Region::andSelf(const Rect& rect) {
    std::vector<Rect> kept;
    for (const Rect& r : mRects) {
        Rect common;
        // Each stored rect is clipped to rect, and rects with no overlap are dropped, so the
        // region may end up empty.
        if (r.intersect(rect, &common)) kept.push_back(common);
    }
    mRects.swap(kept);
    return *this;
}

Region& Region::translateSelf(int dx, int dy) {
    for (Rect& r : mRects) r.offsetBy(dx, dy);
    return *this;
}

}  // namespace android
