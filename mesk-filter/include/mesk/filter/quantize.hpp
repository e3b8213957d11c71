#pragma once
// Colour reduction: the colour histogram, the palette builders (web, gray,
// median cut, count-weighted k-means), nearest-colour mapping and
// Floyd-Steinberg dithering. A pixel takes part when its alpha is not 0 and,
// with a mask, its mask byte is not 0. Alpha is never written.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::filter {

using Rgb = std::array<std::uint8_t, 3>;
using Palette = std::vector<Rgb>;

struct HistogramEntry {
    Rgb color{};
    std::uint64_t count = 0;
};

// One entry per distinct colour of the eligible pixels, ascending by R, G, B.
std::vector<HistogramEntry> color_histogram(std::span<const std::uint8_t> pixels, Mask mask);

Palette web_palette(std::uint32_t wanted);
Palette gray_palette(std::uint32_t wanted);
Palette adaptive_palette(std::span<const HistogramEntry> histogram, std::uint32_t wanted);
Palette perceptual_palette(std::span<const HistogramEntry> histogram, std::uint32_t wanted);

// The palette for a lower-case name ("adaptive", "perceptual", "web",
// "web_safe", "web-safe", "gray", "grey", "grayscale"); nothing for any other.
std::optional<Palette> build_palette(std::string_view name, std::span<const HistogramEntry> histogram,
                                     std::uint32_t wanted);

std::uint64_t color_distance(Rgb a, Rgb b, bool perceptual);

// Both need a non-empty palette; they return whether an R, G or B byte changed.
bool map_to_palette(PixelBytes& pixels, Mask mask, const Palette& palette);
bool dither_to_palette(Image image, Mask mask, const Palette& palette);

// The options shared by reduce_colors and indexed: "colors" (2..256),
// the palette name ("palette", else "method", lower-cased) and "dither".
struct ReduceOptions {
    std::uint32_t colors = 256;
    std::string palette = "adaptive";
    bool dither = false;
};
ReduceOptions read_reduce_options(const nlohmann::json& params);

// {"colors", "palette", "method", "dither"}.
std::expected<bool, std::string> reduce_colors(Image image, const nlohmann::json& params, Mask mask);

}  // namespace mesk::filter
