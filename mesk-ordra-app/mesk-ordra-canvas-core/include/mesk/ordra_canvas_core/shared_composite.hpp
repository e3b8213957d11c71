#pragma once
// The composite the GPU canvas shows, shared between the code that produces
// composites and the canvas that uploads them, and the packed dirty-rectangle
// update that carries one changed rectangle to the texture.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::ordra_canvas_core {

// Canvas-pixel rectangle, x1 and y1 exclusive.
struct DirtyRect {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
    friend bool operator==(const DirtyRect&, const DirtyRect&) = default;
};

// The smallest rectangle holding both.
inline DirtyRect unite(const DirtyRect& a, const DirtyRect& b) {
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

// RGBA8 composite, row-major, width x height x 4 bytes when consistent. The
// window keeps a document's composite only here: the engine draws into this
// buffer (lent to it under the write lock) and the canvas uploads from it.
class SharedCompositePixels {
public:
    SharedCompositePixels() = default;
    // A copy of `pixels`.
    explicit SharedCompositePixels(std::span<const std::uint8_t> pixels) { pixels_.assign_bytes(pixels); }

    // Runs `f(span)` under the read lock.
    template <class F>
    decltype(auto) read(F&& f) const {
        std::shared_lock lock(mutex_);
        return f(std::span<const std::uint8_t>(pixels_));
    }
    // Runs `f(PixelBytes&)` under the write lock.
    template <class F>
    decltype(auto) write(F&& f) {
        std::unique_lock lock(mutex_);
        return f(pixels_);
    }
    std::size_t size() const {
        std::shared_lock lock(mutex_);
        return pixels_.size();
    }

private:
    mutable std::shared_mutex mutex_;
    PixelBytes pixels_;
};

using SharedComposite = std::shared_ptr<SharedCompositePixels>;

// One packed rectangle of the composite: (y1 - y0) rows of bytes_per_row
// bytes, top row first. Immutable once made; copies share the pixels.
struct TextureUpdate {
    DirtyRect region;
    std::uint32_t bytes_per_row = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    std::optional<std::chrono::steady_clock::time_point> input_at;
};

}  // namespace mesk::ordra_canvas_core
