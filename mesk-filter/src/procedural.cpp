/*
 * Paints procedural textures chosen by id and replaces the sky in a picture. procedural_texture
 * draws one seed and fill_texture picks the painter, which builds a noise table or a grid of
 * feature points from that seed and lets the pool workers read it while they compute each pixel.
 * Colours are floats on the 0..255 scale until write_texels cuts them to bytes. sky_replacement
 * works in stages instead: load, classify, flood from the top edge, feather, resample, match the
 * light and blend.
 */
#include "mesk/filter/procedural.hpp"

#include "params.hpp"
#include "watched_for.hpp"
#include "mesk/io/layer_io.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/rng.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <system_error>

namespace mesk::filter {

namespace {

constexpr float kDeg = 0.017453292f;
constexpr const char* kLogTarget = "mesk_filter::procedural";

// Smallest feature cell of "texture_stone" (scale 80): below one pixel the
// grid would only grow, never show more detail.
constexpr float kMinStoneCell = 1.0f;

// Uses the top 24 bits of the draw, which a float holds exactly, so the result cannot round up to
// 1.
float unit(mesk::rng::Rng& rng) { return static_cast<float>(rng.next_u32() >> 8) * (1.0f / 16777216.0f); }

// NaN gives 0 and values beyond either end stick to it, because the plain cast would be undefined
// there. Noise and grid lookups pass coordinates of any size through here.
std::int32_t i32_sat(float f) {
    if (!(f == f)) return 0;
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    if (f >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Drops the fraction where detail::to_byte rounds: 127.9 gives 127. Swapping one for the other
// would shift texture bytes by one.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(clampf(v, 0.0f, 255.0f)); }

float real(const nlohmann::json& p, std::string_view key, float def) { return params::get_f32(p, key, def); }

// Octave counts of the form c + trunc(k x roughness); negative or NaN products give c.
std::uint32_t octaves(std::uint32_t base, float product) {
    // Written as a negation so that NaN also returns the base count.
    if (!(product > 0.0f)) return base;
    // Tested before the cast, since a huge product would not fit the integer. With base 4, a
    // product of 2.0 gives 6 octaves, and the sum is capped once more below.
    if (product >= static_cast<float>(kMaxTextureOctaves)) return kMaxTextureOctaves;
    return std::min(base + static_cast<std::uint32_t>(product), kMaxTextureOctaves);
}

// Channels on the 0..255 scale, not 0..1.
struct Rgba {
    float r, g, b, a;
};

// Writes body(x, y) into every whole pixel, on the pool.
template <typename Body>
void write_texels(Image image, const Body& body) {
    // body is called from several pool threads at once, so whatever it captures must only be read.
    const std::uint32_t w = image.width;
    if (w == 0) return;
    std::uint8_t* base = image.pixels.data();
    detail::watched_for(
        0, image.pixels.size() / 4,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                // x and y reach the body as whole, non-negative numbers; linen_texture depends on
                // that for its parity test.
                const Rgba c = body(static_cast<float>(static_cast<std::uint32_t>(i % w)),
                                    static_cast<float>(static_cast<std::uint32_t>(i / w)));
                std::uint8_t* p = base + i * 4;
                p[0] = byte(c.r);
                p[1] = byte(c.g);
                p[2] = byte(c.b);
                p[3] = byte(c.a);
            }
        },
        4096);
}

// A colour ramp with a base and a span per channel: red with base 180 and span 55 runs from 180 at
// t = 0 to 235 at t = 1. Alpha is fixed at opaque.
struct TexturePalette {
    float rb, rs, gb, gs, bb, bs;
    Rgba at(float t) const { return {rb + rs * t, gb + gs * t, bb + bs * t, 255.0f}; }
};

// Draws rings as a sine of the distance from the image centre. The noise is added to the
// horizontal distance only, which bends the circles into grain.
void wood_texture(Image image, float scale, float rough, float ring_density, std::uint32_t seed,
                  const TexturePalette& pal) {
    const ValueNoiseTable t = value_noise_table(seed);
    const float cx = 0.5f * static_cast<float>(image.width), cy = 0.5f * static_cast<float>(image.height);
    const float k = ring_density * scale;
    write_texels(image, [&](float x, float y) {
        const float f = fractal_value_noise(t, 0.003f * x * scale, 0.003f * y * scale, 4);
        const float ey = (y - cy) * 0.015f * k;
        const float ex = (x - cx) * 0.015f * k + f * rough * 2.5f;
        // One ring per unit of distance: with scale and ring density at 1 that is 1 / 0.015, about
        // 67 pixels. The sine is then moved from -1..1 to 0..1 for the palette.
        return pal.at(0.5f * std::sin(std::sqrt(ex * ex + ey * ey) * 6.2831855f) + 0.5f);
    });
}

// Rotates the pixel position into an axis along the brushing and one across it, then samples noise
// far more slowly along than across. At scale 1 the steps are 0.001 and 0.3 per pixel, so streaks
// are about 300 times as long as they are wide.
void metal_texture(Image image, float scale, float rough, float angle_deg, std::uint32_t seed,
                   const TexturePalette& pal) {
    const ValueNoiseTable t = value_noise_table(seed);
    const float theta = angle_deg * kDeg;
    const float c = std::cos(theta), s = std::sin(theta);
    write_texels(image, [&](float x, float y) {
        const float along = s * y + c * x;
        const float across = (c * y - s * x) * scale;
        const float b = value_noise(t, along * 0.001f * scale, across * 0.3f);
        const float f = fractal_value_noise(t, along * 0.002f * scale, across * 0.5f, 3);
        // The fine octaves come on top of b, which can already be close to 1, so the sum is
        // clamped before it picks a colour.
        return pal.at(clampf(f * rough * 0.4f + b, 0.0f, 1.0f));
    });
}

// Multiplies two stretched noise fields and keeps only the peaks, which appear as separate streaks
// along the given angle.
void rain_texture(Image image, const nlohmann::json& p, std::uint32_t seed) {
    const float s = 0.04f * real(p, "scale", 1.0f);
    const float density = clampf(real(p, "density", 0.5f), 0.1f, 1.0f);
    const float theta = real(p, "angle_deg", 45.0f) * kDeg;
    // The length divides the coordinate along the streak, so it is kept above zero. Longer drops
    // slow the noise in that direction and stretch the streaks.
    const float len = std::max(real(p, "drop_len", 10.0f), 0.05f);
    // The second table uses another seed, so the two fields do not peak at the same places. The
    // addition is unsigned and wraps for seeds near the top of the range.
    const ValueNoiseTable t1 = value_noise_table(seed), t2 = value_noise_table(seed + 1337u);
    const float st = std::sin(theta), ct = std::cos(theta);
    write_texels(image, [&](float x, float y) {
        const float along = st * y + ct * x;
        const float across = ct * y - st * x;
        const float q = s / len * along;
        const float m1 = value_noise(t1, 0.15f * q, s * across);
        const float m2 = value_noise(t2, 0.2f * q, 1.1f * s * across);
        // Density sets the threshold: 1 subtracts nothing, while 0.5 subtracts 0.25, so only
        // products above 0.25 leave a drop. The next step reaches full strength when k is 0.125.
        const float k = m1 * m2 - 0.5f * (1.0f - density);
        const float i = clampf(8.0f * std::max(k, 0.0f), 0.0f, 1.0f);
        // Alpha follows the same strength as the colour, so pixels between the drops become fully
        // transparent.
        return Rgba{190.0f * i, 210.0f * i, 230.0f * i, 200.0f * i};
    });
}

// Two cells more than cover the image, because cellular_distances also looks one cell beyond each
// edge. An image 100 wide with cells of 30 gets ceil(3.33) + 2 = 6 columns, for indices -1 to 4.
// The cap leaves room for the + 2 without overflow.
FeaturePointGrid grid_for(Image image, float cell, std::uint32_t seed) {
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max() - 2;
    const std::int32_t cols = std::min(i32_sat(std::ceil(static_cast<float>(image.width) / cell)), kMost) + 2;
    const std::int32_t rows = std::min(i32_sat(std::ceil(static_cast<float>(image.height) / cell)), kMost) + 2;
    return feature_point_grid(cell, cols, rows, seed);
}

void stone_texture(Image image, const nlohmann::json& p, std::uint32_t seed) {
    const float scale = real(p, "scale", 1.0f);
    const float rough = real(p, "roughness", 0.5f);
    // Scale 1 gives cells of 80 pixels. The floor on scale limits them to 800 and avoids a
    // division by zero.
    const float cell = std::max(80.0f / std::max(scale, 0.1f), kMinStoneCell);
    const FeaturePointGrid grid = grid_for(image, cell, seed);
    write_texels(image, [&](float x, float y) {
        const auto [f1, f2] = cellular_distances(x, y, cell, grid);
        const float w = std::sin(f1 / cell * 3.1415927f);
        // f2 - f1 falls to zero where two cells meet, so e darkens the seams. Roughness steepens
        // the rise and makes the seams narrower; at 0.5 the gain is 2.5.
        const float e = clampf((3.0f * rough + 1.0f) * ((f2 - f1) / cell), 0.0f, 1.0f);
        const float t = clampf((0.5f * w * w + 0.3f) * e, 0.0f, 1.0f);
        return Rgba{180.0f * t + 40.0f, 175.0f * t + 40.0f, 185.0f * t + 45.0f, 255.0f};
    });
}

// Crosses two sets of sine threads, one along each axis, and lets the same slow noise push both so
// that the weave wavers.
void linen_texture(Image image, const nlohmann::json& p, std::uint32_t seed) {
    const float scale = real(p, "scale", 1.0f);
    const float rough = real(p, "roughness", 0.5f);
    const float td = scale * real(p, "thread_density", 5.0f);
    const ValueNoiseTable t = value_noise_table(seed);
    write_texels(image, [&](float x, float y) {
        const float f = fractal_value_noise(t, x * 0.005f * scale, y * 0.005f * scale, 3);
        const float j = f * rough * 6.0f;
        const float warp = std::fabs(std::sin(y * td * 0.5f + j));
        const float weft = std::fabs(std::sin(td * x * 0.5f - 0.7f * j));
        // A checkerboard of pixels decides which thread lies on top; the one beneath counts at
        // half strength.
        const bool odd = ((static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y)) & 1u) != 0;
        const float over = odd ? weft : warp;
        const float under = odd ? 0.5f * warp : 0.5f * weft;
        // Holds the brightness between 0.7 and 1, so gaps between threads stay light.
        const float v = std::max(over, under) * 0.3f + 0.7f;
        return Rgba{232.0f * v, 218.0f * v, 192.0f * v, 255.0f};
    });
}

void glass_texture(Image image, const nlohmann::json& p, std::uint32_t seed) {
    const float rough = real(p, "roughness", 0.5f);
    const float cell = std::max(real(p, "cell_size", 30.0f), 10.0f);
    const float tau = clampf(real(p, "tint_blue", 0.5f), 0.0f, 1.0f);
    const FeaturePointGrid grid = grid_for(image, cell, seed);
    write_texels(image, [&](float x, float y) {
        const auto [f1, f2] = cellular_distances(x, y, cell, grid);
        // The factor 8 confines the dark lines to a thin strip along the cell borders. At
        // roughness 0.5 and a cell of 30, e is already 1 where f2 - f1 reaches 30 / 16, about 1.9
        // pixels.
        const float e = clampf((2.0f * rough + 1.0f) * ((f2 - f1) / cell * 8.0f), 0.0f, 1.0f);
        // The borders end at 8, 8, 8 with alpha 18. At full tint the blue sum reaches 263, which
        // byte then clamps to 255.
        return Rgba{(215.0f - 35.0f * tau) * e + 8.0f, (228.0f - 15.0f * tau) * e + 8.0f,
                    (238.0f + 17.0f * tau) * e + 8.0f, 195.0f * e + 18.0f};
    });
}

// Finds the brick a pixel falls in, paints the margin as mortar and gives the inside a tone per
// brick plus noise.
void bricks_texture(Image image, const nlohmann::json& p, std::uint32_t seed) {
    const float m = clampf(real(p, "mortar_thick", 1.0f), 0.5f, 10.0f);
    const float bw = std::max(real(p, "brick_w", 40.0f), 10.0f);
    const float bh = std::max(real(p, "brick_h", 20.0f), 5.0f);
    const ValueNoiseTable t = value_noise_table(seed);
    write_texels(image, [&](float x, float y) {
        const std::int32_t row = i32_sat(std::floor(y / bh));
        // Shifts odd rows by half a brick, which staggers the vertical joints.
        const float xs = (row & 1) != 0 ? x + 0.5f * bw : x;
        const std::int32_t col = i32_sat(std::floor(xs / bw));
        float cx = std::fmod(xs, bw);
        if (cx < 0) cx += std::fabs(bw);
        const float fy = std::fmod(y, bh);
        // The margin is taken from all four sides of each brick. With a width of 40 and a
        // thickness of 2, the whole positions 0, 1 and 39 across the brick are mortar.
        if (m > cx || fy > bh - m || m > fy || cx > bw - m) {
            const float n = (0.5f * value_noise(t, 0.02f * x, 0.02f * y) +
                             0.25f * value_noise(t, 2.0f * 0.02f * x, 2.0f * 0.02f * y)) *
                                0.08f +
                            0.72f;
            return Rgba{185.0f * n, 178.0f * n, 165.0f * n, 255.0f};
        }
        // Depends only on row and column, so a brick has one tone over its whole face. Row 1,
        // column 2 gives (7 + 26) & 31 = 1. Unsigned products wrap where large indices would
        // overflow.
        const std::uint32_t shade =
            (static_cast<std::uint32_t>(row) * 7u + static_cast<std::uint32_t>(col) * 13u) & 31u;
        const float v = static_cast<float>(shade) / 31.0f;
        const float tt = fractal_value_noise(t, 0.015f * x, 0.015f * y, 3) * 0.35f + 0.55f + 0.12f * v;
        return Rgba{160.0f * tt + 45.0f, 70.0f * tt + 18.0f, 48.0f * tt + 12.0f, 255.0f};
    });
}

// An id that matches none of the names leaves the image as it was.
void fill_texture(Image image, std::string_view id, const nlohmann::json& p, std::uint32_t seed) {
    if (id == "texture_rain") return rain_texture(image, p, seed);
    if (id == "texture_stone") return stone_texture(image, p, seed);
    if (id == "texture_linen") return linen_texture(image, p, seed);
    if (id == "texture_glass") return glass_texture(image, p, seed);
    if (id == "texture_bricks") return bricks_texture(image, p, seed);

    // Woods and metals share one painter each and differ only in the palette, whose numbers are
    // base and span for red, green and blue in turn.
    static constexpr std::pair<std::string_view, TexturePalette> kWoods[] = {
        {"texture_wood_oak", {80, 120, 40, 80, 15, 30}},
        {"texture_wood_pine", {185, 55, 130, 60, 55, 40}},
        {"texture_wood_dark", {38, 80, 18, 50, 8, 22}},
    };
    static constexpr std::pair<std::string_view, TexturePalette> kMetals[] = {
        {"texture_metal_gold", {180, 55, 140, 50, 28, 22}},
        {"texture_metal_steel", {140, 80, 145, 80, 155, 80}},
        {"texture_metal_copper", {160, 55, 78, 30, 48, 22}},
    };
    for (const auto& [name, pal] : kWoods)
        if (id == name)
            return wood_texture(image, real(p, "scale", 1.0f), real(p, "roughness", 0.5f),
                                std::max(real(p, "ring_density", 1.0f), 0.5f), seed, pal);
    for (const auto& [name, pal] : kMetals)
        if (id == name)
            return metal_texture(image, real(p, "scale", 1.0f), real(p, "roughness", 0.5f),
                                 real(p, "angle_deg", 0.0f), seed, pal);

    const float scale = real(p, "scale", 1.0f);
    const float rough = real(p, "roughness", 0.5f);
    if (id == "texture_clouds") {
        const float s = 0.003f * scale;
        // Roughness adds detail by adding octaves: 0.5 gives 4 + 2 = 6.
        const std::uint32_t n = octaves(4, 4.0f * rough);
        const ValueNoiseTable t = value_noise_table(seed);
        write_texels(image, [&](float x, float y) {
            const float g = 255.0f * clampf(fractal_value_noise(t, x * s, y * s, n), 0.0f, 1.0f);
            return Rgba{g, g, g, 255.0f};
        });
    } else if (id == "texture_grass") {
        const float s = 0.004f * scale;
        const std::uint32_t n = octaves(3, 3.0f * rough);
        const ValueNoiseTable t = value_noise_table(seed);
        write_texels(image, [&](float x, float y) {
            const float v = fractal_value_noise(t, x * s, y * s, n);
            return Rgba{60.0f * v + 20.0f, 100.0f * v + 80.0f, 20.0f * v + 10.0f, 255.0f};
        });
    } else if (id == "texture_sand") {
        const float s = 0.004f * scale;
        const float theta = real(p, "angle_deg", 0.0f) * kDeg;
        const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
        const float ct = std::cos(theta), st = std::sin(theta);
        const ValueNoiseTable t = value_noise_table(seed);
        write_texels(image, [&](float x, float y) {
            const float nx = x / w, ny = y / h;
            const float f = fractal_value_noise(t, nx * s * w, ny * s * h, 5);
            // The ripple uses positions as fractions of the image, so its band count does not
            // depend on the pixel size. The noise above it multiplies the size back in and
            // therefore does.
            const float ripple = std::sin(2.0f * f + (nx * ct + ny * st) * scale * 12.0f);
            // Roughness weighs ripple against noise: 0.5 gives 0.25 to the ripple and 0.75 to the
            // noise, and 0 leaves noise alone.
            const float v = clampf((0.5f * ripple + 0.5f) * rough * 0.5f + (1.0f - 0.5f * rough) * f, 0.0f, 1.0f);
            return Rgba{55.0f * v + 175.0f, 45.0f * v + 145.0f, 25.0f * v + 85.0f, 255.0f};
        });
    } else if (id == "texture_dirt") {
        const float s = 0.004f * scale;
        const float dark = clampf(real(p, "darkness", 0.0f), 0.0f, 1.0f);
        const ValueNoiseTable t = value_noise_table(seed);
        write_texels(image, [&](float x, float y) {
            const float f = fractal_value_noise(t, x * s, y * s, 6);
            // An exponent above 1 pushes the middle tones down and leaves the brightest in place:
            // at roughness 0.5 a value of 0.5 becomes about 0.3.
            const float e = std::pow(f, 1.5f * rough + 1.0f);
            const float v = (1.0f - 0.6f * dark) * e;
            return Rgba{90.0f * v + 10.0f, 55.0f * v + 5.0f, 30.0f * v + 5.0f, 255.0f};
        });
    } else if (id == "texture_water") {
        const float s = 0.003f * scale;
        const float dd = clampf(real(p, "depth", 0.0f), 0.0f, 1.0f);
        const ValueNoiseTable t = value_noise_table(seed);
        write_texels(image, [&](float x, float y) {
            const float bx = x * s, by = y * s;
            // This slow swell is added to the phase of both sines below, so the two wave trains
            // bend instead of forming a regular grid.
            const float w = fractal_value_noise(t, 0.4f * bx, 0.4f * by, 3) * rough * 0.4f;
            const float s1 = std::sin(1.3f * by + 2.7f * bx + w);
            const float s2 = std::sin(1.3f * w + (2.1f * bx - 2.7f * by));
            // The sum of two sines lies between -2 and 2, which this maps to 0..1.
            const float wave = clampf((s1 + s2) * 0.25f + 0.5f, 0.0f, 1.0f);
            // Depth takes blue away and adds a little red: in a trough at full depth the colour is
            // 25, 55, 80.
            return Rgba{35.0f * wave + 15.0f + 10.0f * dd, 65.0f * wave + 55.0f, 85.0f * wave + 110.0f - 30.0f * dd,
                        255.0f};
        });
    }
}

// The sky picture as 8-bit RGBA. Only a regular file is opened; the decoders
// bound the sizes they accept.
std::expected<protocol::Layer, std::string> load_sky_image(const std::string& path) {
    std::error_code ec;
    // The error_code form reports a missing or unreadable path without throwing. The type is
    // checked before opening, so a directory or a pipe is turned down here.
    const auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(st)) return std::unexpected(std::string("not a regular file"));
    // Only a failed allocation becomes an error value here; other exceptions pass on to the
    // caller.
    try {
        return mesk::io::load_image(path);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("out of memory"));
    }
}

