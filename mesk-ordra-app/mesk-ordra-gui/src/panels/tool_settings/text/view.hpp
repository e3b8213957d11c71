#pragma once
// The Text tool's settings: font, size, angle, anchor, colour, content,
// alignment and orientation, from the running on-canvas edit when there is
// one, else from the settings for new text.

#include "messages/types.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mesk::ordra_gui {
struct ToolSettings;
}

namespace mesk::ordra_gui::panels::tool_settings {

// What the section shows of a running inline text edit.
struct RunningTextEdit {
    std::string text;
    std::string font;
    float size = 24.0f;
    PackedColor color = 0;
    float angle = 0.0f;
    std::uint8_t orientation = 0;  // 0 horizontal, 1 vertical
    std::uint8_t alignment = 0;    // 0 left, 1 center, 2 right, 3 justify
};

struct TextSectionInput {
    const ToolSettings& settings;
    PackedColor primary_color = 0;
    const RunningTextEdit* edit = nullptr;
    std::string_view size_entry;
    std::string_view angle_entry;
    std::span<const std::string> font_names;
    UiMetrics metrics = default_ui_metrics();
};

ui::Element text_section(const TextSectionInput& input, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::tool_settings
