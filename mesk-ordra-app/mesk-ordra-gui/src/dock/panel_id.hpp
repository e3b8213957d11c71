#pragma once
// The dockable panels, kept in one byte. None (15) stands for no panel
// wherever an optional panel is kept in one byte. Each panel's facts (key,
// title, icon, where it opens, its size limits, its content) stand in its
// row, dock/panel_rows.cpp; this header stays small so that editing the rows
// recompiles one file.

#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui {

enum class PanelId : std::uint8_t {
    Canvas = 0,
    Layers = 1,
    History = 2,
    Brushes = 3,
    Filters = 4,
    ColorPicker = 5,
    Properties = 6,
    Script = 7,
    AiChat = 8,
    LayerDetails = 9,
    Geometry = 10,
    ToolSettings = 11,
    AiScript = 12,
    CustomShapes = 13,
    LayerStyles = 14,
    None = 15,
};

inline constexpr std::uint8_t kPanelCount = 15;

// Whether the value names one of the panels (not None, not out of range).
constexpr bool is_panel(PanelId panel) { return static_cast<std::uint8_t>(panel) < kPanelCount; }

// The panel's key in the saved layout ("color_picker"); empty for None.
std::string_view as_str(PanelId panel);

// The panel's title ("Brushes & Tips"); empty for None.
std::string_view title(PanelId panel);

// The embedded SVG asset of the panel's icon; several panels share one.
std::string_view icon_path(PanelId panel);

// The panel whose title is exactly the text (case included); None otherwise.
PanelId panel_id_from_title(std::string_view text);

}  // namespace mesk::ordra_gui
