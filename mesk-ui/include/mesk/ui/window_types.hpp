#pragma once
// What the window operations answer with: the window's identifier and its
// captured image.

#include <cstdint>
#include <vector>

namespace mesk::ui {

struct WindowScreenshot {
    std::uint32_t width = 0;   // physical pixels
    std::uint32_t height = 0;
    float scale = 1;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

using WindowId = std::uint64_t;

}  // namespace mesk::ui
