/*
 * Fills an image with noise or adds noise to it. noise_pattern writes grey from a configurable
 * coherent generator, clouds sums octaves of a hashed lattice, and add_noise shifts each colour
 * byte by a random amount. Where randomness comes from the calling thread's generator, clouds and
 * add_noise draw a seed before the rows go to the pool, so workers share nothing that changes.
 * Those two also leave a buffer alone when it is too small for the stated width and height.
 */
#include "mesk/filter/noise.hpp"

#include "coherent_noise.hpp"
#include "params.hpp"
#include "pixel.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/rng.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace mesk::filter {

namespace {

using detail::CellularDistance;
using detail::CellularReturn;
using detail::FractalType;
using detail::NoiseType;
using detail::WarpType;

// A uniform float in [0, 1) from one 32-bit draw.
float unit_from(std::uint32_t w) { return static_cast<float>(w >> 8) * (1.0f / 16777216.0f); }

// Returns a copy, so the caller can hold either the JSON text or the default in the same way.
std::string text_or(const nlohmann::json& p, std::string_view key, std::string_view def) {
    const std::string* t = params::get_text(p, key);
    return t ? *t : std::string(def);
}

// Converting a float outside the integer's range is undefined in C++, so NaN and both ends are
// settled before the cast. The literal 2147483647.0f rounds to 2147483648, the first value that no
// longer fits.
std::int32_t to_i32_saturating(float f) {
    if (!(f == f)) return 0;
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    if (f >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

// Octave counts above this change no byte of the result.
constexpr std::uint32_t kMaxCloudOctaves = 32;

}  // namespace

// Only the three colour bytes are written; alpha keeps its value. An unknown fractal, distance or
// return name falls to the last choice of its chain, while an unknown noise_type selects plain
// random grey.
void noise_pattern(Image image, const nlohmann::json& p) {
    PixelBytes& px = image.pixels;
    const std::size_t count = px.size() / 4;
    const std::string type = text_or(p, "noise_type", "perlin");
    NoiseType nt;
    // The Filters panel offers the short names "simplex", "domain_warp",
    // "basic", "general", "chebyshev", "second", "distance" and "sum"; each
    // reads as the setting it names.
    if (type == "open_simplex2" || type == "simplex") nt = NoiseType::OpenSimplex2;
    else if (type == "open_simplex2s") nt = NoiseType::OpenSimplex2S;
    else if (type == "cellular") nt = NoiseType::Cellular;
    else if (type == "perlin") nt = NoiseType::Perlin;
    else if (type == "value_cubic") nt = NoiseType::ValueCubic;
    else if (type == "value") nt = NoiseType::Value;
    else {
        // Each pixel gets an independent grey here, and "seed" is not consulted, so repeated calls
        // differ. The loop is sequential because every draw advances the one generator.
        mesk::rng::Rng& rng = mesk::rng::thread_rng();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t g = detail::unit_to_byte(unit_from(rng.next_u32()));
            px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = g;
        }
        return;
    }

    detail::NoiseSettings s;
    s.type = nt;
    // Keeps the low 32 bits of the number: 4294967295 and -1 both become seed -1.
    s.seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(params::get_signed(p, "seed", 0)));
    const float scale = params::get_f32(p, "scale", 10.0f);
    // A larger scale lowers the frequency: 10 gives 0.1. The floor keeps a zero or negative scale
    // from dividing by zero or turning the sign; such scales end at a frequency of about 8.4
    // million.
    s.frequency = 1.0f / std::max(scale, 1.1920929e-7f);
    const std::string fractal = text_or(p, "fractal_type", "none");
    s.fractal = fractal == "fbm"                       ? FractalType::FBm
                : fractal == "ridged"                  ? FractalType::Ridged
                : fractal == "ping_pong"               ? FractalType::PingPong
                : fractal == "domain_warp_progressive" || fractal == "domain_warp" ? FractalType::DomainWarpProgressive
                : fractal == "domain_warp_independent" ? FractalType::DomainWarpIndependent
                                                       : FractalType::None;
    s.octaves = static_cast<std::int32_t>(static_cast<std::uint32_t>(params::get_unsigned(p, "fractal_octaves", 3)));
    s.lacunarity = params::get_f32(p, "fractal_lacunarity", 2.0f);
    s.gain = params::get_f32(p, "fractal_gain", 0.5f);
    s.weighted_strength = params::get_f32(p, "fractal_weighted_strength", 0.0f);
    s.ping_pong_strength = params::get_f32(p, "fractal_ping_pong_strength", 2.0f);
    const std::string warp = text_or(p, "domain_warp_type", "none");
    bool warping = true;
    if (warp == "open_simplex2" || warp == "general") s.warp = WarpType::OpenSimplex2;
    else if (warp == "open_simplex2_reduced") s.warp = WarpType::OpenSimplex2Reduced;
    else if (warp == "basic_grid" || warp == "basic") s.warp = WarpType::BasicGrid;
    else warping = false;
    s.warp_amplitude = params::get_f32(p, "domain_warp_amplitude", 100.0f);
    const std::string dist = text_or(p, "cellular_distance_function", "euclidean");
    s.cellular_distance = dist == "euclidean_sq" ? CellularDistance::EuclideanSq
                          : dist == "manhattan"  ? CellularDistance::Manhattan
                          : dist == "hybrid"     ? CellularDistance::Hybrid
                          : dist == "chebyshev"  ? CellularDistance::Chebyshev
                                                 : CellularDistance::Euclidean;
    const std::string ret = text_or(p, "cellular_return_type", "nearest");
    s.cellular_return = ret == "cell_value"     ? CellularReturn::CellValue
                        : ret == "next_nearest" || ret == "second" ? CellularReturn::Distance2
                        : ret == "average" || ret == "sum" ? CellularReturn::Distance2Add
                        : ret == "difference"   ? CellularReturn::Distance2Sub
                        : ret == "product"      ? CellularReturn::Distance2Mul
                        : ret == "division"     ? CellularReturn::Distance2Div
                                                : CellularReturn::Distance;
    s.cellular_jitter = params::get_f32(p, "cellular_jitter", 1.0f);
    const bool reverse = params::get_bool(p, "reverse", false);
    // Without a known warp type or a positive amplitude the coordinates go to the noise unmoved.
    const bool do_warp = warping && s.warp_amplitude > 0.0f;

