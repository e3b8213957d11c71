/*
 * Applies tone and colour adjustments to image pixels in place, with settings read from JSON and a
 * default supplied for each number. Several functions in which an output byte depends only on the
 * same input byte evaluate their formula once per possible value and apply it as a lookup table;
 * the others compute each pixel directly. Some formulas work on the stored sRGB values and others
 * on decoded linear light, so the choice of table in a function is part of its result. The fourth
 * byte of a pixel is not written here.
 */
#include "mesk/filter/color_adj.hpp"

#include "mesk/composite/adjustment.hpp"
#include "mesk/filter/cubic_spline.hpp"
#include "params.hpp"
#include "pixel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace mesk::filter {

using detail::clamp01;
using detail::srgb_decode;
using detail::srgb_encode;
using detail::to_byte;
using detail::unit_to_byte;

namespace {

constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23

using ByteTable = std::array<std::uint8_t, 256>;

// Builds the table of a function of one channel byte; every channel then
// gets exactly the byte the function gives for its value.
template <typename F>
ByteTable byte_table(const F& f) {
    ByteTable t{};
    for (int c = 0; c < 256; ++c) t[c] = f(static_cast<std::uint8_t>(c));
    return t;
}

void apply_table(Image& image, const ByteTable& t) {
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        p[0] = t[p[0]];
        p[1] = t[p[1]];
        p[2] = t[p[2]];
    });
}

}  // namespace

// ---------------------------------------------------------------- tone

void levels(Image image, const nlohmann::json& params) {
    const float lo = params::get_f32(params, "output_min", 0.0f) / 100.0f;
    const float hi = params::get_f32(params, "output_max", 100.0f) / 100.0f;
    // The presence of one of these keys selects the second mode, even when its value is 0;
    // shadows, midtones and highlights are then not read.
    const bool adjust = params::find(params, "shadows_adjust") || params::find(params, "midtones_adjust") ||
                        params::find(params, "highlights_adjust");
    const auto& unit = detail::unit_table();
    if (!adjust) {
        const float s = params::get_f32(params, "shadows", 0.0f) / 100.0f;
        const float h = params::get_f32(params, "highlights", 100.0f) / 100.0f;
        const float m = params::get_f32(params, "midtones", 50.0f) / 100.0f;
        // The floor keeps the division below finite when highlights do not exceed shadows; the
        // curve then becomes a step at the shadows value.
        const float range = std::min(1.0f, std::max(kEpsilon, h - s));
        const float grey = lo + m * (hi - lo);
        // Turns the midtone point into an exponent, with both branches meeting at d = 1 for mid
        // grey. With outputs 0 to 100, midtones 25 give d = 5.5 and an exponent near 0.18, which
        // brightens; midtones 75 give d = 0.5 and exponent 2, which darkens.
        const float d = grey < 0.5f ? (1.0f - 2.0f * grey) * 9.0f + 1.0f : std::max(2.0f * (1.0f - grey), 0.01f);
        const float e = 1.0f / d;
        apply_table(image, byte_table([&](std::uint8_t c) {
                        const float t = std::min(std::max(unit[c] - s, 0.0f) / range, 1.0f);
                        const float o = std::pow(t, e) * (hi - lo) + lo;
                        return unit_to_byte(clamp01(o));
                    }));
        return;
    }
    const float sa = params::get_f32(params, "shadows_adjust", 0.0f) / 100.0f;
    const float ma = params::get_f32(params, "midtones_adjust", 0.0f) / 100.0f;
    const float ha = params::get_f32(params, "highlights_adjust", 0.0f) / 100.0f;
    // An output range given upside down maps the lifted tones reversed, as in
    // the standard mode, instead of flattening every pixel to the lower limit.
    const float span = hi - lo;
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        const float r = unit[p[0]], g = unit[p[1]], b = unit[p[2]];
        const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float l1 = std::min(l, 1.0f);
        // Weights for shadows, highlights and midtones from the pixel's luma. At 0.25 they are
        // 0.5625, 0.0625 and 0.5, so shadows_adjust 100 alone adds about 0.197. The same delta
        // goes to all three channels, which keeps their differences until one is clamped.
        const float ws = (1.0f - l1) * (1.0f - l1);
        const float wh = l1 * l1;
        const float wm = std::max(0.0f, 1.0f - std::fabs(2.0f * l1 - 1.0f));
        const float delta = 0.35f * (ws * sa + wm * ma + wh * ha);
        for (int c = 0; c < 3; ++c) {
            const float o = std::clamp(unit[p[c]] + delta, 0.0f, 1.0f) * span + lo;
            p[c] = unit_to_byte(clamp01(o));
        }
    });
}

