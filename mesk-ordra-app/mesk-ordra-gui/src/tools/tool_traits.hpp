#pragma once
// What the application needs to know of each tool, in one table: its family,
// whether it paints (and so needs a paintable layer), whether it is refused
// while a layer mask is being edited, which size setting it has, and whether
// the 16 ms stroke timer runs while it strokes.

#include <mesk/protocol/tool.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

namespace mesk::ordra_gui {

struct ToolSettings;

enum class ToolFamily : std::uint8_t {
    Brush,         // Pen, Brush, Eraser, Spray: dabs through the engine's stroke
    Recolor,
    Fill,          // FloodFill
    Eyedropper,
    Shape,         // the fifteen vector shapes and CustomShape
    VectorSelect,
    Text,
    Selection,     // Select, MagicWand, Lasso, PolygonSelect
    Gradient,
    Move,
    Crop,
    Retouch,       // RedEyeRemoval, SpotRemoval
    Smart,         // SmartPatch, AiObjectRemoval, SmartSelect, VisionSelect
    Clone,         // CloneStamp
};

// The tool settings field that holds a tool's size.
enum class SizeSetting : std::uint8_t { None, Pen, Brush, Eraser, SprayRadius, Recolor, RedEye, Spot, Clone };

struct ToolTraits {
    ToolFamily family;
    // Works on the active layer's pixels: refused on a locked or hidden layer;
    // on a vector or text layer a new raster layer takes the paint.
    bool needs_paintable;
    // Refused with a notice while a layer mask is being edited.
    bool refused_on_mask;
    // The size a Shift-drag resizes, and whether choosing the tool copies it
    // into the live brush size (tools with a size of their own).
    SizeSetting size_setting;
    bool own_size;
    // A stroke with this tool recomposites on the 16 ms timer.
    bool stroke_timer;
};

namespace detail {
using protocol::ToolKind;
constexpr std::size_t kToolKindCount = static_cast<std::size_t>(ToolKind::CustomShape) + 1;

constexpr ToolTraits traits_of(ToolKind k) {
    using F = ToolFamily;
    using S = SizeSetting;
    switch (k) {
    // The Pen paints at its own size, as the Spray does: the size controls
    // show and change that size while it is the tool.
    case ToolKind::Pen: return {F::Brush, true, false, S::Pen, true, true};
    case ToolKind::Brush: return {F::Brush, true, false, S::Brush, false, true};
    case ToolKind::Eraser: return {F::Brush, true, false, S::Eraser, false, true};
    case ToolKind::Spray: return {F::Brush, true, false, S::SprayRadius, true, true};
    case ToolKind::Recolor: return {F::Recolor, true, true, S::Recolor, true, true};
    case ToolKind::FloodFill: return {F::Fill, true, false, S::None, false, false};
    case ToolKind::Eyedropper: return {F::Eyedropper, false, false, S::None, false, false};
    case ToolKind::VectorSelect: return {F::VectorSelect, false, false, S::None, false, false};
    case ToolKind::Text: return {F::Text, false, false, S::None, false, false};
    case ToolKind::Select:
    case ToolKind::MagicWand:
    case ToolKind::Lasso:
    case ToolKind::PolygonSelect: return {F::Selection, false, false, S::None, false, false};
    case ToolKind::Gradient: return {F::Gradient, true, false, S::None, false, false};
    case ToolKind::Move: return {F::Move, false, false, S::None, false, false};
    case ToolKind::Crop: return {F::Crop, false, false, S::None, false, false};
    // The retouch tools mend a picture's colours, which a mask has none of.
    case ToolKind::RedEyeRemoval: return {F::Retouch, false, true, S::RedEye, true, false};
    case ToolKind::SpotRemoval: return {F::Retouch, false, true, S::Spot, true, false};
    case ToolKind::SmartPatch:
    case ToolKind::AiObjectRemoval:
    case ToolKind::SmartSelect:
    case ToolKind::VisionSelect: return {F::Smart, true, false, S::None, false, false};
    case ToolKind::CloneStamp: return {F::Clone, true, true, S::Clone, true, true};
    default: return {F::Shape, false, false, S::None, false, false};  // the vector shapes and CustomShape
    }
}

constexpr std::array<ToolTraits, kToolKindCount> make_traits_table() {
    std::array<ToolTraits, kToolKindCount> t{};
    for (std::size_t i = 0; i < kToolKindCount; ++i) t[i] = traits_of(static_cast<ToolKind>(i));
    return t;
}
inline constexpr auto kToolTraits = make_traits_table();
}  // namespace detail

constexpr const ToolTraits& tool_traits(protocol::ToolKind kind) {
    return detail::kToolTraits[static_cast<std::size_t>(kind)];
}
constexpr const ToolTraits& tool_traits(const protocol::Tool& tool) { return tool_traits(tool.kind); }
constexpr bool is_family(protocol::ToolKind kind, ToolFamily family) { return tool_traits(kind).family == family; }
// The fifteen vector shape tools, VectorLine to VectorArrow4 (the Shape family
// but for CustomShape).
constexpr bool is_vector_shape_tool(protocol::ToolKind kind) {
    return kind >= protocol::ToolKind::VectorLine && kind <= protocol::ToolKind::VectorArrow4;
}

// The field of `settings` that holds a tool's size; null for tools without one.
float* tool_size_field(ToolSettings& settings, protocol::ToolKind kind);
const float* tool_size_field(const ToolSettings& settings, protocol::ToolKind kind);

}  // namespace mesk::ordra_gui
