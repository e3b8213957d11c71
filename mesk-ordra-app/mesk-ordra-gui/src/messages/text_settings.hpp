/*
 * Carries the text tool's settings and text style to one handler, one setting per message. Size
 * and angle each have two forms, a finished float and the raw text of an input field, and both
 * forms have to end in the same setting.
 */
#pragma once
// Messages of one handler group: text tool settings and text style (handled in panels/tool_settings/text/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct SetTextSize {
    MESK_MESSAGE(82, SetTextSize);
    float value = 0;
};
struct TextSizeInput {
    MESK_MESSAGE(83, TextSizeInput);
    // Can be empty or incomplete while the user types, so it cannot be assumed to convert to a
    // number.
    std::string text;
};
struct SetTextColor {
    MESK_MESSAGE(84, SetTextColor);
    PackedColor rgba = 0;
};
struct SetTextAlignment {
    MESK_MESSAGE(85, SetTextAlignment);
    // The choice travels as a string, so a misspelt name compiles and shows up only when the
    // message is handled.
    std::string name;
};
struct SetTextFont {
    MESK_MESSAGE(212, SetTextFont);
    std::string name;
};
struct SetTextAngle {
    MESK_MESSAGE(213, SetTextAngle);
    float value = 0;
};
struct TextAngleInput {
    MESK_MESSAGE(214, TextAngleInput);
    std::string text;
};
struct SetTextOrigin {
    MESK_MESSAGE(215, SetTextOrigin);
    // Value-initialised to 0, which is TextOrigin::TopLeft.
    TextOrigin origin{};
};
struct SetTextOrientation {
    MESK_MESSAGE(216, SetTextOrientation);
    std::string name;
};
struct SetToolApplyToNewLayer {
    MESK_MESSAGE(224, SetToolApplyToNewLayer);
    bool value = false;
};

}  // namespace msg

namespace group {
using TextSettings = std::variant<msg::SetTextSize, msg::TextSizeInput, msg::SetTextColor, msg::SetTextAlignment, msg::SetTextFont, msg::SetTextAngle, msg::TextAngleInput, msg::SetTextOrigin, msg::SetTextOrientation, msg::SetToolApplyToNewLayer>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::TextSettings& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
