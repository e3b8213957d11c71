#pragma once
// Tools and input: the live tool state, the stored options of every tool,
// the clone stamp's messages, the pen, the pointer and the tool palette.

#include "sidebar/tool_groups.hpp"
#include "tools/pen_samples.hpp"
#include "tools/tablet_input.hpp"
#include "tools/tool_state.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::text {
class FontCatalogue;
}

namespace mesk::ordra_gui::state {

struct Tools {
    // The live tool state; the stored options are settings.tool_settings.
    ToolState tool_state;
    // The text tool's size and angle inputs as shown.
    std::string text_size_input = "24";
    std::string text_angle_input = "0";
    // The font families the text tool offers ("default" first) and the
    // system font database behind them, built once at start.
    std::vector<std::string> font_names;
    std::shared_ptr<const text::FontCatalogue> font_database;
    // The clone stamp's last error text, and a pick of a new source waiting
    // for the next press.
    std::optional<std::string> clone_message;
    bool clone_pick_armed = false;
    std::uint32_t modifiers = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> last_pointer_pixel;
    std::optional<std::string> tool_notice;
    std::shared_ptr<SharedTabletInput> tablet_input = std::make_shared<SharedTabletInput>();
    // Pen samples from a pen driver, polled every 8 ms while attached; the
    // press they synthesised and have not released yet.
    std::shared_ptr<PenSampleChannel> pen_samples;
    bool tablet_pen_down = false;
    // The tool palette: the group of the current tool, the position last
    // chosen in each group, and the group whose tool list is unfolded.
    std::size_t active_tool_group = sidebar::kFallbackToolGroup;
    std::array<std::size_t, sidebar::kToolGroupCount> group_tool_choice{};
    std::optional<std::size_t> tool_flyout;
    // The Brushes panel's category (0 all brushes .. 6 imported) and whether
    // its category list is unfolded; not persisted.
    std::uint8_t brush_category = 0;
    bool brush_category_list_open = false;
};

}  // namespace mesk::ordra_gui::state
