#pragma once
// The parsed form of an SVG document: a tree of groups and paths. Every
// drawable element (rect, circle, ellipse, line, polyline, polygon, path)
// arrives as a path of move, line, quadratic, cubic and close segments in the
// element's own user coordinates; arcs, circles, ellipses and rounded corners
// are cubic curves. Each node carries its absolute transform to document pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mesk::svg {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

// x' = sx x + kx y + tx, y' = ky x + sy y + ty.
struct Transform {
    float sx = 1.0f, ky = 0.0f, kx = 0.0f, sy = 1.0f, tx = 0.0f, ty = 0.0f;

    Point apply(Point p) const { return {sx * p.x + kx * p.y + tx, ky * p.x + sy * p.y + ty}; }
    // This transform applied after `inner`.
    Transform then_inner(const Transform& inner) const {
        return {sx * inner.sx + kx * inner.ky,       ky * inner.sx + sy * inner.ky,
                sx * inner.kx + kx * inner.sy,       ky * inner.kx + sy * inner.sy,
                sx * inner.tx + kx * inner.ty + tx,  ky * inner.tx + sy * inner.ty + ty};
    }
    bool operator==(const Transform&) const = default;
};

enum class SegmentKind : std::uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };

// MoveTo and LineTo use p[0]; QuadTo the control p[0] and end p[1]; CubicTo the
// controls p[0], p[1] and end p[2]; Close none.
struct Segment {
    SegmentKind kind = SegmentKind::MoveTo;
    std::array<Point, 3> p{};
    bool operator==(const Segment&) const = default;

    Point end() const {
        switch (kind) {
            case SegmentKind::QuadTo: return p[1];
            case SegmentKind::CubicTo: return p[2];
            default: return p[0];
        }
    }
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A plain colour, or a paint server (gradient, pattern) which has none.
struct Paint {
    std::optional<Rgb> color{};
    float opacity = 1.0f;  // the paint's own opacity times the element's, 0..1
    bool operator==(const Paint&) const = default;
};

struct Stroke {
    Paint paint{};
    float width = 1.0f;
    bool operator==(const Stroke&) const = default;
};

struct Path {
    std::string id{};
    std::vector<Segment> segments{};
    Transform abs_transform{};
    std::optional<Paint> fill{};
    std::optional<Stroke> stroke{};
};

struct Node;

struct Group {
    std::string id{};
    Transform abs_transform{};
    std::vector<Node> children;  // no initializer: Node is still incomplete here
};

struct Node : std::variant<Group, Path> {
    using variant::variant;
};

struct Document {
    float width = 0.0f;   // document pixels
    float height = 0.0f;
    Group root{};
};

}  // namespace mesk::svg
