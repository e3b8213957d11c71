/*
 * Turns any kind of vector shape into a uniform set of style values and into the texts that name
 * it. The look is read by visiting the variant, and the list label falls back on the kind label
 * when a shape has no name of its own.
 */
#include "shapes/shape_look.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <type_traits>
#include <variant>

namespace mesk::ordra_gui::shapes {

namespace shape = protocol::shape;

namespace {

// Indexed by the numeric value of kind(), so the order must follow that enumeration. A new kind
// without a name here would get an empty label rather than a compile error.
constexpr std::array<std::string_view, protocol::kShapeKindCount> kKindNames = {
    "Line",   "Rect", "Circle", "Arrow",    "Star", "Polygon",     "Rhombus",  "Cylinder", "Heart",
    "Bubble", "Gear", "Cross",  "Crescent", "Bolt", "4-way Arrow", "SvgShape", "Free Path",
};

}  // namespace

ShapeLook shape_look(const protocol::VectorShape& s) {
    return std::visit(
        []<class S>(const S& v) {
            ShapeLook l;
            l.stroke = v.stroke;
            l.color = v.color;
            l.opacity = v.opacity;
            l.hardness = v.hardness;
            // Fields a kind is skipped for keep ShapeLook's defaults: the angle for a free path,
            // the fill for lines and free paths.
            if constexpr (!std::is_same_v<S, shape::FreePath>) l.angle = v.angle;
            if constexpr (!std::is_same_v<S, shape::Line> && !std::is_same_v<S, shape::FreePath>) {
                l.fill_color = v.fill_color;
                l.fill = v.fill;
            }
            return l;
        },
        static_cast<const protocol::VectorShape::variant&>(s));
}

std::string shape_kind_label(const protocol::VectorShape& s) {
    if (const auto* svg = std::get_if<shape::SvgShape>(&s)) return svg->kind;
    return std::string(kKindNames[static_cast<std::size_t>(s.kind())]);
}

std::string shape_list_label(const protocol::VectorShape& s, std::size_t index) {
    std::string name = s.name();
    if (!name.empty()) return name;
    // Numbers shown count from 1: an unnamed free path of 12 points at index 2 reads "Path (12
    // pts) #3".
    const std::size_t n = index + 1;
    if (const auto* path = std::get_if<shape::FreePath>(&s)) return fmt::format("Path ({} pts) #{}", path->pts.size(), n);
    return fmt::format("{} #{}", shape_kind_label(s), n);
}

}  // namespace mesk::ordra_gui::shapes
