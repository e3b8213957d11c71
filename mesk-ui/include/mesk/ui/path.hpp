/*
 * Records drawing commands in call order for a renderer to fill or stroke later. Each builder call
 * appends to one vector and returns the path itself, so calls chain. Stroke and the enums carry
 * the drawing options separately, so one path can be drawn in several ways.
 */
#pragma once
// Vector paths for canvas programs.

#include <mesk/ui/color.hpp>
#include <mesk/ui/geometry.hpp>

#include <variant>
#include <vector>

namespace mesk::ui {

class Path {
public:
    struct MoveTo { Point p; };
    struct LineTo { Point p; };
    struct QuadTo { Point c, p; };
    struct CubicTo { Point c1, c2, p; };
    struct Close {};
    using Command = std::variant<MoveTo, LineTo, QuadTo, CubicTo, Close>;

    Path& move_to(Point p) { cmds_.push_back(MoveTo{p}); return *this; }
    Path& line_to(Point p) { cmds_.push_back(LineTo{p}); return *this; }
    Path& quad_to(Point c, Point p) { cmds_.push_back(QuadTo{c, p}); return *this; }
    Path& cubic_to(Point c1, Point c2, Point p) { cmds_.push_back(CubicTo{c1, c2, p}); return *this; }
    Path& close() { cmds_.push_back(Close{}); return *this; }
    // Room for n commands, so that a long polyline is built in one allocation.
    Path& reserve(std::size_t n) { cmds_.reserve(n); return *this; }
    // Full circle drawn as four cubic arcs.
    Path& circle(Point center, float radius);
    Path& rectangle(Point top_left, Size size);
    Path& rounded_rectangle(Point top_left, Size size, float radius);

    // The named local can be moved out; returning the chained call's result, an lvalue reference,
    // would copy the commands.
    static Path line(Point a, Point b) { Path p; p.move_to(a).line_to(b); return p; }
    static Path make_circle(Point c, float r) { Path p; p.circle(c, r); return p; }
    static Path make_rectangle(Point tl, Size s) { Path p; p.rectangle(tl, s); return p; }

    const std::vector<Command>& commands() const { return cmds_; }

private:
    std::vector<Command> cmds_;
};

// Butt stops at the end point, while Square and Round reach half the width past it: 2 units for a
// width of 4.
enum class LineCap : unsigned char { Butt, Square, Round };
enum class LineJoin : unsigned char { Miter, Round, Bevel };
// Two nested outlines wound the same way fill solid under NonZero and leave a hole under EvenOdd.
enum class FillRule : unsigned char { NonZero, EvenOdd };

struct Stroke {
    Color color = Color::Black;
    float width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::vector<float> dash;  // empty: solid
    float dash_offset = 0;
};

}  // namespace mesk::ui
