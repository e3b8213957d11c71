#pragma once
// The brush editor window: a live preview of the current brush, its name,
// four pages of brush settings and "Save as Custom" / "Close".
//
// Pure views of the live tool state: every control sends a message that
// App::update applies; nothing here includes App or the engine.

#include "theme/theme_palette.hpp"
#include "tools/tool_state.hpp"

#include <mesk/support/angles.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace mesk::ordra_gui::brush_editor {

struct Input {
    const ToolState& tool;
    // The active preset's name; none shows "Custom Brush".
    std::optional<std::string> preset_name;
    std::size_t tab = 0;
    std::pair<float, float> offset{0.0f, 0.0f};
    ThemePalette palette;
    // Seconds since 1970 when the view is built: the name "Save as Custom" uses.
    std::int64_t unix_seconds = 0;
    // The interface text size (14 by default) the texts follow.
    float text_size = 14.0f;
};

// The value in plain decimal notation with `decimals` digits (exact halves to
// the even digit, a minus sign kept on a negative zero), then `unit`.
std::string value_text(float value, int decimals, std::string_view unit = {});

// The pages' texts follow `text_size`, the interface text size (14 by default).
ui::Element tab_heading(std::string title, const ThemePalette& palette, float text_size = 14.0f);
// A label and value line, an explanation and an unlabelled slider. With an
// idle reason the slider is disabled and the reason follows the explanation.
ui::Element setting_group(std::string label, float value, int decimals, std::string explanation,
                          std::pair<float, float> range, float step, const ThemePalette& palette, float text_size,
                          std::function<ui::Msg(float)> on_change, std::string_view unit = {},
                          std::optional<std::string> idle = std::nullopt);

ui::Element tip_tab(const ToolState& tool, const ThemePalette& palette, float text_size = 14.0f);
ui::Element dynamics_tab(const ToolState& tool, const ThemePalette& palette, float text_size = 14.0f);
ui::Element color_tab(const ToolState& tool, const ThemePalette& palette, float text_size = 14.0f);
ui::Element texture_tab(const ToolState& tool, const ThemePalette& palette, float text_size = 14.0f);
// 1 Dynamics, 2 Color, 3 Texture; 0 and every other index Brush Tip.
ui::Element tab_content(std::size_t tab, const ToolState& tool, const ThemePalette& palette, float text_size = 14.0f);

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::brush_editor
