// android::Region: an area made of rectangles. It keeps the rectangles it is given (intersected
// where asked) and answers with their bounds; overlapping parts are not merged.
#pragma once
#include <vector>

#include <ui/Rect.h>

namespace android {

class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect) { orSelf(rect); }

    bool isEmpty() const { return mRects.empty(); }
    // The smallest rectangle that holds the whole region (empty for an empty region).
    Rect getBounds() const;
    Rect bounds() const { return getBounds(); }
    const std::vector<Rect>& rects() const { return mRects; }

    void clear() { mRects.clear(); }
    void set(const Rect& rect) { mRects.clear(); orSelf(rect); }
    // Adds a rectangle; an empty one adds nothing.
    Region& orSelf(const Rect& rect);
    Region& orSelf(const Region& other);
    // Keeps only what lies inside rect.
    Region& andSelf(const Rect& rect);
    Region& translateSelf(int dx, int dy);

    Region merge(const Rect& rect) const { Region r(*this); r.orSelf(rect); return r; }
    Region intersect(const Rect& rect) const { Region r(*this); r.andSelf(rect); return r; }

private:
    std::vector<Rect> mRects;
};

}  // namespace android
