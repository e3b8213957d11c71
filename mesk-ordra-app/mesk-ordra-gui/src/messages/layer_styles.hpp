/*
 * Carries layer style edits as messages that name a style by a numeric kind and hold the new
 * value. Some also name the setting by a string, so one struct serves several settings. None holds
 * a layer id, so the layer to edit has to come from other state.
 */
#pragma once
// Messages of one handler group: layer styles (handled in panels/layer_styles/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

// The kind is std::uint32_t here but std::size_t in the other messages, so where std::size_t is 64
// bits, brace-initializing this from such a variable is a narrowing error without a cast.
struct ToggleLayerStyle {
    MESK_MESSAGE(89, ToggleLayerStyle);
    std::uint32_t kind = 0;
};
struct SelectLayerStyleKind {
    MESK_MESSAGE(90, SelectLayerStyleKind);
    std::size_t value = 0;
};
struct ApplyLayerStyleDialog { MESK_MESSAGE(91, ApplyLayerStyleDialog); };
struct CancelLayerStyleDialog { MESK_MESSAGE(92, CancelLayerStyleDialog); };
// The compiler cannot check the field string, so sender and handler must agree on its spelling.
struct SetLayerStyleNumber {
    MESK_MESSAGE(93, SetLayerStyleNumber);
    std::string field;
    std::size_t kind = 0;
    float value = 0;
};
struct SetLayerStyleBlendMode {
    MESK_MESSAGE(94, SetLayerStyleBlendMode);
    std::string mode;
    std::size_t kind = 0;
};
struct SetLayerStyleColor {
    MESK_MESSAGE(95, SetLayerStyleColor);
    std::size_t kind = 0;
    Rgba8 color{};
};
// Field and value are both strings, so swapping them still compiles. The kind comes last here but
// first in SetBevelShadowColor.
struct SetBevelText {
    MESK_MESSAGE(96, SetBevelText);
    std::string field;
    std::string value;
    std::size_t kind = 0;
};
struct SetBevelShadowColor {
    MESK_MESSAGE(97, SetBevelShadowColor);
    std::size_t kind = 0;
    Rgba8 color{};
};
struct SetBevelShadowBlendMode {
    MESK_MESSAGE(98, SetBevelShadowBlendMode);
    std::string mode;
    std::size_t kind = 0;
};
struct SetBevelShadowOpacity {
    MESK_MESSAGE(99, SetBevelShadowOpacity);
    std::size_t kind = 0;
    float value = 0;
};
struct OpenLayerStyleDialog { MESK_MESSAGE(110, OpenLayerStyleDialog); };
struct LayerStyleAdd { MESK_MESSAGE(111, LayerStyleAdd); };

}  // namespace msg

namespace group {
using LayerStyles = std::variant<msg::ToggleLayerStyle, msg::SelectLayerStyleKind, msg::ApplyLayerStyleDialog, msg::CancelLayerStyleDialog, msg::SetLayerStyleNumber, msg::SetLayerStyleBlendMode, msg::SetLayerStyleColor, msg::SetBevelText, msg::SetBevelShadowColor, msg::SetBevelShadowBlendMode, msg::SetBevelShadowOpacity, msg::OpenLayerStyleDialog, msg::LayerStyleAdd>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::LayerStyles& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
