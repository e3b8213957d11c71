#pragma once
// The buffer every dab paints into, with the selection that clips it, and the
// two pixel writes every model ends in. Pixels are RGBA8, straight alpha,
// row-major; a pixel (px, py) is measured at its integer coordinates.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::brush_engine {

// Layer-sized buffers (pixels, coverage, maps), stored as a layer's are.
using Bytes = PixelBytes;

// A selection to clip to, one byte per pixel, or none (everything selected).
// Read like a pointer to the bytes; made from the selection's byte vector,
// whichever kind holds it.
class Selection {
public:
    Selection() = default;
    Selection(std::nullptr_t) {}
    template <typename Buffer>
    Selection(const Buffer* bytes) : present_(bytes != nullptr) {
        if (bytes) bytes_ = std::span<const std::uint8_t>(*bytes);
    }
    explicit operator bool() const { return present_; }
    const std::span<const std::uint8_t>& operator*() const { return bytes_; }
    const std::span<const std::uint8_t>* operator->() const { return &bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
    bool present_ = false;
};

struct Canvas {
    std::span<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Selection selection;

    std::size_t pixel_count() const { return static_cast<std::size_t>(width) * height; }
    // Holds width x height pixels and both sizes are non-zero.
    bool usable() const { return width != 0 && height != 0 && pixels.size() >= pixel_count() * 4; }
};

// clamp(round(v), 0, 255) with halves rounded away from zero; NaN gives 0.
// Written out because the library round is a call in the hottest loop.
inline std::uint8_t clamp_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    const auto i = static_cast<std::uint32_t>(v);
    return static_cast<std::uint8_t>(v - static_cast<float>(i) >= 0.5f ? i + 1 : i);
}

// Source-over of colour (r, g, b) with alpha byte a onto the pixel at p.
inline void paint_write(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const float s = a / 255.0f;
    if (s <= 0.0f) return;
    if (s >= 1.0f) {
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        return;
    }
    const float t = p[3] / 255.0f;
    const float o = (1.0f - s) * t + s;
    if (o <= 0.0f) {
        p[0] = p[1] = p[2] = p[3] = 0;
        return;
    }
    const std::uint8_t c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) p[i] = clamp_byte((p[i] * t * (1.0f - s) + s * c[i]) / o);
    p[3] = clamp_byte(o * 255.0f);
}

inline void paint_write(std::uint8_t* p, std::uint32_t color, std::uint8_t a) {
    paint_write(p, static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                static_cast<std::uint8_t>(color >> 16), a);
}

// Removes alpha byte a from the pixel at p; the colour bytes stay.
inline void erase_write(std::uint8_t* p, std::uint8_t a) {
    p[3] = clamp_byte(p[3] / 255.0f * (1.0f - a / 255.0f) * 255.0f);
}

inline std::uint8_t alpha_of(std::uint32_t color) { return static_cast<std::uint8_t>(color >> 24); }

}  // namespace mesk::brush_engine