// Works in linear light: one stop doubles the decoded value, the offset is added after the gain,
// and the result is raised to 1 / gamma before it is encoded again. Gamma is held at 0.0001 or
// more so the reciprocal stays finite and positive.
void exposure(Image image, const nlohmann::json& params) {
    const float stops = params::get_f32(params, "exposure", 0.0f);
    const float offset = params::get_f32(params, "offset", 0.0f);
    const float gamma = params::get_f32(params, "gamma_correction", 1.0f);
    const float gain = std::exp2(stops);
    const float ig = 1.0f / std::max(gamma, 0.0001f);
    const auto& dec = detail::srgb_decode_table();
    apply_table(image, byte_table([&](std::uint8_t c) {
                    const float x = dec[c] * gain + offset;
                    float y = std::pow(x, ig);
                    if (y < 0.0f) y = 0.0f;  // NaN stays NaN and is written as 0
                    if (y > 1.0f) y = 1.0f;
                    return unit_to_byte(srgb_encode(y));
                }));
}

// The exponent acts on decoded values, so 2.2 darkens the midtones while black and white stay put;
// inverse uses the reciprocal, about 0.45, and lightens them.
void gamma_correction(Image image, const nlohmann::json& params) {
    const float gamma = params::get_f32(params, "gamma", 2.2f);
    const bool inverse = params::get_bool(params, "inverse", false);
    const float k = inverse ? 1.0f / gamma : gamma;
    const auto& dec = detail::srgb_decode_table();
    apply_table(image, byte_table([&](std::uint8_t c) {
                    return unit_to_byte(clamp01(srgb_encode(std::pow(dec[c], k))));
                }));
}

void posterize(Image image, const nlohmann::json& params) {
    const float n = std::max(static_cast<float>(params::get_unsigned(params, "levels", 4)), 2.0f);
    const float a = 1.0f / n;
    const float b = 1.0f / (n - 1.0f);
    const auto& unit = detail::unit_table();
    apply_table(image, byte_table([&](std::uint8_t c) {
                    // Four levels give a = 0.25 and b = 1/3: an input of 0.6 floors to band 2 and
                    // becomes 0.667. Only a full channel reaches band 4, which the clamp folds
                    // into the top level.
                    const float q = std::floor(unit[c] / a);
                    return unit_to_byte(clamp01(q * b));
                }));
}

void threshold(Image image, const nlohmann::json& params) {
    // The limits are given as encoded percentages but compared in linear light, so they are
    // decoded first: 50 percent becomes about 0.214. Both ends are inclusive, and a minimum above
    // the maximum turns every pixel black.
    const float lo = srgb_decode(params::get_f32(params, "min_luminance", 50.0f) / 100.0f);
    const float hi = srgb_decode(params::get_f32(params, "max_luminance", 100.0f) / 100.0f);
    const auto& dec = detail::srgb_decode_table();
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        const float l = 0.2126f * dec[p[0]] + 0.7152f * dec[p[1]] + 0.0722f * dec[p[2]];
        const std::uint8_t v = (lo <= l && l <= hi) ? 255 : 0;
        p[0] = p[1] = p[2] = v;
    });
}

