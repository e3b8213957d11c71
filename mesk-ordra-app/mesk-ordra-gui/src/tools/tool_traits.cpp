/*
 * Finds the settings field that holds a tool's size through the size_setting of its traits row.
 * The pointer leads into the caller's record; tools marked None get null.
 */
#include "tools/tool_traits.hpp"

#include "tools/tool_settings.hpp"

#include <utility>

namespace mesk::ordra_gui {

const float* tool_size_field(const ToolSettings& s, protocol::ToolKind kind) {
    switch (tool_traits(kind).size_setting) {
    case SizeSetting::Pen: return &s.pen_size;
    case SizeSetting::Brush: return &s.brush.size;
    case SizeSetting::Eraser: return &s.eraser_size;
    case SizeSetting::SprayRadius: return &s.spray_radius;
    case SizeSetting::Recolor: return &s.recolor_size;
    case SizeSetting::RedEye: return &s.red_eye_size;
    case SizeSetting::Spot: return &s.spot_size;
    case SizeSetting::Clone: return &s.clone_size;
    case SizeSetting::None: break;
    }
    return nullptr;
}

// The as_const call picks the const overload, as this one would otherwise call itself; the cast
// drops only the const added here.
float* tool_size_field(ToolSettings& s, protocol::ToolKind kind) {
    return const_cast<float*>(tool_size_field(std::as_const(s), kind));
}

}  // namespace mesk::ordra_gui
