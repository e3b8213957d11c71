#pragma once
// The Layer Details panel: a read-only sheet of the active layer.
//
// The view is a pure function of the panel's State and a narrow read-only
// Input that the dock's panel content builds from App: it includes neither
// App nor the engine, and tests call it directly with a small Input.

#include "panels/layer_details/state.hpp"

#include "theme/theme_palette.hpp"

#include <mesk/protocol/layer_info.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mesk::ordra_gui::panels::layer_details {

struct Input {
    // The active document's cached layer rows and its active layer's id (0
    // when the active index is out of range).
    std::span<const protocol::LayerInfo> rows;
    std::uint64_t active_id = 0;
    ThemePalette palette;
    // The panel text size (13 by default) the sheet follows.
    float text_size = 13.0f;
};

ui::Element view(const State& state, const Input& input);
// One "Label:" and value pair at the text size (13 at the default text).
ui::Element detail_row(std::string label, std::string value, float text_size = 13.0f);
// The value texts: "50%" for 0.5 (halves to even), "Some(7)" or "None".
std::string opacity_text(float opacity);
std::string parent_text(std::optional<std::uint64_t> parent);

}  // namespace mesk::ordra_gui::panels::layer_details
