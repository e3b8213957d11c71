/*
 * Provides the value types for positions, offsets, sizes, insets and rectangles, with y growing
 * downwards. Points and vectors are kept apart so that the compiler rejects adding two positions,
 * while subtracting them gives an offset. Padding links the sizes and rectangles: expanding adds
 * its sums per axis, and shrinking takes them away but stops at zero.
 */
#pragma once
// Logical-pixel geometry shared by layout, events and drawing.

#include <algorithm>
#include <cmath>
#include <optional>

namespace mesk::ui {

struct Vector {
    float x = 0;
    float y = 0;
    friend Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector operator-(Vector a) { return {-a.x, -a.y}; }
    friend bool operator==(Vector, Vector) = default;
};

struct Point {
    float x = 0;
    float y = 0;
    friend Point operator+(Point p, Vector v) { return {p.x + v.x, p.y + v.y}; }
    friend Point operator-(Point p, Vector v) { return {p.x - v.x, p.y - v.y}; }
    friend Vector operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(Point, Point) = default;
    float distance(Point o) const { return std::hypot(x - o.x, y - o.y); }
};

// Size only needs the name for its reference parameters; the bodies that read the fields come
// after Padding is complete.
struct Padding;

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(Size, Size) = default;
    Size expand(const Padding& p) const;
    Size shrink(const Padding& p) const;
    Size min(Size o) const { return {std::min(width, o.width), std::min(height, o.height)}; }
    Size max(Size o) const { return {std::max(width, o.width), std::max(height, o.height)}; }
};

struct Padding {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
    constexpr Padding() = default;
    // Not explicit, so a plain number converts to equal padding on four sides.
    constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}
    // Vertical comes first: Padding(4, 10) puts 4 at top and bottom and 10 at left and right.
    constexpr Padding(float vertical, float horizontal)
        : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
    constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    // Shrinks the padding so that content of `inner` size fits inside `outer`.
    Padding fit(Size inner, Size outer) const {
        // The room left over on each axis, zero when the content is already larger than the outer
        // size.
        float avail_w = std::max(outer.width - inner.width, 0.0f);
        float avail_h = std::max(outer.height - inner.height, 0.0f);
        Padding p = *this;
        p.left = std::min(left, avail_w);
        // Left is served first and right gets the rest: with padding 10, inner width 85 and outer
        // width 100, 15 is available, so left stays 10 and right drops to 5. Top and bottom share
        // the height the same way.
        p.right = std::min(right, avail_w - p.left);
        p.top = std::min(top, avail_h);
        p.bottom = std::min(bottom, avail_h - p.top);
        return p;
    }
    friend bool operator==(const Padding&, const Padding&) = default;
};

inline Size Size::expand(const Padding& p) const { return {width + p.horizontal(), height + p.vertical()}; }
inline Size Size::shrink(const Padding& p) const {
    // Because of the clamp, expanding again need not restore the original size.
    return {std::max(width - p.horizontal(), 0.0f), std::max(height - p.vertical(), 0.0f)};
}

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static Rect from(Point p, Size s) { return {p.x, p.y, s.width, s.height}; }
    Point position() const { return {x, y}; }
    Size size() const { return {width, height}; }
    Point center() const { return {x + width / 2, y + height / 2}; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // Half-open: the left and top edges are inside, the right and bottom are not.
    bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Strict comparisons, so rectangles that merely share an edge do not intersect.
    bool intersects(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    std::optional<Rect> intersection(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(x + width, o.x + o.width), b = std::min(y + height, o.y + o.height);
        // An overlap without area gives none. Otherwise {0, 0, 10, 10} and {6, 4, 10, 10} give {6,
        // 4, 4, 6}.
        if (r <= l || b <= t) return std::nullopt;
        return Rect{l, t, r - l, b - t};
    }
    Rect translated(Vector v) const { return {x + v.x, y + v.y, width, height}; }
    Rect shrink(const Padding& p) const {
        // The origin moves by the full left and top padding even when the size is clamped to zero.
        return {x + p.left, y + p.top, std::max(width - p.horizontal(), 0.0f),
                std::max(height - p.vertical(), 0.0f)};
    }
    // Grows by d on each side, so the size gains twice d; a negative d shrinks without a clamp.
    Rect expand(float d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace mesk::ui
