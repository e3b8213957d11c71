#pragma once
// The Image-menu operations: Apply Image and Trim as calls of the editing
// engine, and the parameters that Curves, the automatic corrections and
// Reduce Colors hand to their filter tasks. Six further menu operations
// have no engine counterpart: they log that and return their name, so that
// their dialogs can say the operation is not supported instead of closing
// as if it had succeeded.

#include <cstdint>
#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace mesk::engine_api {
class Engine;
}

namespace mesk::ordra_gui::image_operations {

inline constexpr std::string_view kLogTarget = "mesk_ordra_gui::image_operations";

struct ApplyImageOptions {
    std::optional<std::uint64_t> source_layer;  // the raster layer to blend from
    float opacity = 1.0f;                       // 0..1
    bool invert = false;                        // blend the inverted source colours
    std::uint8_t blend = 0;                     // 0 Normal, 1 Multiply, 2 Screen, 3 Overlay
    std::uint8_t channel = 0;                   // passed through: 0 RGB, 1 red, 2 green, 3 blue, 4 alpha
};

struct ReduceColorsOptions {
    std::uint16_t colors = 256;  // clamped to 2..256
    std::uint8_t palette = 0;    // 0 adaptive, 1 perceptual, 2 web, 3 grayscale
    bool dither = false;
};

// Whether the active layer changed, or the text to show. A choice outside
// the dialog's list takes the list's first entry.
std::expected<bool, std::string> apply_image(engine_api::Engine& engine, const ApplyImageOptions& options);

struct TrimOptions {
    bool corner_color = false;               // else transparent pixels count as empty
    bool bottom_right = false;               // the corner that gives the colour; else top-left
    std::array<bool, 4> edges{true, true, true, true};  // Top, Bottom, Left, Right may be cut
};
// Cuts the empty border off the chosen edges of the document: rows and columns
// of the composite whose every pixel is clear, or exactly the corner's colour.
// False when there is no such border; an error when nothing would be left.
std::expected<bool, std::string> trim_document(engine_api::Engine& engine, const TrimOptions& options);

// What the operations above hand to the engine.
std::uint8_t apply_image_blend_mode(std::uint8_t blend);  // the engine's BlendMode number
nlohmann::json curves_params(std::span<const std::pair<float, float>> points);
// 0 Auto Tone, 1 Auto Contrast, 2 Auto Color.
std::string_view auto_adjustment_filter(std::uint8_t index);
nlohmann::json reduce_colors_params(const ReduceColorsOptions& options);

// Not supported by the engine: each logs one warning and returns its name.
std::string_view reveal_all();
std::string_view wavelet_processing();
std::string_view apply_variables(std::string_view variables);  // the dialog's data is discarded
std::string_view transform_layer();
std::string_view vectorize_bitmap();
std::string_view color_balance();

}  // namespace mesk::ordra_gui::image_operations
