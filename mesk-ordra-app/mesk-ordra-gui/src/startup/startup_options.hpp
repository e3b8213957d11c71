#pragma once
// The command line: at most one FILE, at most one screenshot operation and
// the help request.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {

// One command-line screenshot operation. At most one of the texts is set, or
// one of the flags; none of them means the whole window.
struct ScreenshotRequest {
    std::filesystem::path output;
    std::optional<std::string> panel;
    std::optional<std::string> floating_panel;
    std::optional<std::string> auto_hide_panel;
    std::optional<std::string> menu;
    std::optional<std::string> search;
    std::optional<std::string> dialog;
    bool welcome = false;
    bool svg_editor = false;
    // A screenshot asked for on the command line ends the run once written;
    // one taken with F12 leaves the program running.
    bool close_after = true;
    friend bool operator==(const ScreenshotRequest&, const ScreenshotRequest&) = default;
};

struct StartupOptions {
    std::optional<std::filesystem::path> file;
    std::optional<ScreenshotRequest> screenshot;
    bool help = false;

    // Parses the arguments after the program name; the error is the text
    // shown to the user.
    static std::expected<StartupOptions, std::string> parse(std::span<const std::string> args);
};

// The 21-line usage text, without a final line feed.
std::string_view usage_text();

// Fails when a screenshot operation was already given.
std::expected<void, std::string> ensure_single_screenshot(const std::optional<ScreenshotRequest>& current);
// The non-empty argument at `index`, or "{option} requires more arguments".
std::expected<std::string, std::string> require_option_value(std::span<const std::string> args, std::size_t index,
                                                             std::string_view option);

}  // namespace mesk::ordra_gui
