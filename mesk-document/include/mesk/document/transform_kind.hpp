#pragma once
// Arguments of the whole-document transforms.

#include <cstdint>

namespace mesk::document {

// Resampling kernels of Image Size: box (support 0), triangle (1),
// Catmull-Rom (2), Lanczos windowed sinc (3).
enum class ResampleFilter : std::uint8_t { NearestNeighbor = 0, Bilinear = 1, Bicubic = 2, Lanczos3 = 3 };

// Where the old content sits on one axis of a resized canvas.
enum class CanvasAnchor : std::uint8_t { Start = 0, Center = 1, End = 2 };

enum class DocumentTransformKind : std::uint8_t {
    Rotate90Clockwise = 0,
    Rotate90Counterclockwise = 1,
    Rotate180 = 2,
    FlipHorizontal = 3,
    FlipVertical = 4,
};

// Any byte outside the enumeration resamples with Lanczos 3.
inline ResampleFilter resample_filter_from_byte(std::uint8_t b) {
    return b <= 3 ? static_cast<ResampleFilter>(b) : ResampleFilter::Lanczos3;
}

}  // namespace mesk::document
