#pragma once
// What the Image-menu dialogs keep between openings: one record made at
// start-up and never reset by opening or closing a dialog (only the opening
// commands overwrite the few values they take from the document). It is not
// saved. The choices are bytes numbered as they are listed in the dialogs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mesk::ordra_gui {

enum class ResampleFilter : std::uint8_t { NearestNeighbor = 0, Bilinear = 1, Bicubic = 2, Lanczos3 = 3 };
enum class PaletteMode : std::uint8_t { Adaptive = 0, Perceptual = 1, Web = 2, Grayscale = 3 };
enum class ApplyImageChannel : std::uint8_t { Rgb = 0, Red = 1, Green = 2, Blue = 3, Alpha = 4 };
enum class ApplyImageBlend : std::uint8_t { Normal = 0, Multiply = 1, Screen = 2, Overlay = 3 };
enum class TrimBasis : std::uint8_t { TransparentPixels = 0, CornerPixelColor = 1 };
enum class TrimCorner : std::uint8_t { TopLeft = 0, BottomRight = 1 };
enum class WaveletOperation : std::uint8_t { Decompose = 0, Denoise = 1 };
enum class TracingMode : std::uint8_t { Color = 0, Grayscale = 1, Monochrome = 2 };
enum class VariablesDataSource : std::uint8_t { Csv = 0, Json = 1 };

// The labels of each choice, in value order.
inline constexpr std::array<std::string_view, 4> kResampleFilterLabels{"Nearest Neighbor", "Bilinear", "Bicubic",
                                                                       "Lanczos 3"};
inline constexpr std::array<std::string_view, 4> kPaletteModeLabels{"adaptive", "perceptual", "web", "grayscale"};
inline constexpr std::array<std::string_view, 5> kApplyImageChannelLabels{"RGB", "Red", "Green", "Blue", "Alpha"};
inline constexpr std::array<std::string_view, 4> kApplyImageBlendLabels{"Normal", "Multiply", "Screen", "Overlay"};
inline constexpr std::array<std::string_view, 2> kTrimBasisLabels{"Transparent pixels", "Corner pixel color"};
inline constexpr std::array<std::string_view, 2> kTrimCornerLabels{"Top left", "Bottom right"};
inline constexpr std::array<std::string_view, 4> kTrimEdgeLabels{"Top", "Bottom", "Left", "Right"};
inline constexpr std::array<std::string_view, 2> kWaveletOperationLabels{"Decompose", "Denoise"};
inline constexpr std::array<std::string_view, 3> kTracingModeLabels{"Color", "Grayscale", "Monochrome"};
inline constexpr std::array<std::string_view, 2> kVariablesDataSourceLabels{"CSV", "JSON"};

struct ImageMenuDialogState {
    // Image Size (the pixel size and lock live beside this record in App).
    float image_size_resolution = 72.0f;
    ResampleFilter image_size_resample = ResampleFilter::Bicubic;
    // Canvas Size.
    bool canvas_size_relative = false;
    // Reduce Colors.
    std::uint16_t reduce_colors_count = 256;
    PaletteMode reduce_colors_palette = PaletteMode::Adaptive;
    bool reduce_colors_dither = true;
    // Vectorize Bitmap.
    TracingMode vectorize_tracing_mode = TracingMode::Color;
    std::uint8_t vectorize_threshold = 128;
    float vectorize_smoothing = 1.0f;  // pixels
    std::uint32_t vectorize_speckle_size = 2;
    // Wavelet.
    WaveletOperation wavelet_operation = WaveletOperation::Decompose;
    std::uint8_t wavelet_scales = 5;
    float wavelet_strength = 0.5f;
    // Trim: edges in the order top, bottom, left, right.
    TrimBasis trim_based_on = TrimBasis::TransparentPixels;
    TrimCorner trim_sample_corner = TrimCorner::TopLeft;
    std::array<bool, 4> trim_edges{true, true, true, true};
    // Apply Image.
    std::optional<std::uint64_t> apply_image_source;
    ApplyImageChannel apply_image_channel = ApplyImageChannel::Rgb;
    ApplyImageBlend apply_image_blend = ApplyImageBlend::Normal;
    float apply_image_opacity = 1.0f;
    bool apply_image_invert = false;
    // Bitmap Mode and Indexed Color.
    std::uint8_t bitmap_threshold = 128;
    std::uint16_t indexed_colors = 256;
    PaletteMode indexed_palette = PaletteMode::Adaptive;
    bool indexed_dither = true;
    // Variables.
    std::string variables_name;
    std::string variables_property = "Visibility";
    std::string variables_data_path;
    VariablesDataSource variables_data_source = VariablesDataSource::Csv;
    bool variables_header_row = true;
    // The error of the last failed Apply, shown by whichever of these dialogs
    // is open.
    std::optional<std::string> error;
};

}  // namespace mesk::ordra_gui
