/*
 * Builds row-major RGBA8 pictures without row padding and reads single pixels back from buffers of
 * that layout, in a form tests can compare and print.
 */
#pragma once
// Small layers for the effect tests: one colour over a rectangle, transparent elsewhere.

#include <cstdint>
#include <span>
#include <vector>

namespace mesk::fx::test {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA8

    // Widening to size_t first keeps the product out of 32-bit arithmetic.
    Image(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t{w} * h * 4, 0) {}

    // Fills [x0, x1) x [y0, y1) with one colour.
    Image& fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t r, std::uint8_t g,
                std::uint8_t b, std::uint8_t a) {
        // Nothing is clipped, so x1 and y1 must stay within width and height; an empty or reversed
        // range writes nothing.
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) {
                // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
                std::uint8_t* p = pixels.data() + (std::size_t{y} * width + x) * 4;
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = a;
            }
        return *this;
    }
    // Copies out the alpha plane, one byte per pixel in row order.
    std::vector<std::uint8_t> shape() const {
        std::vector<std::uint8_t> s(std::size_t{width} * height);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = pixels[i * 4 + 3];
        return s;
    }
};

struct Px {
    std::uint8_t r, g, b, a;
    bool operator==(const Px&) const = default;
};

inline Px at(std::span<const std::uint8_t> image, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.data() + (std::size_t{y} * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline std::uint8_t alpha(std::span<const std::uint8_t> image, std::uint32_t width, std::uint32_t x,
                          std::uint32_t y) {
    return image[(std::size_t{y} * width + x) * 4 + 3];
}

}  // namespace mesk::fx::test

#include <ostream>
// The int casts print numbers; a bare uint8_t would stream as a character.
inline std::ostream& operator<<(std::ostream& os, const mesk::fx::test::Px& p) {
    return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