// Averages each row, then each column of that result, over up to 2f + 1 values. Each value enters
// and leaves the running sum once per line, so the cost does not grow with f. The mask must hold
// at least w * h bytes.
std::vector<std::uint8_t> box_blur_mask(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h,
                                        std::uint32_t f) {
    std::vector<std::uint8_t> horiz(mask.size()), out(mask.size());
    // Sliding window sums give the same integer averages as summing each window.
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * w;
        std::uint64_t sum = 0;
        std::uint64_t lo = 0, hi = 0;  // window [lo, hi)
        for (std::uint32_t x = 0; x < w; ++x) {
            // The window is cut at the edges and the sum divided by its real length, so borders do
            // not fade towards 0. With w = 10 and f = 2, x = 0 averages [0, 3) and x = 5 averages
            // [3, 8). The 64-bit sum keeps a very large f from wrapping.
            const std::uint64_t nlo = x >= f ? x - f : 0, nhi = std::min<std::uint64_t>(std::uint64_t{x} + f + 1, w);
            while (hi < nhi) sum += row[hi++];
            while (lo < nlo) sum -= row[lo++];
            horiz[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(sum / (hi - lo));
        }
    }
    // Reads horiz, not mask, so the row pass has to be complete before this one starts.
    for (std::uint32_t x = 0; x < w; ++x) {
        std::uint64_t sum = 0, lo = 0, hi = 0;
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint64_t nlo = y >= f ? y - f : 0, nhi = std::min<std::uint64_t>(std::uint64_t{y} + f + 1, h);
            while (hi < nhi) sum += horiz[hi++ * w + x];
            while (lo < nlo) sum -= horiz[lo++ * w + x];
            out[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(sum / (hi - lo));
        }
    }
    return out;
}

}  // namespace

