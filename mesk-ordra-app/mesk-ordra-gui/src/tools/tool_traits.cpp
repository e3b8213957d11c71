#include "tools/tool_traits.hpp"

#include "tools/tool_settings.hpp"

namespace mesk::ordra_gui {

float* tool_size_field(ToolSettings& s, engine_api::ToolKind kind) {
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

}  // namespace mesk::ordra_gui
