#pragma once
// The status bar along the bottom of the window: the tool's name, the pointer
// over the image, the status message centred, and the zoom slider, the zoom
// as a percentage and the image size on the right.

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"
#include "widgets/task_progress.hpp"

#include <mesk/protocol/tool.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui::panels::status_bar {

struct Message {
    std::string_view text;
    bool error = false;
};

struct Input {
    protocol::ToolKind tool = protocol::ToolKind::Brush;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> cursor;  // image pixels
    float zoom = 1;
    std::uint32_t width = 0, height = 0;
    // False on the welcome card: no zoom slider, percentage or image size.
    bool document_shown = true;
    std::optional<Message> message;
    // Running work, with its bar and Cancel.
    std::optional<TaskProgress> task;
    ThemePalette palette;
    // The interface font and its text sizes.
    UiMetrics metrics = default_ui_metrics();
};

ui::Element view(const Input& input);

// The bar's height: its zoom slider, max(25, S + 13) for the small text size
// S, with 2 px above and below (29 at the default text sizes).
float bar_height(const UiMetrics& metrics);

}  // namespace mesk::ordra_gui::panels::status_bar
