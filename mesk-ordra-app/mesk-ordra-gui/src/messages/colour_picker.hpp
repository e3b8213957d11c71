/*
 * Defines the messages of the colour pickers. Opening the selector names what the colour is for,
 * later messages bring picks, hex text or a new target, and a close message ends it. All of them
 * pass through one variant to handle().
 */
#pragma once
// Messages of one handler group: colour pickers (handled in panels/color_picker/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct OpenStyleColorPicker {
    MESK_MESSAGE(100, OpenStyleColorPicker);
    std::size_t style_kind = 0;
};
// Same field as OpenStyleColorPicker; only the type says that the shadow colour is meant.
struct OpenBevelShadowColorPicker {
    MESK_MESSAGE(101, OpenBevelShadowColorPicker);
    std::size_t style_kind = 0;
};
struct CloseStyleColorPicker { MESK_MESSAGE(102, CloseStyleColorPicker); };
struct OpenColorSelector {
    MESK_MESSAGE(103, OpenColorSelector);
    ColorPickerTarget target = ColorPickerTarget::None;
    std::size_t style_kind = 0;
    // The braces value-initialise the colour, so a message built without one holds no
    // indeterminate bytes.
    Rgba8 color{};
};
struct CloseColorSelector { MESK_MESSAGE(104, CloseColorSelector); };
struct SetColorSelectorMode {
    MESK_MESSAGE(105, SetColorSelectorMode);
    std::size_t value = 0;
};
// Carries raw text, which may be incomplete while the user is typing; it is not parsed before it
// reaches the handler.
struct ColorSelectorHexInput {
    MESK_MESSAGE(106, ColorSelectorHexInput);
    std::string text;
};
struct ColorSelectorPick {
    MESK_MESSAGE(107, ColorSelectorPick);
    Rgba8 color{};
};
struct ColorSelectorSetSecondary {
    MESK_MESSAGE(108, ColorSelectorSetSecondary);
    Rgba8 color{};
};
// Sends no colour, unlike OpenColorSelector, so the handler has to find the new target's colour
// itself.
struct ColorSelectorSwitchTarget {
    MESK_MESSAGE(109, ColorSelectorSwitchTarget);
    ColorPickerTarget target = ColorPickerTarget::None;
    std::size_t style_kind = 0;
};

}  // namespace msg

namespace group {
using ColourPicker = std::variant<msg::OpenStyleColorPicker, msg::OpenBevelShadowColorPicker, msg::CloseStyleColorPicker, msg::OpenColorSelector, msg::CloseColorSelector, msg::SetColorSelectorMode, msg::ColorSelectorHexInput, msg::ColorSelectorPick, msg::ColorSelectorSetSecondary, msg::ColorSelectorSwitchTarget>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::ColourPicker& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