void invert(Image image) {
    detail::for_each_pixel(image.pixels, [](std::uint8_t* p) {
        // Flipping the bits of a byte equals 255 minus it, so 200 becomes 55 and a second pass
        // restores the image exactly.
        p[0] = static_cast<std::uint8_t>(~p[0]);
        p[1] = static_cast<std::uint8_t>(~p[1]);
        p[2] = static_cast<std::uint8_t>(~p[2]);
    });
}

void grayscale(Image image) {
    detail::for_each_pixel(image.pixels, [](std::uint8_t* p) {
        const float y = 0.299f * static_cast<float>(p[0]) + 0.587f * static_cast<float>(p[1]) +
                        0.114f * static_cast<float>(p[2]);
        p[0] = p[1] = p[2] = to_byte(y);
    });
}

// ---------------------------------------------------------------- hue, saturation, vibrance

void hue_saturation(Image image, const nlohmann::json& params) {
    // The adjustment layer's own mapping, so the filter and the layer of the
    // same name give the same colours. Saturation is a factor here (1 keeps
    // it), lightness a fraction from -1 (black) to 1 (white).
    const float hue = params::get_f32(params, "hue", 0.0f);
    const float saturation = params::get_f32(params, "saturation", 1.0f);
    const float lightness = params::get_f32(params, "lightness", 0.0f);
    const composite::HueSaturationColour mapping(hue, saturation, lightness);
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* px) {
        // The mapping packs red into the lowest byte, then green and blue; its upper byte is
        // ignored so the pixel keeps its alpha.
        const std::uint32_t c = mapping(px[0], px[1], px[2]);
        px[0] = static_cast<std::uint8_t>(c);
        px[1] = static_cast<std::uint8_t>(c >> 8);
        px[2] = static_cast<std::uint8_t>(c >> 16);
    });
}

void vibrance(Image image, const nlohmann::json& params) {
    const float v = params::get_f32(params, "vibrance", 0.0f) / 100.0f;
    const float k = v >= 0.0f ? v : v / 2.0f;
    const auto& unit = detail::unit_table();
    const auto& dec = detail::srgb_decode_table();
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* px) {
        const float r = unit[px[0]], g = unit[px[1]], b = unit[px[2]];
        const float mx = std::max({r, g, b});
        const float mn = std::min({r, g, b});
        const float chroma = mx - mn;
        float f = 1.0f;
        // Where red is the largest channel the effect is reduced: to half at g = b, the pure red
        // hue, and back to full when g or b equals red, so it meets the neighbouring hues without
        // a jump.
        if (mx == r && chroma != 0.0f) f = 0.5f + 0.5f * std::min(std::fabs(g - b) / chroma, 1.0f);
        // Both factors shrink as chroma grows. A grey has chroma 0 and is unchanged: 0.5 with k =
        // 0.5 gives a = 1, s = 2, m = 0.5, and 0.5 * 2 - 0.5 = 0.5. At chroma 1, s is 1 and m is
        // 0, so the fullest colours pass this step as they are.
        const float a = (2.0f - chroma) * (f * k);
        const float s = 1.0f + (1.0f - chroma) * a;
        const float m = mn * a;
        float lin[3] = {srgb_decode(r * s - m), srgb_decode(g * s - m), srgb_decode(b * s - m)};
        const float y0 = 0.2126f * dec[px[0]] + 0.7152f * dec[px[1]] + 0.0722f * dec[px[2]];
        const float y1 = 0.0722f * lin[2] + (0.7152f * lin[1] + 0.2126f * lin[0]);
        if (y1 > 0.0f) {
            const float ratio = y0 / y1;
            for (float& c : lin) c *= ratio;
        }
        const float top = std::max({lin[0], lin[1], lin[2]});
        if (srgb_encode(top) > 1.0f)
            for (float& c : lin) c = (c - y1) * (1.0f - y1) / (top - y1) + y1;
        float out[3];
        for (int c = 0; c < 3; ++c) out[c] = srgb_encode(clamp01(lin[c])) * 255.0f;
        if (v >= 0.0f) {
            for (int c = 0; c < 3; ++c) px[c] = to_byte(out[c]);
        } else {
            // k is negative here: at vibrance -100 it is -0.5, so the result is half the adjusted
            // colour and half the pixel's grey.
            const float yg = 0.587f * g + 0.299f * r + 0.114f * b;
            for (int c = 0; c < 3; ++c) px[c] = to_byte(out[c] * (1.0f + k) + (-k) * yg * 255.0f);
        }
    });
}