    const detail::CoherentNoise gen(s);
    const std::uint32_t w = image.width;
    // The width divides the pixel index in the loop below, so zero must leave first.
    if (w == 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        // Index 250 in an image 100 wide becomes x = 50, y = 2.
        float x = static_cast<float>(i % w), y = static_cast<float>(i / w);
        // Moves x and y in place, so it has to come before the noise is sampled.
        if (do_warp) gen.warp(x, y);
        // Brings noise centred on 0 to the 0..1 scale: 0 becomes 0.5 and is written as 128. What
        // overshoots the range is clamped below, after the optional reversal.
        float v = (gen.noise(x, y) + 1.0f) * 0.5f;
        if (reverse) v = 1.0f - v;
        const std::uint8_t g = detail::unit_to_byte(detail::clamp01(v));
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = g;
    }
}

void clouds(Image image, const nlohmann::json& p) {
    const float scale = params::get_f32(p, "scale", 1.0f);
    const float roughness = params::get_f32(p, "roughness", 0.5f);
    // Roughness 0 gives 8 octaves, 0.5 gives 4, and 1 gives 0, which the next step raises to 1.
    const float oct = std::round((1.0f - roughness) * 8.0f);
    // Compared as floats before the cast, so a huge value stops at the cap and NaN, failing both
    // tests, gives 1.
    const std::uint32_t octaves =
        oct >= static_cast<float>(kMaxCloudOctaves) ? kMaxCloudOctaves : (oct >= 1.0f ? static_cast<std::uint32_t>(oct) : 1u);
    const std::int32_t seed = static_cast<std::int32_t>(mesk::rng::thread_rng().next_u32());
    const std::uint32_t w = image.width, h = image.height;
    if (!detail::has_pixels(image.pixels.size(), w, h)) return;

    // Hashes a lattice point to a value from 0 to 1 without any stored table, so rows computed on
    // different threads agree on the points they share. Sums and products run in unsigned
    // arithmetic, where overflow wraps instead of being undefined.
    auto lattice = [seed](std::int32_t i, std::int32_t j) {
        std::int32_t hh = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) +
                                                    static_cast<std::uint32_t>(i) * 374761393u +
                                                    static_cast<std::uint32_t>(j) * 668265263u);
        hh = hh ^ (hh >> 13);
        hh = static_cast<std::int32_t>(static_cast<std::uint32_t>(hh) * 1274126177u);
        hh = hh ^ (hh >> 16);
        return static_cast<float>(static_cast<std::uint32_t>(hh)) * 2.3283064e-10f;
    };
    // Blends the four surrounding lattice values. The weight t * t * (3 - 2t) is flat at both
    // ends, so neighbouring cells join without a crease; t = 0.25 gives 0.15625.
    auto vnoise = [&](float px, float py) {
        const float fx = std::floor(px), fy = std::floor(py);
        const std::int32_t ix = to_i32_saturating(fx), iy = to_i32_saturating(fy);
        const float tx = px - fx, ty = py - fy;
        const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
        const float l00 = lattice(ix, iy), l10 = lattice(ix + 1, iy);
        const float l01 = lattice(ix, iy + 1), l11 = lattice(ix + 1, iy + 1);
        const float bottom = l00 + sx * (l10 - l00);
        const float top = l01 + sx * (l11 - l01);
        return bottom + sy * (top - bottom);
    };
    std::uint8_t* base = image.pixels.data();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    detail::for_each_row(h, [&](std::uint32_t y) {
        std::uint8_t* row = base + static_cast<std::size_t>(y) * w * 4;
        // Measured as a fraction of the height, so scale counts lattice cells across the image
        // whatever its size: at scale 4 the first octave spans four cells.
        const float ny = (static_cast<float>(y) / fh) * scale;
        for (std::uint32_t x = 0; x < w; ++x) {
            const float nx = (static_cast<float>(x) / fw) * scale;
            float sum = 0, total = 0, a = 1, f = 1;
            for (std::uint32_t o = 0; o < octaves; ++o) {
                sum += vnoise(nx * f, ny * f) * a;
                total += a;
                a *= 0.5f;
                f *= 2.0f;
            }
            // Dividing by the summed weights keeps the result on the 0..1 scale for any octave
            // count; four octaves add up to 1.875.
            const std::uint8_t g = detail::to_byte(sum / total * 255.0f);
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = g;
            row[x * 4 + 3] = 255;
        }
    });
}