// The 65536 values form a 256 x 256 lattice that value_noise addresses as row * 256 + column. They
// are drawn in order from one generator, so equal seeds give equal tables.
ValueNoiseTable value_noise_table(std::uint32_t seed) {
    mesk::rng::Rng rng(seed);
    ValueNoiseTable t(65536);
    for (float& v : t) v = unit(rng);
    return t;
}

// Blends the four lattice values around the point with smoothed weights. Indices are masked to
// 0..255 and column 255 has column 0 as its neighbour, so the pattern repeats every 256 cells. For
// a = 2.25 it uses columns 2 and 3 with weight 0.15625.
float value_noise(const ValueNoiseTable& t, float a, float b) {
    const std::int32_t ia = i32_sat(a), ib = i32_sat(b);
    const std::uint32_t c0 = static_cast<std::uint32_t>(ia) & 255u, c1 = (c0 + 1) & 255u;
    const std::uint32_t r0 = static_cast<std::uint32_t>(ib) & 255u, r1 = (r0 + 1) & 255u;
    const float fa = a - std::trunc(a), fb = b - std::trunc(b);
    const float sa = fa * fa * (3.0f - 2.0f * fa), sb = fb * fb * (3.0f - 2.0f * fb);
    const float top = t[r0 * 256 + c0] + (t[r0 * 256 + c1] - t[r0 * 256 + c0]) * sa;
    const float bottom = t[r1 * 256 + c0] + (t[r1 * 256 + c1] - t[r1 * 256 + c0]) * sa;
    return top + (bottom - top) * sb;
}