// ---------------------------------------------------------------- channels

void channel_mixer(Image image, const nlohmann::json& params) {
    auto w = [&](const char* key, float def) { return params::get_f32(params, key, def) / 100.0f; };
    const auto& unit = detail::unit_table();
    if (params::get_bool(params, "monochrome", false)) {
        const float mr = w("monochrome_r", 40.0f), mg = w("monochrome_g", 40.0f), mb = w("monochrome_b", 20.0f);
        const float mc = w("monochrome_constant", 0.0f);
        detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
            const float gray = unit[p[0]] * mr + unit[p[1]] * mg + unit[p[2]] * mb + mc;
            p[0] = p[1] = p[2] = unit_to_byte(clamp01(gray));
        });
        return;
    }
    // Each row makes one output channel from the red, green and blue inputs plus a constant; the
    // defaults form the identity.
    const float m[3][4] = {
        {w("red_r", 100.0f), w("red_g", 0.0f), w("red_b", 0.0f), w("red_constant", 0.0f)},
        {w("green_r", 0.0f), w("green_g", 100.0f), w("green_b", 0.0f), w("green_constant", 0.0f)},
        {w("blue_r", 0.0f), w("blue_g", 0.0f), w("blue_b", 100.0f), w("blue_constant", 0.0f)},
    };
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        // All three inputs are read before the first write, because later rows still need the
        // original values.
        const float r = unit[p[0]], g = unit[p[1]], b = unit[p[2]];
        for (int c = 0; c < 3; ++c) p[c] = unit_to_byte(clamp01(r * m[c][0] + g * m[c][1] + b * m[c][2] + m[c][3]));
    });
}

void black_and_white(Image image, const nlohmann::json& params) {
    auto pct = [&](const char* key, float def) { return params::get_f32(params, key, def) / 100.0f; };
    const float reds = pct("reds", 40.0f), yellows = pct("yellows", 60.0f), greens = pct("greens", 40.0f);
    const float cyans = pct("cyans", 60.0f), blues = pct("blues", 20.0f), magentas = pct("magentas", 80.0f);
    const float tr = params::get_f32(params, "tint_r", 255.0f) / 255.0f;
    const float tg = params::get_f32(params, "tint_g", 255.0f) / 255.0f;
    const float tb = params::get_f32(params, "tint_b", 255.0f) / 255.0f;
    // The tint is added and its own luma taken away, so it colours the grey without shifting it;
    // the default white tint has luma 1 and cancels out.
    const float tint_l = 0.3f * tr + 0.59f * tg + 0.11f * tb;
    const auto& unit = detail::unit_table();
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        const float r = unit[p[0]], g = unit[p[1]], b = unit[p[2]];
        // Removing the minimum leaves at most two non-zero channels, which split into one
        // secondary colour (their shared part) and one primary (the excess). For 0.8, 0.6, 0.2 the
        // rest is 0.6, 0.4, 0: with the defaults, 0.2 of red at 0.4 plus 0.4 of yellow at 0.6
        // gives 0.32, and adding the 0.2 back gives 0.52.
        const float m = std::min({r, g, b});
        const float r1 = r - m, g1 = g - m, b1 = b - m;
        float grey;
        if (r1 == 0.0f) {
            const float c = std::min(g1, b1);
            grey = (g1 - c) * greens + c * cyans + (b1 - c) * blues;
        } else if (g1 == 0.0f) {
            const float c = std::min(r1, b1);
            grey = (r1 - c) * reds + c * magentas + (b1 - c) * blues;
        } else {
            const float c = std::min(r1, g1);
            grey = (r1 - c) * reds + c * yellows + (g1 - c) * greens;
        }
        const float v = grey + m - tint_l;
        p[0] = unit_to_byte(clamp01(v + tr));
        p[1] = unit_to_byte(clamp01(v + tg));
        p[2] = unit_to_byte(clamp01(v + tb));
    });
}

