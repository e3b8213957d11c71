/*
 * Builds the layers and reads or writes the pixels that the compositor tests work with. Pixels
 * travel as one 32-bit value with red in the lowest byte and alpha in the highest, and lie in
 * buffers as four bytes in that order, row by row without padding. Groups hold no child list: a
 * layer belongs to a group when its parent id equals the group's id.
 */
#pragma once
// Small layer fixtures for the compositor tests.

#include <cstdint>
#include <string>
#include <span>
#include <vector>

#include "mesk/protocol/layer.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::composite::testing {

using protocol::Layer;

constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // Channels are not masked, so each must be at most 255 or it spills into the next; rgba(255,
    // 0, 0, 128) gives 0x800000FF.
    return r | g << 8 | b << 16 | a << 24;
}

inline void put(std::span<std::uint8_t> buf, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                std::uint32_t px) {
    // Nothing checks bounds: x must be below width, or the write lands in a later row.
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    for (int c = 0; c < 4; ++c) buf[i + c] = static_cast<std::uint8_t>(px >> (8 * c));
}

inline std::uint32_t get(std::span<const std::uint8_t> buf, std::uint32_t width, std::uint32_t x,
                         std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    // Alpha is widened to unsigned before the shift, since 128 or more would reach the sign bit of
    // an int.
    return buf[i] | buf[i + 1] << 8 | buf[i + 2] << 16 | static_cast<std::uint32_t>(buf[i + 3]) << 24;
}

// A raster layer of one colour.
inline Layer solid(std::uint32_t width, std::uint32_t height, std::uint32_t px, std::uint64_t id = 0) {
    Layer l;
    l.id = id;
    l.name = "layer " + std::to_string(id);
    l.width = width;
    l.height = height;
    l.pixels.resize(std::size_t{width} * height * 4, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) put(l.pixels, width, x, y, px);
    return l;
}

// A raster layer of seeded random pixels; about a quarter are transparent.
inline Layer noise(std::uint32_t width, std::uint32_t height, std::uint64_t seed, std::uint64_t id = 0) {
    Layer l = solid(width, height, 0, id);
    rng::Rng r(seed);
    for (std::size_t i = 0; i < l.pixels.size(); i += 4) {
        const std::uint32_t v = r.next_u32();
        std::uint32_t a = r.next_u32() & 0xFF;
        // Alpha 0 to 63 becomes 0 and 201 to 255 becomes 255; transparent pixels still keep their
        // random colour bytes.
        if (a < 64) a = 0;
        else if (a > 200) a = 255;
        for (int c = 0; c < 3; ++c) l.pixels[i + c] = static_cast<std::uint8_t>(v >> (8 * c));
        l.pixels[i + 3] = static_cast<std::uint8_t>(a);
    }
    return l;
}

inline Layer group(std::uint64_t id, blend::BlendMode mode = blend::BlendMode::PassThrough) {
    Layer g;
    g.id = id;
    g.name = "group " + std::to_string(id);
    g.layer_type = protocol::LayerType::Group;
    g.blend_mode = mode;
    return g;
}

// Taking the layer by value leaves a named argument unchanged in the caller.
inline Layer child(Layer l, std::uint64_t parent) {
    l.parent_id = parent;
    return l;
}

}  // namespace mesk::composite::testing