// Each colour channel gets its own draw, so the grain is coloured, and alpha is left as it was.
void add_noise(Image image, const nlohmann::json& p) {
    float a = params::get_f32(p, "amount", 0.1f) * 255.0f;
    // Ordered so that NaN fails the first test and gives 0. An amount of 0.1 becomes 25.5, which
    // moves a byte by at most 12.75 either way.
    a = a > 0.0f ? (a < 255.0f ? a : 255.0f) : 0.0f;
    const std::uint32_t w = image.width, h = image.height;
    if (!detail::has_pixels(image.pixels.size(), w, h)) return;
    // One generator per row, seeded from the calling thread's generator, so
    // no generator is shared between workers and the rows stay independent.
    const std::uint64_t base_seed = mesk::rng::thread_rng().next_u64();
    std::uint8_t* base = image.pixels.data();
    detail::for_each_row(h, [&](std::uint32_t y) {
        // The seed depends on the base seed and the row number alone, so the result does not
        // change with which worker takes the row. SplitMix64 scrambles it, so neighbouring rows do
        // not start from similar states.
        mesk::rng::Rng rng(mesk::rng::SplitMix64(base_seed ^ (static_cast<std::uint64_t>(y) * 0x9E3779B97F4A7C15ULL)).next());
        std::uint8_t* row = base + static_cast<std::size_t>(y) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const float u = unit_from(rng.next_u32());
                row[x * 4 + c] = detail::to_byte(static_cast<float>(row[x * 4 + c]) + (u - 0.5f) * a);
            }
        }
    });
}

}  // namespace mesk::filter
