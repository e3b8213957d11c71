/*
 * Makes single-colour layers for the drawing tests and reads their alpha back, per pixel or as a
 * count of non-transparent pixels.
 */
#pragma once
// Small layers for drawing tests.

#include <cstdint>

#include "mesk/protocol/layer.hpp"

namespace mesk::vector::testing {

inline protocol::Layer blank_layer(std::uint32_t w, std::uint32_t h, std::uint32_t fill = 0) {
    protocol::Layer l;
    l.width = w;
    l.height = h;
    l.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    // Bytes are stored lowest first, so 0xFF0000FF becomes FF 00 00 FF and alpha is byte 3, where
    // painted starts.
    for (std::uint32_t i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c) l.pixels[i * 4 + c] = static_cast<std::uint8_t>(fill >> (8 * c));
    l.dirty = false;
    return l;
}

inline std::uint8_t alpha_at(const protocol::Layer& l, int x, int y) { return l.get_pixel(x, y) >> 24; }

inline int painted(const protocol::Layer& l) {
    int n = 0;
    for (std::size_t i = 3; i < l.pixels.size(); i += 4) n += l.pixels[i] != 0;
    return n;
}

}  // namespace mesk::vector::testing
