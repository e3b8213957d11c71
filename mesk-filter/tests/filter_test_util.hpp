#pragma once
// Small fixtures for the filter tests.

#include "mesk/filter/filter.hpp"
#include "mesk/support/rng.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mesk::filter::testing {

using Json = nlohmann::json;
using Rgba = std::array<std::uint8_t, 4>;

struct TestImage {
    PixelBytes pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool dirty = false;

    Image view() { return Image{pixels, width, height}; }
    Rgba at(std::uint32_t x, std::uint32_t y) const {
        const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[o], pixels[o + 1], pixels[o + 2], pixels[o + 3]};
    }
    void set(std::uint32_t x, std::uint32_t y, Rgba c) {
        const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
        for (int i = 0; i < 4; ++i) pixels[o + i] = c[i];
    }
};

inline TestImage solid(std::uint32_t w, std::uint32_t h, Rgba c) {
    TestImage img{PixelBytes(static_cast<std::size_t>(w) * h * 4), w, h, false};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) img.set(x, y, c);
    return img;
}

// A row of the given pixels.
inline TestImage row(const std::vector<Rgba>& px) {
    TestImage img = solid(static_cast<std::uint32_t>(px.size()), 1, {0, 0, 0, 0});
    for (std::size_t i = 0; i < px.size(); ++i) img.set(static_cast<std::uint32_t>(i), 0, px[i]);
    return img;
}

inline TestImage noise(std::uint32_t w, std::uint32_t h, std::uint64_t seed) {
    TestImage img = solid(w, h, {0, 0, 0, 0});
    mesk::rng::Rng r(seed);
    for (auto& b : img.pixels) b = static_cast<std::uint8_t>(r.next_u32() >> 24);
    return img;
}

inline std::expected<bool, std::string> run(TestImage& img, std::string_view id, const Json& params = Json::object(),
                                            Mask mask = std::nullopt) {
    return apply_filter(img.view(), img.dirty, id, params, mask);
}

// A pixel from before and the filter's result mixed by a selection strength
// m: alpha by m, the colours by m and their alpha.
inline std::array<double, 4> selection_mix(const std::uint8_t* old, const std::uint8_t* filtered, unsigned m) {
    const double wb = old[3] * (255.0 - m), wp = filtered[3] * double(m);
    std::array<double, 4> out{};
    out[3] = (old[3] * (255.0 - m) + filtered[3] * double(m)) / 255.0;
    // Where the mix comes out fully transparent its colour is nobody's: mixed plainly.
    const bool plain = old[3] == filtered[3] || (old[3] * (255 - m) + filtered[3] * m + 127) / 255 == 0;
    for (int k = 0; k < 3; ++k)
        out[k] = plain ? (old[k] * (255.0 - m) + filtered[k] * double(m)) / 255.0
                       : (old[k] * wb + filtered[k] * wp) / (wb + wp);
    return out;
}

// The pixel a filter makes of one opaque colour.
inline Rgba one(std::string_view id, const Json& params, Rgba c) {
    TestImage img = row({c});
    auto r = run(img, id, params);
    return img.at(0, 0);
}

}  // namespace mesk::filter::testing
