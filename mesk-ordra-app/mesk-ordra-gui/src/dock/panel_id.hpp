#pragma once
// The dockable panels, kept in one byte, with their keys (the names in the
// saved layout), titles (title bars, tooltips, panel lists) and icons. None
// (15) stands for no panel wherever an optional panel is kept in one byte.

#include <array>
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

namespace panel_detail {

struct PanelNames {
    std::string_view key;
    std::string_view title;
    std::string_view icon;
};

inline constexpr std::array<PanelNames, kPanelCount> kPanelNames{{
    {"canvas", "Canvas", "icons/panel-settings.svg"},
    {"layers", "Layers", "icons/panel-layers.svg"},
    {"history", "History", "icons/panel-history.svg"},
    {"brushes", "Brushes & Tips", "icons/panel-brush.svg"},
    {"filters", "Filters", "icons/panel-filters.svg"},
    {"color_picker", "Color Palette", "icons/panel-colorbox.svg"},
    {"properties", "Properties", "icons/panel-settings.svg"},
    {"script", "Script", "icons/panel-pen.svg"},
    {"ai_chat", "AI Assistant", "icons/panel-ai.svg"},
    {"layer_details", "Layer Details", "icons/panel-layers.svg"},
    {"geometry", "Geometry", "icons/vector_rect.svg"},
    {"tool_settings", "Tool Settings", "icons/panel-settings.svg"},
    {"ai_script", "AI Script Generator", "icons/panel-ai.svg"},
    {"custom_shapes", "Custom Shapes", "icons/star.svg"},
    {"layer_styles", "Layer Styles", "icons/panel-settings.svg"},
}};

}  // namespace panel_detail

// Whether the value names one of the fifteen panels (not None, not out of range).
constexpr bool is_panel(PanelId panel) { return static_cast<std::uint8_t>(panel) < kPanelCount; }

// The panel's key in the saved layout ("color_picker"); empty for None.
constexpr std::string_view as_str(PanelId panel) {
    return is_panel(panel) ? panel_detail::kPanelNames[static_cast<std::uint8_t>(panel)].key : std::string_view{};
}

// The panel's title ("Brushes & Tips"); empty for None.
constexpr std::string_view title(PanelId panel) {
    return is_panel(panel) ? panel_detail::kPanelNames[static_cast<std::uint8_t>(panel)].title : std::string_view{};
}

// The embedded SVG asset of the panel's icon; several panels share one.
constexpr std::string_view icon_path(PanelId panel) {
    return is_panel(panel) ? panel_detail::kPanelNames[static_cast<std::uint8_t>(panel)].icon : std::string_view{};
}

// The panel whose title is exactly the text (case included); None otherwise.
constexpr PanelId panel_id_from_title(std::string_view text) {
    for (std::uint8_t i = 0; i < kPanelCount; ++i)
        if (panel_detail::kPanelNames[i].title == text) return static_cast<PanelId>(i);
    return PanelId::None;
}

}  // namespace mesk::ordra_gui
