#pragma once
// What the shape panels show of one vector shape, read alike for every kind:
// a Line has no fill, a FreePath neither a fill that is shown nor an angle;
// and how a shape is named in the shape lists.

#include <mesk/protocol/vector_shape.hpp>

#include <cstddef>
#include <string>

namespace mesk::ordra_gui::shapes {

struct ShapeLook {
    float stroke = 0;
    protocol::Color color{};
    protocol::Color fill_color{0, 0, 0, 255};
    bool fill = false;
    float angle = 0;  // radians
    float opacity = 1;
    float hardness = 1;
};

ShapeLook shape_look(const protocol::VectorShape& s);

// The kind's name ("4-way Arrow", "Free Path"); an SVG shape's own kind.
std::string shape_kind_label(const protocol::VectorShape& s);
// The shape's own name, else "Path (N pts) #n" for a free path and
// "{kind} #n" for the others, n counting from 1 at `index` 0.
std::string shape_list_label(const protocol::VectorShape& s, std::size_t index);

}  // namespace mesk::ordra_gui::shapes
