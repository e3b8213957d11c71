#include "panels/layers/thumbnails.hpp"

#include <mesk/support/pixel_bytes.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels::thumbnails {

namespace {

constexpr std::uint8_t kLight = 240;
constexpr std::uint8_t kDark = 192;

std::uint8_t checker(std::uint32_t x, std::uint32_t y) { return ((x / 4 + y / 4) % 2 == 0) ? kLight : kDark; }

// A source index for a fraction of the extent: truncated, at most extent - 1
// (also for NaN), never negative.
std::uint32_t sample_index(float position, std::uint32_t extent) {
    const float last = static_cast<float>(extent - 1);
    if (std::isnan(position) || position > last) position = last;
    if (position < 0) return 0;
    return static_cast<std::uint32_t>(position);
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f)); }

}  // namespace

std::uint32_t thumbnail_height(std::uint32_t width, std::uint32_t height, std::uint32_t target_width) {
    const float rows = std::round(static_cast<float>(height) / static_cast<float>(width) * static_cast<float>(target_width));
    // NaN (0 / 0) and anything below one row give one row; beyond the cap, the cap.
    if (!(rows >= 1.0f)) return 1;
    if (rows >= static_cast<float>(kMaxThumbnailHeight)) return kMaxThumbnailHeight;
    return static_cast<std::uint32_t>(rows);
}

std::vector<std::uint8_t> layer_thumbnail(std::span<const std::uint8_t> px, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t tw) {
    const bool usable = width > 0 && height > 0 && px.size() >= std::uint64_t(width) * height * 4;
    if (!usable) {
        const std::uint32_t th = tw * 3 / 4;
        std::vector<std::uint8_t> out(std::size_t(tw) * th * 4);
        for (std::uint32_t y = 0; y < th; ++y)
            for (std::uint32_t x = 0; x < tw; ++x) {
                std::uint8_t* o = &out[(std::size_t(y) * tw + x) * 4];
                o[0] = o[1] = o[2] = checker(x, y);
                o[3] = 255;
            }
        return out;
    }
    const std::uint32_t rows = thumbnail_height(width, height, tw);
    std::vector<std::uint8_t> out(std::size_t(rows) * tw * 4, 0);
    std::vector<std::uint32_t> columns(tw);
    for (std::uint32_t k = 0; k < tw; ++k)
        columns[k] = sample_index(static_cast<float>(k) / static_cast<float>(tw) * static_cast<float>(width), width);
    // Samples only pages that were written: the rest read as clear, and
    // reading them would make the system hand them out (a sampled row of an
    // empty canvas-sized layer can cost a whole huge page).
    const pixel_pages::WrittenPages written(px.data(), px.size());
    constexpr std::uint8_t kClear[4] = {0, 0, 0, 0};
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::uint32_t sy =
            sample_index(static_cast<float>(i) / static_cast<float>(rows) * static_cast<float>(height), height);
        const std::size_t row_at = std::size_t(sy) * width * 4;
        std::uint8_t* dst = out.data() + std::size_t(i) * tw * 4;
        for (std::uint32_t k = 0; k < tw; ++k, dst += 4) {
            const std::size_t at = row_at + std::size_t(columns[k]) * 4;
            const std::uint8_t* s = written.maybe_set(at, 4) ? px.data() + at : kClear;
            const float a = s[3] / 255.0f;
            const float g = checker(k, i) / 255.0f;
            for (int c = 0; c < 3; ++c) dst[c] = to_byte(s[c] / 255.0f * a + (1.0f - a) * g);
            dst[3] = 255;
        }
    }
    return out;
}

}  // namespace mesk::ordra_gui::panels::thumbnails