// Weights run 1/2, 1/4, 1/8 and so on without a final division, so the top of the range depends on
// n: four octaves stay below 0.9375. Painters have their constants set for this, and normalising
// the sum would brighten them.
float fractal_value_noise(const ValueNoiseTable& t, float a, float b, std::uint32_t n) {
    n = std::min(n, kMaxTextureOctaves);
    float sum = 0.0f, weight = 0.5f, freq = 1.0f;
    for (std::uint32_t k = 0; k < n; ++k) {
        sum += weight * value_noise(t, a * freq, b * freq);
        weight *= 0.5f;
        freq *= 2.0f;
    }
    return sum;
}

// Stores one random point per cell as an offset in pixels from the cell's corner, so the same cell
// size must be given to cellular_distances. At least one row and column are kept, because that
// function takes remainders by both counts.
FeaturePointGrid feature_point_grid(float cell, std::int32_t cols, std::int32_t rows, std::uint32_t seed) {
    FeaturePointGrid g;
    g.cols = std::max(cols, 1);
    g.rows = std::max(rows, 1);
    mesk::rng::Rng rng(seed);
    g.offsets.resize(static_cast<std::size_t>(g.cols) * static_cast<std::size_t>(g.rows));
    for (auto& [ox, oy] : g.offsets) {
        ox = unit(rng) * cell;
        oy = unit(rng) * cell;
    }
    return g;
}

