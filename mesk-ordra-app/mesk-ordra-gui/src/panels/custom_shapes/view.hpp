#pragma once
// The Custom Shapes panel: the active document's shape library as a grid of
// tinted thumbnails with their names; a tile makes the custom-shape tool
// current with that shape. Refresh rescans the shapes folder, whose path is
// shown so the user knows where to put SVG files.

#include "panels/custom_shapes/state.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/fwd.hpp>
#include <mesk/ui/style.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui::panels::custom_shapes {

struct Entry {
    std::string key;  // the file stem, or the built-in kind's name
    std::string svg;
    std::uint32_t index = 0;  // position in the library
};

struct Input {
    std::vector<Entry> entries;
    std::optional<std::uint32_t> selected;  // the current tool's shape, when it is the custom-shape tool
    std::string folder;                     // shapes_folder()
    ThemePalette palette;
    // The panel text size over its default (13): texts and tiles are made
    // for the default text and grow with it.
    float scale = 1.0f;
};

ui::Element view(const State& state, const Input& input);
// The tiles in rows of floor((width + 3) / (63 x scale)) (at least one),
// short last row padded with empty cells.
ui::Element shape_grid(const std::vector<Entry>& entries, std::optional<std::uint32_t> selected,
                       const ThemePalette& palette, float width, float scale = 1.0f);
std::size_t column_count(float width, float scale = 1.0f);
// The key with underscores shown as spaces.
std::string tile_label(const std::string& key);

ui::ButtonStyle refresh_button_style(const ThemePalette& palette, ui::ButtonStatus status);
ui::BoxStyle tile_style(const ThemePalette& palette, bool selected);
ui::ButtonStyle plain_button_style(ui::ButtonStatus status);

}  // namespace mesk::ordra_gui::panels::custom_shapes
