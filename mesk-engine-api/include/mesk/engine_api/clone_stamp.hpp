#pragma once
// Clone stamp records: the user's settings, the per-engine source and stroke
// state, and the result codes of the clone operations.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::engine_api {

struct CloneStampSettings {
    float size = 40.0f;     // dab diameter at pressure 1
    float opacity = 1.0f;   // coverage ceiling of one stroke
    float hardness = 1.0f;  // kept for the panel; the dab uses `smooth`
    float smooth = 0.0f;    // share of the radius that fades out
    float color_variation_amount = 0.0f;
    bool aligned = true;
    bool mirror_x = false;
    bool mirror_y = false;
    bool color_match = false;
    bool snapshot_on_ctrl_alt_only = false;
    bool operator==(const CloneStampSettings&) const = default;
};

// Result codes; Ok (8) is success.
enum class CloneStampError : std::uint8_t {
    NoSource = 0,
    SourceOutsideCanvas = 1,
    NotEditableRaster = 2,
    MaskEditing = 3,
    StrokeAlreadyActive = 4,
    StrokeNotActive = 5,
    DimensionMismatch = 6,
    EngineFailure = 7,
    Ok = 8,
};

// The text the application shows for a code; `engine_code` fills EngineFailure.
std::string clone_stamp_error_text(CloneStampError code, int engine_code = 0);

struct PointF2 {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PointF2&) const = default;
};

// Hue in turns, saturation and lightness in 0..1.
struct HslOffsets {
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
    bool operator==(const HslOffsets&) const = default;
};

struct CloneStampState {
    std::optional<std::uint64_t> stroke_layer;  // present while a clone stroke is active
    std::optional<PointF2> last_point;
    float last_pressure = 0.0f;
    std::shared_ptr<const PixelBytes> source_snapshot;  // RGBA8 composite
    std::uint64_t stroke_count = 0;
    std::uint64_t dab_count = 0;
    std::optional<PointF2> source_point;
    std::optional<PointF2> aligned_origin;
    std::optional<PointF2> stroke_origin;
    CloneStampSettings settings;
    std::uint32_t snapshot_width = 0;
    std::uint32_t snapshot_height = 0;
    float spacing_remainder = 0.0f;
    HslOffsets color_offsets;
    bool saved_modified = false;
};

// Colour helpers of the clone stamp, on packed RGBA8 values (red lowest).
std::uint32_t sample_average_color(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                   float x, float y);
HslOffsets color_match_offsets(std::uint32_t source, std::uint32_t target);
std::uint32_t shift_hsl(std::uint32_t color, const HslOffsets& offsets);

}  // namespace mesk::engine_api
