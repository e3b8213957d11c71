#pragma once
// The image viewer's three layouts, kept in one byte.

#include <cstdint>

namespace mesk::ordra_gui::viewer {

enum class ViewerMode : std::uint8_t {
    Browse = 0,    // folder and preview boxes beside the thumbnail grid
    Viewer = 1,    // the selected picture across the whole width
    Navigate = 2,  // the folder box beside the selected picture
};

}  // namespace mesk::ordra_gui::viewer
