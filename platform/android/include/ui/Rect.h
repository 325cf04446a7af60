// android::Rect: an integer rectangle, left and top inclusive, right and bottom exclusive.
#pragma once
#include <algorithm>
#include <cstdint>

namespace android {

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    constexpr Rect() : left(0), top(0), right(0), bottom(0) {}
    constexpr Rect(int32_t w, int32_t h) : left(0), top(0), right(w), bottom(h) {}
    constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr int32_t getWidth() const { return width(); }
    constexpr int32_t getHeight() const { return height(); }
    // Empty: no area (a zero or negative width or height).
    constexpr bool isEmpty() const { return width() <= 0 || height() <= 0; }
    constexpr bool isValid() const { return width() >= 0 && height() >= 0; }
    void makeInvalid() { left = 0; top = 0; right = -1; bottom = -1; }
    void clear() { left = top = right = bottom = 0; }

    Rect& offsetTo(int32_t x, int32_t y) {
        right -= left - x;
        bottom -= top - y;
        left = x;
        top = y;
        return *this;
    }
    Rect& offsetBy(int32_t x, int32_t y) {
        left += x; top += y; right += x; bottom += y;
        return *this;
    }

    // The common part of both rectangles into *result; true when it is not empty.
    bool intersect(const Rect& with, Rect* result) const {
        result->left = std::max(left, with.left);
        result->top = std::max(top, with.top);
        result->right = std::min(right, with.right);
        result->bottom = std::min(bottom, with.bottom);
        return !result->isEmpty();
    }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }

    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    // Order by top, then left, then bottom, then right (for sorting rectangles in bands).
    bool operator<(const Rect& o) const {
        if (top != o.top) return top < o.top;
        if (left != o.left) return left < o.left;
        if (bottom != o.bottom) return bottom < o.bottom;
        return right < o.right;
    }

    static const Rect EMPTY_RECT;
    static const Rect INVALID_RECT;
};

inline constexpr Rect Rect::EMPTY_RECT{0, 0, 0, 0};
inline constexpr Rect Rect::INVALID_RECT{0, 0, -1, -1};

}  // namespace android