// Returns the distances to the nearest and second nearest feature points among the 3 x 3 cells
// around the position.
std::pair<float, float> cellular_distances(float x, float y, float cell, const FeaturePointGrid& grid) {
    const std::int32_t cx = i32_sat(std::floor(x / cell)), cy = i32_sat(std::floor(y / cell));
    float f1 = std::numeric_limits<float>::max(), f2 = f1;
    // The offsets are 64-bit, so stepping past a saturated 32-bit cell index does not overflow.
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            const std::int64_t gx = cx + dx, gy = cy + dy;
            // A remainder in C++ keeps the sign of the dividend, so the count is added and the
            // remainder taken again: with 6 rows, -1 becomes 5.
            const std::int64_t r = ((gy % grid.rows) + grid.rows) % grid.rows;
            const std::int64_t c = ((gx % grid.cols) + grid.cols) % grid.cols;
            const auto& [ox, oy] = grid.offsets[static_cast<std::size_t>(r * grid.cols + c)];
            // Only the stored offset comes from the wrapped cell. The position uses the unwrapped
            // index, so the point lies in the neighbouring cell and not at the far side of the
            // grid.
            const float px = static_cast<float>(gx) * cell + ox - x;
            const float py = static_cast<float>(gy) * cell + oy - y;
            const float d = std::sqrt(px * px + py * py);
            if (d < f1) {
                // The old nearest must move to second place before it is overwritten. A distance
                // equal to f1 falls to the other branch, which makes the difference zero.
                f2 = f1;
                f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
    }
    return {f1, f2};
}

