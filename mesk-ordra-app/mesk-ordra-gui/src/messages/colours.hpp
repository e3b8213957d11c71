/*
 * Defines the messages for the primary and secondary colours and the palette, plus two that are
 * not about colour: dismissing popups and refreshing custom shapes. All reach handle() through the
 * Colours variant. Colours travel as PackedColor, not as the Rgba8 of the colour picker messages.
 */
#pragma once
// Messages of one handler group: colours and palette (handled in panels/color_picker/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct DismissPopups { MESK_MESSAGE(4, DismissPopups); };
struct SetPrimaryColor {
    MESK_MESSAGE(5, SetPrimaryColor);
    PackedColor rgba = 0;
};
struct SetSecondaryColor {
    MESK_MESSAGE(6, SetSecondaryColor);
    PackedColor rgba = 0;
};
struct PreviewPrimaryColor {
    MESK_MESSAGE(7, PreviewPrimaryColor);
    PackedColor rgba = 0;
};
// Carries no colour: PreviewPrimaryColor brings the candidates, so a commit has to rely on what
// the App already holds.
struct CommitPrimaryColor { MESK_MESSAGE(8, CommitPrimaryColor); };
struct SwapColors { MESK_MESSAGE(9, SwapColors); };
struct ResetColors { MESK_MESSAGE(10, ResetColors); };
struct SetColorPaletteMode {
    MESK_MESSAGE(11, SetColorPaletteMode);
    std::size_t mode = 0;
};
struct ToggleColorHistory { MESK_MESSAGE(12, ToggleColorHistory); };
struct RefreshCustomShapes { MESK_MESSAGE(13, RefreshCustomShapes); };

}  // namespace msg

namespace group {
using Colours = std::variant<msg::DismissPopups, msg::SetPrimaryColor, msg::SetSecondaryColor, msg::PreviewPrimaryColor, msg::CommitPrimaryColor, msg::SwapColors, msg::ResetColors, msg::SetColorPaletteMode, msg::ToggleColorHistory, msg::RefreshCustomShapes>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Colours& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
