/*
 * Each struct carries one new value for a vector tool setting. The group variant gathers them, so
 * a single handler overload takes the whole set and picks its branch by the alternative held. A
 * new setting needs both its struct and a place in that variant, or this handler cannot receive
 * it.
 */
#pragma once
// Messages of one handler group: vector-shape tool settings (handled in panels/tool_settings/vector/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct SetVectorStrokeWidth {
    MESK_MESSAGE(205, SetVectorStrokeWidth);
    float value = 0;
};
struct SetVectorOpacity {
    MESK_MESSAGE(206, SetVectorOpacity);
    float value = 0;
};
struct SetVectorFill {
    MESK_MESSAGE(207, SetVectorFill);
    bool value = false;
};
struct SetVectorRadius {
    MESK_MESSAGE(208, SetVectorRadius);
    float value = 0;
};
struct SetVectorPoints {
    MESK_MESSAGE(209, SetVectorPoints);
    std::uint32_t value = 0;
};
struct SetVectorSides {
    MESK_MESSAGE(210, SetVectorSides);
    std::uint32_t value = 0;
};
// The field is named for its unit, unlike the plain value of the others.
struct SetVectorAngle {
    MESK_MESSAGE(211, SetVectorAngle);
    float degrees = 0;
};

}  // namespace msg

namespace group {
using VectorSettings = std::variant<msg::SetVectorStrokeWidth, msg::SetVectorOpacity, msg::SetVectorFill, msg::SetVectorRadius, msg::SetVectorPoints, msg::SetVectorSides, msg::SetVectorAngle>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::VectorSettings& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
