#pragma once
// The main window, the command-line screenshot request and the status line.

#include "messages/types.hpp"
#include "startup/startup_options.hpp"

#include <mesk/ui/window_types.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui {

inline constexpr std::string_view kVersionText = "3.0.0-alpha.1+build.32690";

// The status line's message: its text, when it goes, and whether it warns.
struct StatusMessage {
    std::string text;
    Instant expiry;
    bool warning = false;
};

namespace state {

struct Window {
    std::optional<ScreenshotRequest> screenshot;
    std::optional<ui::WindowId> main_window;
    std::optional<StatusMessage> status_message;
    std::string version_text{kVersionText};
};

}  // namespace state
}  // namespace mesk::ordra_gui