void extract_channel(Image image, const nlohmann::json& params) {
    int k = 0;
    if (const std::string* t = params::get_text(params, "channel")) {
        if (*t == "green" || *t == "g") k = 1;
        else if (*t == "blue" || *t == "b") k = 2;
        else if (*t == "alpha" || *t == "a") k = 3;
    }
    // Alpha stays: the channel of a transparent pixel is nothing anyone
    // sees, and making it opaque would show the colour it hides.
    detail::for_each_pixel(image.pixels, [k](std::uint8_t* p) {
        const std::uint8_t v = p[k];
        p[0] = p[1] = p[2] = v;
    });
}

namespace {

// The membership list of selective_color_ranges, into a fixed array.
int color_ranges_of(float r, float g, float b, ColorRange out[5]) {
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    int n = 0;
    // Ties go to the first match, so a grey counts as Reds and Yellows. Whites and Blacks exclude
    // each other, which limits a colour to four entries; 0.8, 0.6, 0.2 yields Reds, Yellows and
    // Neutrals.
    out[n++] = r == mx ? ColorRange::Reds : (g == mx ? ColorRange::Greens : ColorRange::Blues);
    out[n++] = b == mn ? ColorRange::Yellows : (r == mn ? ColorRange::Cyans : ColorRange::Magentas);
    if (r > 0.5f && g > 0.5f && b > 0.5f) out[n++] = ColorRange::Whites;
    if (r < 0.5f && g < 0.5f && b < 0.5f) out[n++] = ColorRange::Blacks;
    if (r > 0.0f && r < 1.0f && g > 0.0f && g < 1.0f && b > 0.0f && b < 1.0f) out[n++] = ColorRange::Neutrals;
    return n;
}

}  // namespace

std::vector<ColorRange> selective_color_ranges(float r, float g, float b) {
    ColorRange ranges[5];
    const int n = color_ranges_of(r, g, b, ranges);
    return {ranges, ranges + n};
}

namespace {

// One range's change of one channel. The ink amount is limited to -1..1 (a
// full ink more or less), scaled by the channel factor (-1 absolute, or the
// channel's distance below 1 relative) and the range weight, and kept within
// the room the channel has to fall (-v) and to rise (1 - v).
float range_change(float ink, float factor, float weight, float v) {
    const float amount = std::clamp(ink, -1.0f, 1.0f);
    return std::clamp(amount * factor * weight, -v, 1.0f - v);
}

}  // namespace

