#pragma once
// The custom shape library: placeable shapes read from one folder of SVG
// files, seeded with the built-in preset figures.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/protocol/vector_shape.hpp"
#include "mesk/vector/preset_shapes.hpp"

namespace mesk::engine_api {

struct CustomShapeEntry {
    std::string name;          // file stem, or the built-in name
    std::string display_name;  // shape_display_name(name)
    std::string svg;
    std::uint32_t id = 0;  // position in the list
};

struct CustomShapeLibrary {
    std::vector<CustomShapeEntry> shapes;
    std::filesystem::path folder;

    // Creates and seeds the folder, then rebuilds `shapes` from it. Never fails:
    // every built-in shape is listed, from its file or from memory.
    void refresh();
};

// The folder a new engine uses: "mesk/shapes" under the local application-data
// folder, or under "." when that cannot be found.
std::filesystem::path default_custom_shapes_folder();

// "my_round star" -> "My Round Star".
std::string shape_display_name(std::string_view name);

// An SvgShape of a preset kind in the box (x1, y1)-(x2, y2): black 2-pixel
// outline, white fill.
protocol::VectorShape build_custom_shape(std::string_view kind, float x1, float y1, float x2, float y2,
                                         const vector::PresetParams& params);

}  // namespace mesk::engine_api
