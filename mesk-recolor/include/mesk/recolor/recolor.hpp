#pragma once
// Recolouring one colour of a layer into another while keeping its shading:
// brush sessions over a layer's pixels and the one-click flood.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "mesk/recolor/oklab.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::recolor {

// Pixel buffers, stored as a layer's are; selections stay plain byte vectors.
using Bytes = PixelBytes;
using Mask = std::vector<std::uint8_t>;

struct SampledColor {
    std::array<std::uint8_t, 4> rgba{};
    Lab lab{};
};

struct RecolorParams {
    float hardness = 0.45f;
    float tolerance = 0.595f;
    float opacity = 1.0f;
    bool preserve_alpha = true;
    bool complete_partial = true;
};

// The colour a pixel takes when fully recoloured from source to target.
Lab recolor_target(const Lab& pixel, const Lab& source, const Lab& target);
// Distance of a pixel colour from the source: hue counts most, lightness least.
float recolor_distance(const Lab& pixel, const Lab& source);
// 1 near the source, fading to 0 at the tolerance.
float recolor_color_weight(float distance, float tolerance, float hardness);

std::optional<SampledColor> sample_source_color(const Bytes& pixels, std::uint32_t width, std::uint32_t height,
                                                std::uint32_t x, std::uint32_t y, std::uint32_t sample_size);

struct RecolorSession {
    Bytes initial;
    Bytes output;
    Bytes coverage;
    std::optional<Mask> mask;
    std::optional<RecolorParams> params;
    std::array<float, 2> last_point{};
    Lab source{};
    std::uint32_t target_color = 0;
    Lab target_lab{};
    std::uint32_t width = 0, height = 0;
    bool changed = false;

    static std::optional<RecolorSession> create(Bytes pixels, std::optional<Mask> mask, std::uint32_t width,
                                                std::uint32_t height, float start_x, float start_y,
                                                std::uint32_t sample_size, std::uint32_t target_color,
                                                std::optional<SampledColor> source);
    void stroke_to(std::uint32_t width, std::uint32_t height, float x, float y, float size, float hardness,
                   float tolerance, float opacity, bool preserve_alpha, bool complete_partial);
    void apply_dab(float x, float y, float size, float hardness, float tolerance, float opacity, bool preserve_alpha,
                   bool complete_partial);
    bool can_continue(const Bytes& pixels, const std::optional<Mask>& mask, std::uint32_t width,
                      std::uint32_t height, const SampledColor& source, std::uint32_t target_color, float hardness,
                      float tolerance, float opacity, bool preserve_alpha, bool complete_partial) const;
};

// The recoloured pixels, or nothing when no pixel changed or the input is
// unusable (seed outside, wrong buffer or mask size, no source colour).
std::optional<Bytes> flood_recolor(const Bytes& pixels, const std::optional<Mask>& mask, std::uint32_t width,
                                   std::uint32_t height, std::uint32_t seed_x, std::uint32_t seed_y,
                                   std::uint32_t sample_size, std::optional<SampledColor> source,
                                   std::uint32_t target_color, float hardness, float tolerance, float opacity,
                                   bool preserve_alpha, bool contiguous);

}  // namespace mesk::recolor
