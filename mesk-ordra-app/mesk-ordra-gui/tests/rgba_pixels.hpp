#pragma once
// Small RGBA buffers for the tests: a buffer of one colour, and the colour of
// one pixel of a buffer w pixels wide.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mesk::ordra_gui::test {

inline std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::copy(c.begin(), c.end(), px.begin() + std::ptrdiff_t(i));
    return px;
}

inline std::array<std::uint8_t, 4> pixel(std::span<const std::uint8_t> p, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t(y) * w + x) * 4;
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

}  // namespace mesk::ordra_gui::test
