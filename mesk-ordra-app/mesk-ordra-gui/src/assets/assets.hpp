#pragma once
// The interface icons and the application icon, compiled into the program.

#include <mesk/ui/image_handle.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {

// The bytes of the file at `path` (optionally prefixed by "assets/"; "/" and
// "\" both separate components), or nothing.
std::optional<std::span<const std::uint8_t>> find_embedded_file(std::string_view path);

// The icon at `path` as a vector-image handle; a path that names no file is
// a broken build and stops the program.
ui::SvgHandle embedded_asset(std::string_view path);

struct WindowIcon {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// The application icon decoded to straight-alpha RGBA8.
WindowIcon window_icon();

}  // namespace mesk::ordra_gui
