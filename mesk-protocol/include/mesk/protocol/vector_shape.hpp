#pragma once
// One figure of a vector layer: 17 kinds, each a plain record. Box kinds hold
// their corners as drawn (not normalised) and a rotation in radians about the
// box centre; a FreePath holds its points instead.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mesk/protocol/color.hpp"

namespace mesk::protocol {

// Kind numbers are the variant order and the stored numbering.
enum class ShapeKind : std::uint8_t {
    Line = 0,
    Rect = 1,
    Circle = 2,
    Arrow = 3,
    Star = 4,
    Polygon = 5,
    Rhombus = 6,
    Cylinder = 7,
    Heart = 8,
    Bubble = 9,
    Gear = 10,
    Cross = 11,
    Crescent = 12,
    Bolt = 13,
    Arrow4 = 14,
    SvgShape = 15,
    FreePath = 16,
};

inline constexpr std::size_t kShapeKindCount = 17;

// End style of a line.
enum class LineCap : std::uint8_t { Round = 0, Square = 1, Arrow = 2, Flat = 3 };

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PointF&) const = default;
};

namespace shape {

struct Line {
    std::string name{};
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;  // the two end points
    float stroke = 0.0f;
    Color color{};
    float angle = 0.0f;
    LineCap cap_start = LineCap::Round;
    LineCap cap_end = LineCap::Round;
    float opacity = 1.0f;
    float hardness = 1.0f;
    bool operator==(const Line&) const = default;
};

struct Rect {
    std::string name{};
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    float stroke = 0.0f;
    Color color{};
    Color fill_color{};
    bool fill = false;
    float radius = 0.0f;  // corner radius in pixels
    float angle = 0.0f;
    float opacity = 1.0f;
    float hardness = 1.0f;
    bool operator==(const Rect&) const = default;
};

// The figures fitted to their box that carry nothing beyond the common fields.
// The kind parameter only keeps the types apart.
template <ShapeKind K>
struct BoxFigure {
    std::string name{};
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    float stroke = 0.0f;
    Color color{};
    Color fill_color{};
    bool fill = false;
    float angle = 0.0f;
    float opacity = 1.0f;
    float hardness = 1.0f;
    bool operator==(const BoxFigure&) const = default;
};

using Circle = BoxFigure<ShapeKind::Circle>;

struct Arrow {
    std::string name{};
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;  // from the first point to the second
    float stroke = 0.0f;
    Color color{};
    Color fill_color{};
    bool fill = false;
    float angle = 0.0f;
    float opacity = 1.0f;
    float hardness = 1.0f;
    bool thick = false;  // the larger arrow head
    bool operator==(const Arrow&) const = default;
};

struct Star {
    std::string name{};
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    float stroke = 0.0f;
    Color color{};
    Color fill_color{};
    bool fill = false;
    float angle = 0.0f;
    float opacity = 1.0f;
    float hardness = 1.0f;
    std::uint32_t points = 5;
    float inner_radius = 0.5f;
    bool operator==(const Star&) const = default;
};

struct Polygon {
    std::string name{};
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    float stroke = 0.0f;
    Color color{};
    Color fill_color{};
    bool fill = false;
    float angle = 0.0f;
    float opacity = 1.0f;
    float hardness = 1.0f;
    std::uint32_t sides = 6;
    bool operator==(const Polygon&) const = default;
};

using Rhombus = BoxFigure<ShapeKind::Rhombus>;
using Cylinder = BoxFigure<ShapeKind::Cylinder>;
using Heart = BoxFigure<ShapeKind::Heart>;
using Bubble = BoxFigure<ShapeKind::Bubble>;
using Gear = BoxFigure<ShapeKind::Gear>;
using Cross = BoxFigure<ShapeKind::Cross>;
using Crescent = BoxFigure<ShapeKind::Crescent>;
using Bolt = BoxFigure<ShapeKind::Bolt>;  // placed by its corners as given: swapping them mirrors it
using Arrow4 = BoxFigure<ShapeKind::Arrow4>;

struct SvgShape {
    std::string name{};
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    std::string kind{};  // the figure's name, e.g. "star"; drawing uses `svg`
    std::string svg{};
    float stroke = 0.0f;
    Color color{};
    Color fill_color{};
    bool fill = false;
    float angle = 0.0f;
    float opacity = 1.0f;
    float hardness = 1.0f;
    bool operator==(const SvgShape&) const = default;
};

struct FreePath {
    std::string name{};
    std::vector<PointF> pts{};
    bool closed = false;
    float stroke = 0.0f;
    Color color{};
    Color fill_color{};
    bool fill = false;
    float opacity = 1.0f;
    float hardness = 1.0f;
    bool operator==(const FreePath&) const = default;
};

}  // namespace shape

// Box corners as stored or as a rectangle, depending on the accessor.
struct ShapeBox {
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    bool operator==(const ShapeBox&) const = default;
};

// Pointers to the stored corners of a box kind.
struct ShapeCoordsMut {
    float* x1;
    float* y1;
    float* x2;
    float* y2;
};

struct VectorShape
    : std::variant<shape::Line, shape::Rect, shape::Circle, shape::Arrow, shape::Star, shape::Polygon,
                   shape::Rhombus, shape::Cylinder, shape::Heart, shape::Bubble, shape::Gear, shape::Cross,
                   shape::Crescent, shape::Bolt, shape::Arrow4, shape::SvgShape, shape::FreePath> {
    using variant::variant;
    using variant::operator=;
    VectorShape() = default;
    // Copying, moving, comparing and freeing walk every alternative; they are
    // compiled once, in the library, rather than in every file that keeps one.
    VectorShape(const VectorShape&);
    VectorShape(VectorShape&&) noexcept;
    VectorShape& operator=(const VectorShape&);
    VectorShape& operator=(VectorShape&&) noexcept;
    ~VectorShape();

    ShapeKind kind() const { return static_cast<ShapeKind>(index()); }
    bool is_free_path() const { return kind() == ShapeKind::FreePath; }

    // (x1, y1, x2, y2) as stored; a FreePath gives (min x, min y, max x, max y)
    // of its points, or (+inf, +inf, -inf, -inf) without points.
    ShapeBox coords() const;
    // Write access to the stored corners; nothing for a FreePath.
    std::optional<ShapeCoordsMut> coords_mut();
    // (left, top, right, bottom); a FreePath's point bounds, or
    // (-inf, -inf, +inf, +inf) without points.
    ShapeBox normalized_bounds() const;

    // Box kinds take the new corners as given; a FreePath is mapped from its
    // bounding box onto the new box (a reversed box mirrors it).
    void resize(float x1, float y1, float x2, float y2);
    // Moves the edges named by `handle` (TransformHandle numbering) by (dx, dy)
    // along the box's own axes, keeping the opposite anchor fixed on the canvas
    // under the shape's rotation, optionally at the aspect ratio width / height.
    void drag_handle(std::uint8_t handle, float dx, float dy, bool keep_aspect, float aspect_ratio);

    // Rotation in radians about the box centre; 0 for a FreePath.
    float angle() const;
    // Sets the rotation; a FreePath has none and is left as it is.
    void set_angle(float radians);
    // The `fill` switch of the kinds Rect to SvgShape; false for Line and FreePath.
    bool fill_flag() const;

    std::string name() const;
    void set_name(std::string text);

    bool operator==(const VectorShape& o) const;
};

}  // namespace mesk::protocol
