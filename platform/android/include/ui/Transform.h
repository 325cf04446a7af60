// android::Transform: the eight orientations (flips, then a quarter turn clockwise) as a 2D affine
// map, and the bounds of transformed rectangles and regions.
//
// With a frame size w x h, a horizontal flip maps x to w - x, a vertical flip y to h - y, and the
// quarter turn (x, y) to (H - y, x) with H the height before the turn. A transform built from the
// orientation alone uses w = h = 0, so a flip mirrors around the axis through the origin.
#pragma once
#include <cstdint>

#include <ui/Rect.h>
#include <ui/Region.h>

namespace android {

class Transform {
public:
    enum orientation_flags {
        ROT_0 = 0x00000000,
        FLIP_H = 0x00000001,
        FLIP_V = 0x00000002,
        ROT_90 = 0x00000004,
        ROT_180 = FLIP_H | FLIP_V,
        ROT_270 = ROT_180 | ROT_90,
        ROT_INVALID = 0x80,
    };

    Transform();
    explicit Transform(uint32_t orientation, int w = 0, int h = 0);

    // Sets the orientation for a frame of w x h; BAD_VALUE (and identity) for an invalid one.
    int set(uint32_t orientation, int w = 0, int h = 0);
    void set(float tx, float ty);
    uint32_t getOrientation() const { return mOrientation; }
    bool isValid() const { return mValid; }

    void transform(float x, float y, float* outX, float* outY) const;
    // Bounds of the transformed rectangle.
    Rect transform(const Rect& bounds) const;
    Rect makeBounds(int w, int h) const { return transform(Rect(w, h)); }
    // Every rectangle transformed (each replaced by its bounds).
    Region transform(const Region& region) const;

    // The transform that applies `rhs` first, then this one.
    Transform operator*(const Transform& rhs) const;

private:
    // x' = m[0] * x + m[1] * y + m[2]; y' = m[3] * x + m[4] * y + m[5]
    float m[6];
    uint32_t mOrientation;
    bool mValid;
};

}  // namespace android
