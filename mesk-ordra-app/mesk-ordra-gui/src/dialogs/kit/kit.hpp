#pragma once
// The dialog kit: the pieces every modal dialog is built from. A frame lays a
// click-catching backdrop over the window and centres a card on it, moved by
// the dialog offset; the card's title bar is the drag handle. All of these
// are pure view functions of texts, elements, messages and a palette copy.

#include "dialogs/kit/frame.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/fwd.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/geometry.hpp>
#include <mesk/ui/style.hpp>

#include <array>
#include <string>
#include <utility>

namespace mesk::ordra_gui::dialogs {

// The card of every dialog; `opaque_background` forces the panel colour's
// alpha to 1 (the fixed-size frame).
ui::BoxStyle dialog_card_style(const ThemePalette& palette, bool opaque_background);
ui::BoxStyle dialog_title_bar_style(const ThemePalette& palette);
ui::BoxStyle dialog_backdrop_style();
// Accent at rest; 15 % toward white hovered; x0.85 pressed; alpha kept.
ui::ButtonStyle dialog_primary_button_style(ui::Color accent, ui::ButtonStatus status);
ui::ButtonStyle dialog_secondary_button_style(ui::Color control_bg, ui::Color border, ui::Color text,
                                              ui::ButtonStatus status);

// The seven colours of a selectable option button, in the order callers
// pass them.
struct OptionColors {
    ui::Color rest_fill;
    ui::Color hover_fill;
    ui::Color selected_fill;
    ui::Color rest_border;
    ui::Color hover_border;
    ui::Color hover_text;
    ui::Color rest_text;
};
ui::ButtonStyle option_button_style(const OptionColors& colors, bool selected, ui::ButtonStatus status);

// The full-window press catcher behind a card: it sends the ignored message,
// so a press outside the card reaches nothing under the dialog.
ui::Element dialog_backdrop();
// Centres the card in the room the layer is given (the canvas area) and moves
// it by (dx, dy), within that room.
ui::Element shift_element(ui::Element card, float dx, float dy);
// The (dx, dy) that puts a card of the given size where it hides least of
// `keep_visible`: centred in the room it opens in, or against the room's
// right or left edge, at its middle height (all in window pixels). A card
// with no room beside it stays centred.
std::pair<float, float> offset_clear_of(ui::Rect room, ui::Size card, ui::Rect keep_visible);
ui::Element dialog_title_bar(const std::string& title, const ThemePalette& palette, bool full_width,
                             float text_scale = 1.0f);
ui::Element dialog_titled_block(const std::string& title, ui::Element content, const ThemePalette& palette,
                                bool full_width, float text_scale = 1.0f);
// A card's content below its title: clipped to the card, scrolled when the
// window leaves the card less height than the content needs. `fill` for a
// card of fixed size, else the area takes the content's size.
ui::Element fitted_content(ui::Element content, bool fill);
// The part of a card over its buttons that gives way in a low window: as
// tall as it needs where there is room, else as tall as the buttons below
// leave it (at least kYieldingBodyLeast: lower, the whole card scrolls), and
// scrolled. The buttons stay in view.
inline constexpr float kYieldingBodyLeast = 60.0f;
ui::Element yielding_body(ui::Element content);
// A card as large as its content.
ui::Element dialog_frame(const std::string& title, ui::Element content, const ThemePalette& palette, float dx,
                         float dy);
// The same with the title at the frame's text size.
ui::Element dialog_frame(const std::string& title, ui::Element content, const Frame& frame);
// A card of that width, as tall as what it holds (at most the window, which
// then scrolls it), with the fixed card's opaque look.
ui::Element dialog_width_frame(const std::string& title, ui::Element content, const ThemePalette& palette, float width,
                               float dx, float dy);
ui::Element dialog_width_frame(const std::string& title, ui::Element content, float width, const Frame& frame);
// A card of exactly width x height.
ui::Element dialog_fixed_frame(const std::string& title, ui::Element content, const ThemePalette& palette,
                               float width, float height, float dx, float dy);
ui::Element dialog_fixed_frame(const std::string& title, ui::Element content, float width, float height,
                               const Frame& frame);
// The Image-menu dialogs' frame: the content above Cancel and Apply.
ui::Element image_menu_dialog_frame(const std::string& title, ui::Element content, const ThemePalette& palette,
                                    float dx, float dy);
// The same at the frame's text size, the card widening with it.
ui::Element image_menu_dialog_frame(const std::string& title, ui::Element content, const Frame& frame);
ui::Element dialog_primary_button(const std::string& label, ui::Msg message, const ThemePalette& palette);
ui::Element dialog_secondary_button(const std::string& label, ui::Msg message, const ThemePalette& palette);
// The buttons with their label at the frame's text size.
ui::Element dialog_primary_button(const std::string& label, ui::Msg message, const Frame& frame);
ui::Element dialog_secondary_button(const std::string& label, ui::Msg message, const Frame& frame);
// Reset, Cancel and Apply of a dialog that previews on the active layer; a
// layer that cannot take the change shows "Apply (layer locked)" in place of
// Apply.
ui::Element reset_cancel_apply(ui::Msg reset, ui::Msg apply, bool can_apply, const ThemePalette& palette);
ui::Element reset_cancel_apply(ui::Msg reset, ui::Msg apply, bool can_apply, const Frame& frame);
// An inert look-alike of the primary button, for an action that cannot be
// taken yet: the label muted on the control colour, nothing to press.
ui::Element dialog_inert_button(const std::string& label, const ThemePalette& palette);
ui::Element dialog_inert_button(const std::string& label, const Frame& frame);

}  // namespace mesk::ordra_gui::dialogs
