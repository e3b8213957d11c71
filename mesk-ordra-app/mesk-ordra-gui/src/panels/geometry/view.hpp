#pragma once
// The Geometry panel: the shapes of the active vector layer (newest on top),
// the path boolean of two free paths, and the geometry of the selected shape.
//
// A pure function of its State and a narrow Input built from App by
// panels/geometry/input.hpp; tests call it directly.

#include "panels/geometry/state.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/protocol/vector_shape.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/fwd.hpp>
#include <mesk/ui/style.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::panels::geometry {

struct Input {
    // The active layer's shapes; empty when it holds no vector content.
    std::vector<protocol::VectorShape> shapes;
    std::optional<std::size_t> selected;  // may be past the end: checked where it matters
    std::optional<std::size_t> shape_a;   // path boolean operands
    std::optional<std::size_t> shape_b;
    std::uint64_t layer_id = 0;  // for "Edit SVG"
    ThemePalette palette;
    // The panel text size and font the texts, fields, lists and sliders follow.
    UiMetrics metrics = default_ui_metrics();
    // The panel's height in the window, when it is docked or floating: the
    // shape list takes a share of it.
    std::optional<float> room;
};

ui::Element view(const State& state, const Input& input);

// "Rect #2", "Path (5 pts) #3", "star #1" for an unnamed SVG shape of kind
// star, or the shape's name when it has one; `i` must be in range.
std::string shape_label(const std::vector<protocol::VectorShape>& shapes, std::size_t i);

// The line cap names in LineCap order.
inline constexpr std::array<std::string_view, 4> cap_labels = {"Round", "Square", "Arrow", "Flat"};

// The height of the shape list: a row per shape at the panel text size
// `text_size`, as many as fit in two fifths of the panel's `room` (at least
// three), five when the room is unknown.
float shape_list_height(std::size_t shapes, float text_size, std::optional<float> room);

// A section's header strip: the title one step over the panel text (14 at
// the default 13) on the control colour, bordered.
ui::Element section_header(std::string title, const ThemePalette& palette, float text_size = 13.0f);
// A labelled slider over [min, max] in steps of 0.5 with one decimal shown,
// in the panel's text.
template <class F>
ui::Element geometry_slider(std::string label, float value, float min, float max, F on_change,
                            const ThemePalette& palette, const UiMetrics& metrics);
// The same over 0..1 in hundredths, for opacity and hardness: half steps
// would leave them only 0, 0.5 and 1.
template <class F>
ui::Element fraction_slider(std::string label, float value, F on_change, const ThemePalette& palette,
                            const UiMetrics& metrics);

ui::ButtonStyle shape_row_style(const ThemePalette& palette, bool selected, ui::ButtonStatus status);
ui::BoxStyle picker_frame_style(const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::geometry

#include "widgets/plain_slider.hpp"

namespace mesk::ordra_gui::panels::geometry {

template <class F>
ui::Element geometry_slider(std::string label, float value, float min, float max, F on_change,
                            const ThemePalette& palette, const UiMetrics& metrics) {
    return panel_slider(std::move(label), value, {min, max}, 0.5f, "", 1, palette, metrics, std::move(on_change));
}

template <class F>
ui::Element fraction_slider(std::string label, float value, F on_change, const ThemePalette& palette,
                            const UiMetrics& metrics) {
    return panel_slider(std::move(label), value, {0.0f, 1.0f}, 0.01f, "", 2, palette, metrics, std::move(on_change));
}

}  // namespace mesk::ordra_gui::panels::geometry
