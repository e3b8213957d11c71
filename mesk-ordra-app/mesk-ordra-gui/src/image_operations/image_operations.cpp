/*
 * Turns the choices made in image dialogs into engine calls, filter names and JSON parameters.
 * Indexes and counts are mapped or clamped to a fixed set of values first. Applying an image and
 * trimming work on the engine directly and return an error text on failure, while operations the
 * engine does not offer log a warning and return their name.
 */
#include "image_operations/image_operations.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/log.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace mesk::ordra_gui::image_operations {

namespace {

// Values outside a dialog's list take its first entry.
template <class T, std::size_t N>
T pick(const std::array<T, N>& list, std::size_t index) {
    return index < N ? list[index] : list[0];
}

std::string_view unsupported(std::string_view name) {
    log::warn(kLogTarget, "Image operation requested but unsupported by public engine API: {}", name);
    return name;
}

// JSON has no NaN or infinity, so such values are written as null.
nlohmann::json number_or_null(float v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

}  // namespace

std::uint8_t apply_image_blend_mode(std::uint8_t blend) {
    // The dialog lists four modes; the engine numbers every blend mode.
    static constexpr std::array<std::uint8_t, 4> kBlendModes = {0, 3, 8, 12};
    // Index 2 gives 8, while index 9 is outside the list and gives 0.
    return pick(kBlendModes, blend);
}

nlohmann::json curves_params(std::span<const std::pair<float, float>> points) {
    nlohmann::json list = nlohmann::json::array();
    // A point (0.5, NaN) becomes [0.5, null], so the list keeps one entry per point.
    for (const auto& [x, y] : points) list.push_back(nlohmann::json::array({number_or_null(x), number_or_null(y)}));
    return nlohmann::json{{"points", std::move(list)}};
}

std::string_view auto_adjustment_filter(std::uint8_t index) {
    static constexpr std::array<std::string_view, 3> kFilters = {"auto_tone", "auto_contrast", "auto_color"};
    return pick(kFilters, index);
}

nlohmann::json reduce_colors_params(const ReduceColorsOptions& options) {
    static constexpr std::array<std::string_view, 4> kPalettes = {"adaptive", "perceptual", "web", "grayscale"};
    // A request for 1 colour becomes 2, and 1000 becomes 256.
    return {{"colors", std::clamp<std::uint16_t>(options.colors, 2, 256)},
            {"palette", pick(kPalettes, options.palette)},
            {"dither", options.dither}};
}

std::expected<bool, std::string> apply_image(engine_api::Engine& engine, const ApplyImageOptions& options) {
    if (!options.source_layer) return std::unexpected(std::string("Select a raster source layer"));
    return engine.apply_image(*options.source_layer, options.channel, apply_image_blend_mode(options.blend),
                              options.opacity, options.invert);
}

std::string_view reveal_all() { return unsupported("reveal all"); }
std::string_view wavelet_processing() { return unsupported("wavelet processing"); }
std::expected<bool, std::string> trim_document(engine_api::Engine& engine, const TrimOptions& options) {
    const std::uint32_t w = engine.document.width, h = engine.document.height;
    const auto pixels = engine.composite_full();
    // This must precede the corner lookup: with a zero size w - 1 would wrap, and a short buffer
    // would be read past its end.
    if (w == 0 || h == 0 || pixels.size() < std::size_t(w) * h * 4) return false;
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return pixels.data() + (std::size_t(y) * w + x) * 4; };
    const std::uint8_t* corner = options.bottom_right ? at(w - 1, h - 1) : at(0, 0);
    const std::array<std::uint8_t, 4> key{corner[0], corner[1], corner[2], corner[3]};
    const auto empty = [&](const std::uint8_t* p) {
        // By corner colour all four channels must match exactly; otherwise zero alpha alone makes
        // a pixel empty.
        return options.corner_color ? std::equal(key.begin(), key.end(), p) : p[3] == 0;
    };
    std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;  // bounds of what is kept, ends inclusive
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (!empty(at(x, y))) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // The bounds start crossed over, and a single kept pixel uncrosses them, so this holds only
    // when none was found.
    if (x0 > x1) return std::unexpected(std::string("Nothing would be left: every pixel of the picture counts as empty"));
    const auto& [top, bottom, left, right] = options.edges;
    // An edge that is not chosen returns to the border: with columns 10 to 79 kept in a width of
    // 100 and right switched off, x1 becomes 99 and the crop is 90 wide.
    if (!top) y0 = 0;
    if (!bottom) y1 = h - 1;
    if (!left) x0 = 0;
    if (!right) x1 = w - 1;
    // When nothing would be cut the engine is not called, and false tells the caller so.
    if (x0 == 0 && y0 == 0 && x1 == w - 1 && y1 == h - 1) return false;
    engine.crop(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return true;
}
std::string_view apply_variables(std::string_view) { return unsupported("data-driven variables"); }
std::string_view transform_layer() { return unsupported("layer transform"); }
std::string_view vectorize_bitmap() { return unsupported("bitmap vectorization"); }
std::string_view color_balance() { return unsupported("color balance adjustment"); }

}  // namespace mesk::ordra_gui::image_operations
