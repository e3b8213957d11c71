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

nlohmann::json number_or_null(float v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

}  // namespace

std::uint8_t apply_image_blend_mode(std::uint8_t blend) {
    // The dialog lists four modes; the engine numbers every blend mode.
    static constexpr std::array<std::uint8_t, 4> kBlendModes = {0, 3, 8, 12};
    return pick(kBlendModes, blend);
}

nlohmann::json curves_params(std::span<const std::pair<float, float>> points) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [x, y] : points) list.push_back(nlohmann::json::array({number_or_null(x), number_or_null(y)}));
    return nlohmann::json{{"points", std::move(list)}};
}

std::string_view auto_adjustment_filter(std::uint8_t index) {
    static constexpr std::array<std::string_view, 3> kFilters = {"auto_tone", "auto_contrast", "auto_color"};
    return pick(kFilters, index);
}

nlohmann::json reduce_colors_params(const ReduceColorsOptions& options) {
    static constexpr std::array<std::string_view, 4> kPalettes = {"adaptive", "perceptual", "web", "grayscale"};
    return {{"colors", std::clamp<std::uint16_t>(options.colors, 2, 256)},
            {"palette", pick(kPalettes, options.palette)},
            {"dither", options.dither}};
}

std::expected<bool, std::string> apply_image(engine_api::Engine& engine, const ApplyImageOptions& options) {
    if (!options.source_layer) return std::unexpected(std::string("Select a raster source layer"));
    return engine.apply_image(*options.source_layer, options.channel, apply_image_blend_mode(options.blend),
                              options.opacity, options.invert);
}

std::expected<bool, std::string> apply_curves(engine_api::Engine& engine,
                                              std::span<const std::pair<float, float>> points) {
    return engine.try_apply_filter_to_active_layer("curves", curves_params(points));
}

std::expected<bool, std::string> apply_auto_adjustment(engine_api::Engine& engine, std::uint8_t index) {
    return engine.try_apply_filter_to_active_layer(auto_adjustment_filter(index), nlohmann::json::object());
}

std::expected<bool, std::string> reduce_colors(engine_api::Engine& engine, const ReduceColorsOptions& options) {
    return engine.try_apply_filter_to_active_layer("reduce_colors", reduce_colors_params(options));
}

std::string_view reveal_all() { return unsupported("reveal all"); }
std::string_view wavelet_processing() { return unsupported("wavelet processing"); }
std::string_view trim_document() { return unsupported("document trim"); }
std::string_view apply_variables(std::string_view) { return unsupported("data-driven variables"); }
std::string_view transform_layer() { return unsupported("layer transform"); }
std::string_view vectorize_bitmap() { return unsupported("bitmap vectorization"); }
std::string_view color_balance() { return unsupported("color balance adjustment"); }

}  // namespace mesk::ordra_gui::image_operations
