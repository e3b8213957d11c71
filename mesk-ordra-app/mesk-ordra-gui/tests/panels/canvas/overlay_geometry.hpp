#pragma once
// Reading the overlay's recorded drawing back as data: strokes and fills
// with their colours, widths and dash patterns, and the points of a path.

#include <mesk/ui/geometry_frame.hpp>

#include <vector>

namespace mesk::ordra_gui::test {

inline std::vector<ui::Geometry::StrokeCmd> strokes(const ui::Geometry& g) {
    std::vector<ui::Geometry::StrokeCmd> out;
    for (const auto& c : g.commands)
        if (auto* s = std::get_if<ui::Geometry::StrokeCmd>(&c)) out.push_back(*s);
    return out;
}

inline std::vector<ui::Geometry::Fill> fills(const ui::Geometry& g) {
    std::vector<ui::Geometry::Fill> out;
    for (const auto& c : g.commands)
        if (auto* f = std::get_if<ui::Geometry::Fill>(&c)) out.push_back(*f);
    return out;
}

// The end points of the path's moves and lines, in order.
inline std::vector<ui::Point> points(const ui::Path& p) {
    std::vector<ui::Point> out;
    for (const auto& c : p.commands()) {
        if (auto* m = std::get_if<ui::Path::MoveTo>(&c)) out.push_back(m->p);
        else if (auto* l = std::get_if<ui::Path::LineTo>(&c)) out.push_back(l->p);
        else if (auto* q = std::get_if<ui::Path::CubicTo>(&c)) out.push_back(q->p);
    }
    return out;
}

inline bool closed(const ui::Path& p) {
    return !p.commands().empty() && std::holds_alternative<ui::Path::Close>(p.commands().back());
}

// The bounding box (x0, y0, x1, y1) of a path's end points.
inline std::array<float, 4> extent(const ui::Path& p) {
    std::array<float, 4> e{1e30f, 1e30f, -1e30f, -1e30f};
    for (auto q : points(p)) {
        e[0] = std::min(e[0], q.x), e[1] = std::min(e[1], q.y);
        e[2] = std::max(e[2], q.x), e[3] = std::max(e[3], q.y);
    }
    return e;
}

}  // namespace mesk::ordra_gui::test