void selective_color(Image image, const nlohmann::json& params) {
    // The names must follow the order of the ColorRange values, because the pixel loop indexes adj
    // and active with the enumerator; keys take the form reds_cyan.
    static constexpr const char* kRanges[9] = {"reds",   "yellows", "greens",   "cyans", "blues",
                                               "magentas", "whites", "neutrals", "blacks"};
    static constexpr const char* kInks[4] = {"cyan", "magenta", "yellow", "black"};
    std::array<std::array<float, 4>, 9> adj{};
    std::array<bool, 9> active{};
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 4; ++j) {
            std::string key = std::string(kRanges[i]) + "_" + kInks[j];
            adj[i][j] = params::get_f32(params, key, 0.0f) / 100.0f;
        }
        active[i] = std::any_of(adj[i].begin(), adj[i].end(), [](float v) { return !(std::fabs(v) < kEpsilon); });
    }
    const std::string* mode = params::get_text(params, "mode");
    const bool absolute = mode && *mode == "absolute";
    if (std::none_of(active.begin(), active.end(), [](bool a) { return a; })) return;
    const auto& unit = detail::unit_table();
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        const float r = unit[p[0]], g = unit[p[1]], b = unit[p[2]];
        const float mx = std::max({r, g, b});
        const float mn = std::min({r, g, b});
        const float mid = r + g + b - mx - mn;
        // Ink lowers a channel, hence the negative factors. For red 0.8, cyan 50 percent and a
        // weight of 0.2, absolute mode takes off 0.1; relative mode uses 0.8 - 1 = -0.2 and takes
        // off only 0.02.
        const float fr = absolute ? -1.0f : r - 1.0f;
        const float fg = absolute ? -1.0f : g - 1.0f;
        const float fb = absolute ? -1.0f : b - 1.0f;
        // A range's weight is how strongly the pixel belongs to it. For 0.8, 0.6, 0.2 Reds weigh
        // 0.2, Yellows 0.4 and Neutrals 0.4.
        auto weight = [&](ColorRange range) {
            switch (range) {
                case ColorRange::Reds:
                case ColorRange::Greens:
                case ColorRange::Blues: return mx - mid;
                case ColorRange::Yellows:
                case ColorRange::Cyans:
                case ColorRange::Magentas: return mid - mn;
                case ColorRange::Whites: return 2.0f * mn - 1.0f;
                case ColorRange::Blacks: return 1.0f - 2.0f * mx;
                case ColorRange::Neutrals: return 1.0f - (std::fabs(mn - 0.5f) + std::fabs(mx - 0.5f));
            }
            return 0.0f;
        };
        // The pixel's primary range first, then its other ranges in list order.
        ColorRange primary = r == mx   ? ColorRange::Reds
                             : b == mn ? ColorRange::Yellows
                             : g == mx ? ColorRange::Greens
                             : r == mn ? ColorRange::Cyans
                                       : ColorRange::Blues;
        ColorRange order[6];
        int count = 0;
        // The primary range is also among the members, so the loop below skips it there to avoid
        // applying it twice.
        order[count++] = primary;
        ColorRange members[5];
        const int member_count = color_ranges_of(r, g, b, members);
        for (int i = 0; i < member_count; ++i)
            if (members[i] != primary) order[count++] = members[i];
        float dr = 0.0f, dg = 0.0f, db = 0.0f;
        for (int i = 0; i < count; ++i) {
            const auto idx = static_cast<std::size_t>(order[i]);
            if (!active[idx]) continue;
            const auto& a = adj[idx];
            const float w = weight(order[i]);
            // Black raises each ink in proportion to its distance above -1: cyan 0.2 with black
            // 0.5 gives 0.2 + 1.2 * 0.5 = 0.8, while an ink at -1 is unaffected.
            const float c1 = a[0] + (a[0] + 1.0f) * a[3];
            const float m1 = a[1] + (a[1] + 1.0f) * a[3];
            const float y1 = a[2] + (a[2] + 1.0f) * a[3];
            dr += range_change(c1, fr, w, r);
            dg += range_change(m1, fg, w, g);
            db += range_change(y1, fb, w, b);
        }
        // Each change was limited against the original channel value, so several ranges together
        // can still leave 0..1.
        p[0] = unit_to_byte(clamp01(r + dr));
        p[1] = unit_to_byte(clamp01(g + dg));
        p[2] = unit_to_byte(clamp01(b + db));
    });
}

// ---------------------------------------------------------------- brightness and contrast

