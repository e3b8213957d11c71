/*
 * Three colour conversions for RGBA pixels, each limited by an optional mask. Each one rejects a
 * mask of the wrong size before it touches a pixel. cmyk and bitmap then rewrite the selected
 * pixels through for_selected and leave alpha alone. indexed counts the colours first, builds a
 * palette from that count and hands both image and palette to the dithering or the mapping step.
 */
#include "mesk/filter/color_mode.hpp"

#include "params.hpp"
#include "pixel.hpp"
#include "watched_for.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace mesk::filter {

namespace {

std::optional<std::string> bad_mask(const Image& image, Mask mask, std::string_view what) {
    // Widened to 64 bits before multiplying, so a large width times height does not wrap. An
    // absent mask passes.
    const std::uint64_t expected = std::uint64_t{image.width} * image.height;
    if (mask && mask->size() != expected)
        return fmt::format("malformed {} mask: expected {} bytes, got {}", what, expected, mask->size());
    return std::nullopt;
}

// Runs body on every pixel the mask selects, on the pool.
template <typename Body>
void for_selected(Image image, Mask mask, const Body& body) {
    std::uint8_t* base = image.pixels.data();
    // A null m selects every pixel. m[i] is read without a bounds check, so callers must run
    // bad_mask first.
    const std::uint8_t* m = mask ? mask->data() : nullptr;
    detail::watched_for(
        0, image.pixels.size() / 4,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i)
                if (!m || m[i] != 0) body(base + i * 4);
        },
        8192);
}

}  // namespace

std::expected<bool, std::string> cmyk(Image image, const nlohmann::json&, Mask mask) {
    if (auto e = bad_mask(image, mask, "cmyk")) return std::unexpected(std::move(*e));
    const auto& lin = detail::srgb_decode_table();
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        // c is the complement of the linear value and o turns it back: black gives c = 1 and o =
        // 0.
        const float c = std::min(1.0f - lin[v], 1.0f);
        const float o = detail::clamp01(1.0f - c);
        table[v] = detail::unit_to_byte(detail::srgb_encode(o));
    }
    for_selected(image, mask, [&](std::uint8_t* p) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    });
    return true;
}

std::expected<bool, std::string> bitmap(Image image, const nlohmann::json& p, Mask mask) {
    if (auto e = bad_mask(image, mask, "bitmap")) return std::unexpected(std::move(*e));
    // Capped before narrowing, so 300 becomes 255 instead of wrapping to 44.
    const auto threshold = static_cast<std::uint8_t>(std::min<std::uint64_t>(params::get_unsigned(p, "threshold", 128), 255));
    const auto& lin = detail::srgb_decode_table();
    // Decoded with the same table as the pixels, so both sides of the comparison are linear light.
    const float t = lin[threshold];
    for_selected(image, mask, [&](std::uint8_t* px) {
        const float lum = (0.7152f * lin[px[1]] + 0.2126f * lin[px[0]]) + 0.0722f * lin[px[2]];
        // The test is strict: with threshold 0 no pixel is below it and all selected ones turn
        // white.
        const std::uint8_t out = lum < t ? 0 : 255;
        px[0] = px[1] = px[2] = out;
    });
    return true;
}

std::expected<IndexedResult, std::string> indexed(Image image, const nlohmann::json& p, Mask mask) {
    if (auto e = bad_mask(image, mask, "filter")) return std::unexpected(std::move(*e));
    const ReduceOptions o = read_reduce_options(p);
    const auto hist = color_histogram(image.pixels, mask);
    // This return comes before the palette name is checked, so an unknown name gives no error
    // here.
    if (hist.empty()) return IndexedResult{};
    auto palette = build_palette(o.palette, hist, o.colors);
    if (!palette) return std::unexpected(fmt::format("unknown indexed palette: {}", o.palette));
    IndexedResult r;
    r.changed = o.dither ? dither_to_palette(image, mask, *palette) : map_to_palette(image.pixels, mask, *palette);
    r.palette = std::move(*palette);
    return r;
}

}  // namespace mesk::filter