// Swaps the sky for a picture read from "sky_path". Each failure returns before the first pixel is
// written, so an error leaves the image unchanged; alpha is never written.
std::expected<bool, std::string> sky_replacement(Image image, const nlohmann::json& p) {
    const std::string* path = params::get_text(p, "sky_path");
    if (!p.is_object() || !path || path->empty()) {
        mesk::log::warn(kLogTarget, "sky_replacement called without sky_path");
        return std::unexpected(std::string("sky_replacement called without sky_path"));
    }
    const float tol = real(p, "tolerance", 0.5f);
    const auto feather = static_cast<std::uint32_t>(params::get_unsigned(p, "feather", 0));
    const bool light_match = params::get_bool(p, "light_match", false);

    auto sky = load_sky_image(*path);
    if (!sky) {
        mesk::log::warn(kLogTarget, "load_sky_image failed for {}: {}", *path, sky.error());
        mesk::log::warn(kLogTarget, "Failed to load sky image: {}", *path);
        return std::unexpected(fmt::format("Failed to load sky image: {}: {}", *path, sky.error()));
    }
    const std::uint64_t sw = sky->width, sh = sky->height;
    if (sw == 0 || sh == 0 || sky->pixels.empty()) {
        mesk::log::warn(kLogTarget, "Failed to load sky image: {}", *path);
        return std::unexpected(fmt::format("Failed to load sky image: {}", *path));
    }

    const std::uint32_t w = image.width, h = image.height;
    // Limits the work to pixels that both the dimensions and the buffer cover, and every later
    // index is checked against n.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(w) * h, image.pixels.size() / 4);
    if (w == 0 || n == 0) return true;
    std::uint8_t* px = image.pixels.data();

    // A higher tolerance widens each of these ranges. At 0.5, hues from 135 to 285 count when
    // saturation exceeds 0.03 and value 0.175, and paler pixels below 0.305 saturation count when
    // their value exceeds 0.55.
    const float hue_lo = 165.0f - 60.0f * tol, hue_hi = 270.0f + 30.0f * tol;
    const float sat_min = 0.05f - 0.04f * tol, v_min = 0.25f - 0.15f * tol;
    const float sat_low = 0.18f + 0.25f * tol, bright_min = 0.65f - 0.2f * tol;
    std::vector<std::uint8_t> cand(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const float r = px[i * 4] / 255.0f, g = px[i * 4 + 1] / 255.0f, b = px[i * 4 + 2] / 255.0f;
        const float v = std::max({r, g, b});
        const float delta = v - std::min({r, g, b});
        // Black has no saturation, and the test avoids dividing by its zero value.
        const float s = v < 0.000001f ? 0.0f : delta / v;
        float hue = 0.0f;
        if (delta >= 0.000001f) {
            // v is a copy of one of the three channels, so comparing floats for equality is exact.
            // When red leads and blue exceeds green the result is negative, and adding 360 below
            // brings it back onto the circle.
            if (v == r) hue = 60.0f * std::fmod((g - b) / delta, 6.0f);
            else if (v == g) hue = 60.0f * ((b - r) / delta + 2.0f);
            else hue = 60.0f * ((r - g) / delta + 4.0f);
            if (hue < 0.0f) hue += 360.0f;
        }
        // A transparent pixel shows no sky, whatever colour it hides.
        if (px[i * 4 + 3] == 0) continue;
        // The first half accepts blue tones, the second accepts pale, bright pixels of any hue,
        // such as cloud and haze.
        if ((hue_lo <= hue && hue <= hue_hi && s > sat_min && v > v_min) || (s < sat_low && v > bright_min))
            cand[i] = 255;
    }

    // Sky is what is connected to the top edge through candidates.
    std::vector<std::uint8_t> mask(n, 0), visited(n, 0);
    std::deque<std::uint64_t> queue;
    // Starts from the candidates in the top row, so a blue object enclosed by other colours
    // further down is not taken for sky.
    for (std::uint32_t x = 0; x < w && x < n; ++x)
        if (cand[x]) queue.push_back(x);
    while (!queue.empty()) {
        const std::uint64_t i = queue.front();
        queue.pop_front();
        // Several neighbours may queue the same pixel before its turn comes. Skipping it once
        // visited handles it a single time and lets the loop end.
        if (visited[i]) continue;
        visited[i] = 1;
        if (!cand[i]) continue;
        mask[i] = 255;
        const std::uint64_t x = i % w, y = i / w;
        if (x > 0) queue.push_back(i - 1);
        // The column test stops the fill from running over into the next row, and the test against
        // n covers a buffer that ends partway through a row.
        if (x + 1 < w && i + 1 < n) queue.push_back(i + 1);
        if (i >= w) queue.push_back(i - w);
        if (y + 1 < h && i + w < n) queue.push_back(i + w);
    }
    visited = {};
    cand = {};
    // Repeating a box average three times comes close to a Gaussian falloff. Feather is the radius
    // of each pass, and 0 keeps the hard edge.
    if (feather > 0)
        for (int rep = 0; rep < 3; ++rep) mask = box_blur_mask(mask, w, static_cast<std::uint32_t>(n / w), feather);

    std::vector<std::uint8_t> res(n * 4, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t x = i % w, y = i / w;
        // Stretches the picture over the whole image by nearest sample, without keeping its
        // proportions: a picture 400 wide on an image 100 wide takes column 100 for x = 25.
        const std::uint64_t sx = std::min(sw - 1, x * sw / w), sy = std::min(sh - 1, y * sh / h);
        const std::uint64_t o = (sy * sw + sx) * 4;
        // Where the decoded picture holds fewer bytes than its dimensions call for, res keeps its
        // zeros.
        if (o + 4 <= sky->pixels.size())
            for (int c = 0; c < 4; ++c) res[i * 4 + c] = sky->pixels[o + c];
    }
    sky = {};

    float shift[3] = {0, 0, 0};
    // Compares the mean colour of the new sky with that of the old one over visible pixels that
    // are at least about half sky, and takes 30 percent of the difference. Means of 200 and 100
    // give a shift of 30.
    if (light_match) {
        double ss[3] = {0, 0, 0}, ls[3] = {0, 0, 0};
        std::uint64_t count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (mask[i] < 128 || px[i * 4 + 3] == 0) continue;
            for (int c = 0; c < 3; ++c) {
                ss[c] += res[i * 4 + c];
                ls[c] += px[i * 4 + c];
            }
            ++count;
        }
        // Without a single sky pixel there is no mean to take, so the shift stays 0.
        if (count != 0)
            for (int c = 0; c < 3; ++c)
                shift[c] = 0.3f * static_cast<float>(ss[c] / static_cast<double>(count) -
                                                     ls[c] / static_cast<double>(count));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float m = mask[i] / 255.0f, k = 1.0f - m;
        for (int c = 0; c < 3; ++c) {
            // The shift fades out with k, so the foreground receives all of it and the replaced
            // sky none. Clamping before the mix keeps an overshoot from leaking into feathered
            // edges.
            const float base = clampf(static_cast<float>(px[i * 4 + c]) + k * shift[c], 0.0f, 255.0f);
            px[i * 4 + c] = byte(base * k + static_cast<float>(res[i * 4 + c]) * m);
        }
    }
    return true;
}

