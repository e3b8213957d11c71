#pragma once
// Small value types that messages of several groups carry. The lists of
// panels, dialogs, filter dialogs and menus are not here: each group header
// includes the one it carries, so a change to a list reaches only its users.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mesk::ordra_gui {

using Instant = std::chrono::steady_clock::time_point;

// Modifier bits as the application keeps them.
inline constexpr std::uint32_t kModShift = 0x4;
inline constexpr std::uint32_t kModControl = 0x20;
inline constexpr std::uint32_t kModAlt = 0x100;
inline constexpr std::uint32_t kModLogo = 0x800;

// Packed RGBA, red in the lowest byte.
using PackedColor = std::uint32_t;
constexpr PackedColor pack_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}
// A colour as four bytes: red, green, blue, alpha.
using Rgba8 = std::array<std::uint8_t, 4>;

// What a layer command addresses: the layer's own pixels or its mask.
enum class LayerEditTarget : std::uint8_t { Pixels = 0, Mask = 1 };

// What the colour selector popup edits; None means it is closed.
enum class ColorPickerTarget : std::uint8_t {
    Foreground = 0,
    Background = 1,
    ShapeFill = 2,
    ShapeStroke = 3,
    LayerStyle = 4,
    LayerStyleAlt = 5,
    BevelShadow = 6,
    Text = 7,
    None = 8,
};

// The brush engine's brush type (40 values); Default is 32.
enum class BrushType : std::uint32_t { Default = 32 };

// The anchor point of new text and the pivot of a text box.
enum class TextOrigin : std::uint8_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    Center = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// A Trim edge box: which edge (0 top, 1 bottom, 2 left, 3 right) and its new
// state.
struct TrimEdgeValue {
    std::size_t edge = 0;
    bool on = false;
};

// The fields of the Image menu's operation dialogs, in the order of their
// index byte.
enum class ImageDialogFieldIndex : std::uint8_t {
    ImageSizeResample = 0,
    CanvasSizeRelative = 1,
    ReduceColorsCount = 2,
    ReduceColorsPalette = 3,
    ReduceColorsDither = 4,
    VectorizeTracingMode = 5,
    VectorizeThreshold = 6,
    VectorizeSmoothing = 7,
    VectorizeSpeckleSize = 8,
    WaveletOperation = 9,
    WaveletScales = 10,
    WaveletStrength = 11,
    TrimBasedOn = 12,
    TrimSampleCorner = 13,
    TrimEdge = 14,
    ApplyImageSource = 15,
    ApplyImageChannel = 16,
    ApplyImageBlend = 17,
    ApplyImageOpacity = 18,
    ApplyImageInvert = 19,
    BitmapThreshold = 20,
    IndexedColors = 21,
    IndexedPalette = 22,
    IndexedDither = 23,
    VariablesName = 24,
    VariablesProperty = 25,
    VariablesDataPath = 26,
    VariablesDataSource = 27,
    VariablesHeaderRow = 28,
};

// One field of the Image menu's operation dialogs and the value in the form
// that field takes.
struct ImageDialogField {
    ImageDialogFieldIndex index = ImageDialogFieldIndex::ImageSizeResample;
    std::variant<std::uint8_t, std::uint16_t, std::uint32_t, float, std::size_t, std::string, bool, TrimEdgeValue>
        value;
};

// A picture read from the clipboard.
struct RgbaPicture {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace mesk::ordra_gui
