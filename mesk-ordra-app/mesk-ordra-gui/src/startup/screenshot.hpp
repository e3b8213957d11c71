#pragma once
// Writing a captured window image to a picture file.

#include "dock/dock_area.hpp"

#include <mesk/ui/window_types.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui {

struct DockState;

// Encodes straight-alpha RGBA8 pixels in the format the path's extension
// names and replaces the file atomically, creating missing folders first.
std::expected<void, std::string> save_screenshot_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                       std::uint32_t height, const std::filesystem::path& path);

// The same, always as PNG whatever the extension.
std::expected<void, std::string> save_screenshot_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                     std::uint32_t height, const std::filesystem::path& path);

// Saves a panel's cropped picture as PNG, logging a failure, then calls
// `done` exactly once and returns what it returns; `done` runs also when the
// picture cannot be written.
void save_panel_screenshot(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                           const std::filesystem::path& path) noexcept;
template <class F>
auto screenshot_panel_job(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                          const std::filesystem::path& path, F done) -> decltype(done()) {
    save_panel_screenshot(rgba, width, height, path);
    return done();
}

// Cuts the pane of the named panel (its title, case-sensitive) out of the
// window image: the dock area is placed in the image's logical size with the
// bars of `chrome`, the panes laid out in it, and the pane's rectangle scaled
// to physical pixels (rounded outwards, clamped to the image).
std::expected<ui::WindowScreenshot, std::string> capture_panel_screenshot(const ui::WindowScreenshot& window,
                                                                         const DockState& dock, std::string_view name,
                                                                         const dock::Chrome& chrome);

// A screenshot the command line asked for that could not be cropped or
// written is noted here, and the program then ends with exit code 1: a
// script that asked for the picture learns it is not there. Taking the note
// clears it.
void note_command_line_screenshot_failed();
bool take_command_line_screenshot_failure();

// Where a screenshot without a command-line request goes: the screenshots
// folder under the working directory, named after the Unix second.
std::filesystem::path default_screenshot_path(std::int64_t unix_seconds);

}  // namespace mesk::ordra_gui
