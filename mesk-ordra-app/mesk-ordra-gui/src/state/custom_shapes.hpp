#pragma once
// The custom shapes as (name, SVG), for the Custom Shapes panel.

#include <string>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::state {

struct CustomShapes {
    std::vector<std::pair<std::string, std::string>> custom_shape_list;
};

}  // namespace mesk::ordra_gui::state
