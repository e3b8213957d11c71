#pragma once
// Writing a captured window image to a picture file.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace mesk::ordra_gui {

// Encodes straight-alpha RGBA8 pixels in the format the path's extension
// names and replaces the file atomically, creating missing folders first.
std::expected<void, std::string> save_screenshot_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                       std::uint32_t height, const std::filesystem::path& path);

// Where a screenshot without a command-line request goes: the screenshots
// folder under the working directory, named after the Unix second.
std::filesystem::path default_screenshot_path(std::int64_t unix_seconds);

}  // namespace mesk::ordra_gui
