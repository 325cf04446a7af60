// Orientation transforms: flips first, then the quarter turn clockwise.
#include <ui/Transform.h>

#include <algorithm>
#include <cmath>

#include <utils/Errors.h>

namespace android {

namespace {
// m = a ∘ b (b applied first)
void compose(const float a[6], const float b[6], float out[6]) {
    float r[6];
    // The matrices are 2x3, row-major: x' = m0·x + m1·y + m2 and y' = m3·x + m4·y + m5. The
    // translation column of b is carried through a's linear part, and a's translation is then
    // added.
    r[0] = a[0] * b[0] + a[1] * b[3];
    r[1] = a[0] * b[1] + a[1] * b[4];
    r[2] = a[0] * b[2] + a[1] * b[5] + a[2];
    r[3] = a[3] * b[0] + a[4] * b[3];
    r[4] = a[3] * b[1] + a[4] * b[4];
    r[5] = a[3] * b[2] + a[4] * b[5] + a[5];
    // The product is built in a temporary, so out may be the same array as a or b.
    std::copy(r, r + 6, out);
}
const float kIdentity[6] = {1, 0, 0, 0, 1, 0};
}  // namespace

Transform::Transform() : mOrientation(ROT_0), mValid(true) { std::copy(kIdentity, kIdentity + 6, m); }

Transform::Transform(uint32_t orientation, int w, int h) : Transform() { set(orientation, w, h); }

int Transform::set(uint32_t orientation, int w, int h) {
    std::copy(kIdentity, kIdentity + 6, m);
    // Any bit outside those of ROT_270 is rejected. m stays the identity set just above, and
    // mValid is false.
    if (orientation & ~static_cast<uint32_t>(ROT_270)) {
        mOrientation = ROT_INVALID;
        mValid = false;
        return BAD_VALUE;
    }
    mOrientation = orientation;
    mValid = true;
    // w and h describe the frame after the transform; before a quarter turn they are swapped.
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Worked case: ROT_90 with w=1080 and h=1920 gives fw=1920 and fh=1080. The turn then maps
    // (0,0) to (1080,0) and (1920,1080) to (0,1920), filling a 1080x1920 frame, which is w by h.
    if (orientation & ROT_90) std::swap(fw, fh);
    float step[6];
    if (orientation & FLIP_V) {
        // FLIP_V maps y to fh - y. With fh=100, y=30 becomes 70.
        const float v[6] = {1, 0, 0, 0, -1, fh};
        compose(v, m, step);
        std::copy(step, step + 6, m);
    }
    if (orientation & FLIP_H) {
        const float hm[6] = {-1, 0, fw, 0, 1, 0};
        // Each step is composed on the left, so it applies after what m already holds. The order
        // is therefore FLIP_V, then FLIP_H, then the quarter turn.
        compose(hm, m, step);
        std::copy(step, step + 6, m);
    }
    if (orientation & ROT_90) {
        // (x, y) -> (H - y, x), H the height before the turn
        const float r[6] = {0, -1, fh, 1, 0, 0};
        compose(r, m, step);
        std::copy(step, step + 6, m);
    }
    return NO_ERROR;
}

void Transform::set(float tx, float ty) {
    // Only the translation is overwritten. The linear part and mOrientation are left as they were.
    m[2] = tx;
    m[5] = ty;
}

void Transform::transform(float x, float y, float* outX, float* outY) const {
    *outX = m[0] * x + m[1] * y + m[2];
    *outY = m[3] * x + m[4] * y + m[5];
}

// All four corners are mapped, because a flip or a turn changes which corner is smallest. Bounds
// are rounded by floor(v + 0.5): 2.5 becomes 3 and -2.5 becomes -2.
Rect Transform::transform(const Rect& r) const {
    float xs[4], ys[4];
    transform(static_cast<float>(r.left), static_cast<float>(r.top), &xs[0], &ys[0]);
    transform(static_cast<float>(r.right), static_cast<float>(r.top), &xs[1], &ys[1]);
    transform(static_cast<float>(r.left), static_cast<float>(r.bottom), &xs[2], &ys[2]);
    transform(static_cast<float>(r.right), static_cast<float>(r.bottom), &xs[3], &ys[3]);
    const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    return Rect(static_cast<int32_t>(std::floor(minX + 0.5f)), static_cast<int32_t>(std::floor(minY + 0.5f)),
                static_cast<int32_t>(std::floor(maxX + 0.5f)), static_cast<int32_t>(std::floor(maxY + 0.5f)));
}

Region Transform::transform(const Region& region) const {
    Region out;
    // Each rect is mapped on its own. Results that come out empty are dropped by orSelf.
    for (const Rect& r : region.rects()) out.orSelf(transform(r));
    return out;
}

Transform Transform::operator*(const Transform& rhs) const {
    Transform t;
    // rhs is applied first, then this.
    compose(m, rhs.m, t.m);
    t.mValid = mValid && rhs.mValid;
    // Read the orientation back from the linear part: diag(±1, ±1), or the quarter turn
    // [0 -fv; fh 0] applied after the flips fh, fv.
    const float* a = t.m;
    if (!t.mValid) {
        t.mOrientation = ROT_INVALID;
    } else if (a[1] == 0 && a[3] == 0) {
        t.mOrientation = (a[0] < 0 ? FLIP_H : 0) | (a[4] < 0 ? FLIP_V : 0);
    } else if (a[0] == 0 && a[4] == 0) {
        // Checks: ROT_90 alone has the linear part [0 -1; 1 0], so no flip bit is set. FLIP_H then
        // the turn gives [0 -1; -1 0], where a[3] < 0 sets FLIP_H. FLIP_V then the turn gives [0
        // 1; 1 0], where a[1] > 0 sets FLIP_V.
        t.mOrientation = ROT_90 | (a[3] < 0 ? FLIP_H : 0) | (a[1] > 0 ? FLIP_V : 0);
    } else {
        // Any other linear part, such as a scale, has no orientation code.
        t.mOrientation = ROT_INVALID;
    }
    return t;
}

}  // namespace android