// The numbers equal the fallbacks the painters and sky_replacement use for absent keys, so a
// change in one place needs the same change in the other. An unknown id gives a JSON null.
nlohmann::json texture_preset_params(std::string_view id) {
    using nlohmann::json;
    const json woods{{"scale", 1.0}, {"roughness", 0.5}, {"ring_density", 1.0}};
    const json metals{{"scale", 1.0}, {"roughness", 0.5}, {"angle_deg", 0.0}};
    const std::pair<std::string_view, json> presets[] = {
        {"texture_clouds", {{"scale", 1.0}, {"roughness", 0.5}}},
        {"texture_grass", {{"scale", 1.0}, {"roughness", 0.5}}},
        {"texture_sand", {{"scale", 1.0}, {"roughness", 0.5}, {"angle_deg", 0.0}}},
        {"texture_dirt", {{"scale", 1.0}, {"roughness", 0.5}, {"darkness", 0.0}}},
        {"texture_water", {{"scale", 1.0}, {"roughness", 0.5}, {"depth", 0.0}}},
        {"texture_rain", {{"scale", 1.0}, {"density", 0.5}, {"angle_deg", 45.0}, {"drop_len", 10.0}}},
        {"texture_stone", {{"scale", 1.0}, {"roughness", 0.5}}},
        {"texture_bricks", {{"mortar_thick", 1.0}, {"brick_w", 40.0}, {"brick_h", 20.0}}},
        {"texture_wood_oak", woods},
        {"texture_wood_pine", woods},
        {"texture_wood_dark", woods},
        {"texture_metal_steel", metals},
        {"texture_metal_gold", metals},
        {"texture_metal_copper", metals},
        {"texture_linen", {{"scale", 1.0}, {"roughness", 0.5}, {"thread_density", 5.0}}},
        {"texture_glass", {{"roughness", 0.5}, {"cell_size", 30.0}, {"tint_blue", 0.5}}},
        {"sky_replacement", {{"tolerance", 0.5}, {"feather", 0u}, {"light_match", false}, {"sky_path", ""}}},
    };
    for (const auto& [name, params] : presets)
        if (name == id) return params;
    return nullptr;
}

void procedural_texture(Image image, std::string_view id, const nlohmann::json& params) {
    // Drawn afresh on each call, so repeating a texture gives a different pattern. It happens
    // before the id is examined, so a sky replacement also advances the generator.
    const std::uint32_t seed = mesk::rng::thread_rng().next_u32();
    // The result can be dropped because sky_replacement logs each failure before returning it.
    if (id == "sky_replacement") {
        (void)sky_replacement(image, params);
        return;
    }
    fill_texture(image, id, params, seed);
}

}  // namespace mesk::filter