namespace {

constexpr std::size_t kTableSize = 1024;
using CurveTable = std::array<float, kTableSize>;

CurveTable sample_spline(const SplineKnots& knots) {
    const std::array<float, 4> slopes = cubic_spline_slopes(knots);
    CurveTable t{};
    for (std::size_t i = 0; i < kTableSize; ++i)
        t[i] = cubic_spline(knots, static_cast<float>(i) / 1023.0f, slopes);
    return t;
}

// round(v * 1023) as an index: negatives give 0, larger values the last entry.
std::size_t table_index(float v) {
    const float r = std::round(v * 1023.0f);
    if (!(r > 0.0f)) return 0;
    if (r >= 1023.0f) return 1023;
    return static_cast<std::size_t>(r);
}

}  // namespace

void brightness_contrast(Image image, const nlohmann::json& params) {
    const float brightness = params::get_f32(params, "brightness", 0.0f);
    const float contrast = params::get_f32(params, "contrast", 0.0f);
    const bool classic = params::get_bool(params, "use_classic", false);
    const auto& unit = detail::unit_table();
    if (classic) {
        float g = contrast / 100.0f;
        // Positive contrast goes through a tangent; the 0.01 keeps 100 percent just short of the
        // pole, at a gain of about 100.
        if (g > 0.0f) g = std::tan(g * 1.5707964f - 0.01f);
        const float h = brightness / 255.0f;
        // The line below amounts to (v + h) * (1 + g) - g / 2, so with no brightness the mid value
        // 0.5 stays put, and contrast -100 flattens everything to it.
        const float offset = h * g + h + g * -0.5f;
        apply_table(image, byte_table([&](std::uint8_t c) {
                        const float v = unit[c];
                        return unit_to_byte(clamp01(v * g + v + offset));
                    }));
        return;
    }
    // The middle knots sit (103 - 22m) / 255 apart on x and would meet at m = 4.6818, so the cap
    // stops them just short of that.
    const float m = std::min(std::fabs(brightness) / 100.0f, 4.681808f);
    SplineKnots bk;
    // At brightness 100 the knots lift 104 to 181 and 185 to 243, in bytes. The curve is built
    // from the magnitude; a negative sign is handled by inverting the table.
    bk.x = {0.0f, (130.0f - 26.0f * m) / 255.0f, (233.0f - 48.0f * m) / 255.0f, 1.0f};
    bk.y = {0.0f, (130.0f + 51.0f * m) / 255.0f, (233.0f + 10.0f * m) / 255.0f, 1.0f};
    CurveTable bt = sample_spline(bk);
    if (brightness < 0.0f) {
        CurveTable inv{};
        for (std::size_t j = 0; j < kTableSize; ++j) {
            const float target = static_cast<float>(j) / 1024.0f;
            // Searches down from j for the first entry that does not exceed the target, which
            // inverts the lookup. Starting at j suits a curve whose knots lie on or above the
            // diagonal, as these do.
            std::size_t k = j;
            while (k > 0 && bt[k] > target) --k;
            inv[j] = static_cast<float>(k) / 1024.0f;
        }
        bt = inv;
    }
    // Contrast 100 gives e = 30, moving 64 down to 34 and 192 up to 222; negative values pull both
    // towards the middle.
    const float e = contrast / 100.0f * 30.0f;
    SplineKnots ck;
    ck.x = {0.0f, 64.0f / 255.0f, 192.0f / 255.0f, 1.0f};
    ck.y = {0.0f, (64.0f - e) / 255.0f, (192.0f + e) / 255.0f, 1.0f};
    const CurveTable ct = sample_spline(ck);
    CurveTable composed{};
    // Brightness runs first and contrast reads its result. table_index limits brightness values
    // outside 0..1 to the table ends.
    for (std::size_t i = 0; i < kTableSize; ++i) composed[i] = ct[table_index(bt[i])];
    apply_table(image, byte_table([&](std::uint8_t c) { return unit_to_byte(clamp01(composed[table_index(unit[c])])); }));
}

}  // namespace mesk::filter
