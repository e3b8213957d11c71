#pragma once
// The Tool Settings panel: the current tool's section in a scroll area, a
// rule, and "Reset to Defaults". A pure function of what the dock hands in.

#include "messages/types.hpp"
#include "panels/tool_settings/clone/view.hpp"
#include "panels/tool_settings/text/view.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/font.hpp>
#include <mesk/ui/widget.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui {
struct ToolSettings;
struct ToolState;
}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::panels::tool_settings {

struct ToolSettingsPanelInput {
    const ToolState& tool_state;
    const ToolSettings& settings;
    // The settings' interface font, for the footer.
    ui::Font ui_font;
    PackedColor primary_color = 0;
    const RunningTextEdit* text_edit = nullptr;
    std::string_view size_entry;
    std::string_view angle_entry;
    CloneStampPanelState clone_input;
    std::optional<PackedColor> recolor_locked_source;
    std::span<const std::string> font_names;
    ThemePalette palette;
    // The settings' text sizes: the sliders take the panel text size.
    UiMetrics metrics = default_ui_metrics();
};

ui::Element view(ToolSettingsPanelInput input);

// The section of the current tool alone.
ui::Element section_for_tool(ToolSettingsPanelInput& input);

}  // namespace mesk::ordra_gui::panels::tool_settings
