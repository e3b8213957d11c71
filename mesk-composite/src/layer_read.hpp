#pragma once
// How the compositors read a layer at a canvas pixel (origin, pixel index,
// mask factor, clip-base alpha, mode, opacity), and the destination surfaces
// they write into. Shared by the full and the tiled compositor.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "mesk/blend/blend_mode.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::composite::detail {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

using protocol::Layer;

inline std::uint32_t load_px(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store_px(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Canvas rectangle, ends exclusive.
struct Rect {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    std::uint32_t width() const { return x1 - x0; }
    std::uint32_t height() const { return y1 - y0; }
    // More than 65,536 pixels: worth handing rows to the pool.
    bool large() const { return static_cast<std::uint64_t>(width()) * height() > 65536u; }
};

inline Rect clamp_rect(Rect r, std::uint32_t cw, std::uint32_t ch) {
    return {std::min(r.x0, cw), std::min(r.y0, ch), std::min(r.x1, cw), std::min(r.y1, ch)};
}

// A destination buffer: either the whole canvas or a buffer covering only the
// rectangle being composited (isolated groups), addressed in canvas pixels.
struct Surface {
    std::uint8_t* data = nullptr;
    std::uint32_t x0 = 0;      // canvas column of the buffer's first pixel
    std::uint32_t y0 = 0;      // canvas row of the buffer's first pixel
    std::uint32_t stride = 0;  // pixels per buffer row
    std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return data + ((static_cast<std::size_t>(y - y0) * stride) + (x - x0)) * 4;
    }
};

// Whether `buffer` holds a canvas of width x height RGBA8 pixels (checked
// without overflowing).
inline bool holds_canvas(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return true;
    return buffer.size() / 4 / width >= height;
}

inline Surface canvas_surface(std::span<std::uint8_t> buffer, std::uint32_t canvas_width) {
    return {buffer.data(), 0, 0, canvas_width};
}

struct Origin {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Text layers sit at their render offsets (toward zero, saturating, NaN 0);
// every other layer at (0, 0).
inline Origin layer_origin(const Layer& layer) {
    if (const auto* text = layer.data.text())
        return {saturating_cast<std::int32_t>(text->offset_x), saturating_cast<std::int32_t>(text->offset_y)};
    return {};
}

inline std::uint32_t layer_mode(blend::BlendMode mode) {
    return mode == blend::BlendMode::PassThrough ? 0u : static_cast<std::uint32_t>(mode);
}

// Opacity clamped to 0..1. A NaN opacity draws nothing rather than wiping the
// pixels below it.
inline float clamped_opacity(float opacity) {
    if (std::isnan(opacity)) return 0.0f;
    return std::clamp(opacity, 0.0f, 1.0f);
}

// The mask factor of a layer at canvas pixels: 255 without a mask. A mask
// without bounds covers the layer's own rectangle from the canvas origin, as
// files that store one mask byte per layer pixel mean it.
struct MaskSampler {
    const std::uint8_t* data = nullptr;
    std::size_t len = 0;
    bool present = false;
    std::uint32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint8_t fallback = 0;

    static MaskSampler of(const Layer& layer) {
        MaskSampler s;
        if (!layer.mask) return s;
        s.present = true;
        s.data = layer.mask->data();
        s.len = layer.mask->size();
        s.fallback = layer.mask_default_color;
        if (!layer.mask_bounds) {
            s.bottom = layer.height;
            s.right = layer.width;
            return s;
        }
        // Taken as unsigned: a negative edge admits no pixel.
        s.top = static_cast<std::uint32_t>(layer.mask_bounds->top);
        s.left = static_cast<std::uint32_t>(layer.mask_bounds->left);
        s.bottom = static_cast<std::uint32_t>(layer.mask_bounds->bottom);
        s.right = static_cast<std::uint32_t>(layer.mask_bounds->right);
        return s;
    }

    std::uint8_t at(std::uint32_t x, std::uint32_t y) const {
        if (!present) return 255;
        if (left <= x && x < right && top <= y && y < bottom) {
            const std::uint64_t i = static_cast<std::uint64_t>(y - top) * (right - left) + (x - left);
            return i < len ? data[i] : fallback;
        }
        return fallback;
    }

    // The factors of the n pixels from (x, y) on: at(x + i, y) for each i.
    void row(std::uint32_t x, std::uint32_t y, std::uint32_t n, std::uint8_t* out) const {
        if (!present) {
            std::memset(out, 255, n);
            return;
        }
        const std::uint64_t end = std::uint64_t{x} + n;
        const std::uint64_t lo = std::max<std::uint64_t>(x, left), hi = std::min<std::uint64_t>(end, right);
        if (!(top <= y && y < bottom) || lo >= hi) {
            std::memset(out, fallback, n);
            return;
        }
        std::memset(out, fallback, lo - x);
        std::memset(out + (hi - x), fallback, end - hi);
        // Mask bytes of the inside part; those past the end of the mask keep
        // the default.
        const std::uint64_t first = std::uint64_t{y - top} * (right - left) + (lo - left);
        const std::uint64_t count = first < len ? std::min<std::uint64_t>(hi - lo, len - first) : 0;
        if (count) std::memcpy(out + (lo - x), data + first, count);
        std::memset(out + (lo - x) + count, fallback, hi - lo - count);
    }
};

// The raw pixel alpha of a clip base at a canvas pixel, 0 outside it or past
// the end of its buffer.
struct BaseAlpha {
    const std::uint8_t* pixels = nullptr;
    std::size_t len = 0;
    Origin origin;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    static BaseAlpha of(const Layer& base) {
        return {base.pixels.data(), base.pixels.size(), layer_origin(base), base.width, base.height};
    }

    std::uint32_t at(std::int64_t x, std::int64_t y) const {
        const std::int64_t col = x - origin.x;
        const std::int64_t row = y - origin.y;
        if (col < 0 || row < 0 || col >= width || row >= height) return 0;
        const std::uint64_t i = (static_cast<std::uint64_t>(row) * width + static_cast<std::uint64_t>(col)) * 4 + 3;
        return i < len ? pixels[i] : 0;
    }

    // The alphas of the n canvas pixels from (x, y) on.
    void row(std::uint32_t x, std::uint32_t y, std::uint32_t n, std::uint8_t* out) const {
        for (std::uint32_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(at(std::int64_t{x} + i, y));
    }
};

// round(a * b / 255) to nearest; integer products never fall on a half.
inline std::uint32_t mul_alpha(std::uint32_t a, std::uint32_t b) { return (a * b + 127) / 255; }

// Rounds to nearest with halves away from zero, clamped to a byte.
inline std::uint8_t round_byte(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 255.0f) return 255;
    // In 0..255 the fraction v - trunc(v) is exact, so this is round() without
    // a library call.
    auto i = static_cast<std::uint32_t>(v);
    if (v - static_cast<float>(i) >= 0.5f) ++i;
    return static_cast<std::uint8_t>(i);
}

// Runs body(y) for rows [y0, y1), on the pool when `parallel`. Each row is
// written by one worker only.
template <typename F>
void for_rows(std::uint32_t y0, std::uint32_t y1, bool parallel, const F& body) {
    if (y0 >= y1) return;
    if (!parallel) {
        for (std::uint32_t y = y0; y < y1; ++y) body(y);
        return;
    }
    mesk::parallel::parallel_for(y0, y1, [&](std::size_t b, std::size_t e) {
        for (std::size_t y = b; y < e; ++y) body(static_cast<std::uint32_t>(y));
    });
}

}  // namespace mesk::composite::detail
