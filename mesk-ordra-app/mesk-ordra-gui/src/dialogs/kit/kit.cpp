/*
 * Assembles modal dialogs from style functions, buttons and frames, all without state of their
 * own. A frame wraps the content in a scroll area, puts the title bar above it, boxes both as a
 * card, shifts the card by the drag offset and stacks it over a backdrop that takes presses.
 * Overloads taking a bare palette build a Frame with the default text size and forward to the
 * Frame overload, so a change belongs in the latter. Presses leave as messages, among them the one
 * that starts a drag from the title bar.
 */
#include "dialogs/kit/kit.hpp"

#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"
#include "messages/preferences.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::dialogs {

namespace {

constexpr float kLineHeight = 1.3f;
constexpr float kButtonRadius = 6.0f;
// dialog_inert_button writes out this padding and the corner radius by hand, so a change here has
// to be made there too for the two to keep matching.
const ui::Padding kButtonPadding{8.0f, 16.0f, 8.0f, 16.0f};

// Moves each channel the fraction `f` of its way to 1, so a result stays in range for `f` from 0
// to 1: 0.4 at 0.15 becomes 0.4 + 0.6 * 0.15 = 0.49.
ui::Color lighten(ui::Color c, float f) {
    return {c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, c.a};
}

// Darkens for factors below 1: a channel of 0.4 at 0.85 becomes 0.34. Alpha is left out of the
// product, so a pressed button does not turn more transparent.
ui::Color scale(ui::Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

ui::Text kit_text(const std::string& s, float size) {
    return ui::text(s).size(size).line_height(ui::LineHeight::relative(kLineHeight));
}

}  // namespace

ui::BoxStyle dialog_card_style(const ThemePalette& palette, bool opaque_background) {
    ui::BoxStyle s;
    s.text_color = palette.text;
    s.background = opaque_background ? palette.panel_bg.with_alpha(1.0f) : palette.panel_bg;
    s.border = ui::Border{palette.border, 2.0f, ui::Radius(4.0f)};
    s.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.55f), ui::Vector{0.0f, 6.0f}, 24.0f};
    return s;
}

ui::BoxStyle dialog_title_bar_style(const ThemePalette& palette) {
    return bordered_box(palette.panel_bg, palette.border);
}

// Fully transparent, so the window under a dialog is not dimmed; the backdrop's work is done by
// the mouse area around it.
ui::BoxStyle dialog_backdrop_style() {
    ui::BoxStyle s;
    s.background = ui::Color::rgba(0, 0, 0, 0);
    return s;
}

// The text colour is worked out after the switch, from the fill just chosen, so it follows the
// lighter or darker accent. The fallback to the plain accent covers a status that set no fill.
ui::ButtonStyle dialog_primary_button_style(ui::Color accent, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    switch (status) {
    case ui::ButtonStatus::Hovered: s.background = lighten(accent, 0.15f); break;
    case ui::ButtonStatus::Pressed: s.background = scale(accent, 0.85f); break;
    case ui::ButtonStatus::Active:
    case ui::ButtonStatus::Disabled: s.background = accent; break;
    }
    s.text_color = text_on(s.background.value_or(accent));
    s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(kButtonRadius)};
    return s;
}

// At rest only the border outlines the button. Hovering shows the control colour at half its own
// alpha and pressing shows it whole, so a colour with alpha 0.8 goes from 0 to 0.4 to 0.8.
ui::ButtonStyle dialog_secondary_button_style(ui::Color control_bg, ui::Color border, ui::Color text,
                                              ui::ButtonStatus status) {
    ui::ButtonStyle s;
    switch (status) {
    case ui::ButtonStatus::Hovered: s.background = control_bg.with_alpha(control_bg.a * 0.5f); break;
    case ui::ButtonStatus::Pressed: s.background = control_bg; break;
    case ui::ButtonStatus::Active:
    case ui::ButtonStatus::Disabled: s.background = ui::Color::rgba(0, 0, 0, 0); break;
    }
    s.text_color = text;
    s.border = ui::Border{border, 1.0f, ui::Radius(kButtonRadius)};
    return s;
}

// Selection is tested before hovering, so a selected option looks the same under the pointer. An
// unselected option that is pressed takes the rest colours, since only Hovered has a branch.
ui::ButtonStyle option_button_style(const OptionColors& c, bool selected, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    if (selected) {
        s.background = c.selected_fill;
        s.text_color = text_on(c.selected_fill);
        s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(0.0f)};
    } else if (status == ui::ButtonStatus::Hovered) {
        s.background = c.hover_fill;
        s.text_color = c.hover_text;
        s.border = ui::Border{c.hover_border, 1.0f, ui::Radius(0.0f)};
    } else {
        s.background = c.rest_fill;
        s.text_color = c.rest_text;
        s.border = ui::Border{c.rest_border, 1.0f, ui::Radius(0.0f)};
    }
    return s;
}

// The filling space gives the mouse area the whole layer to cover; with a box of no size, presses
// beside the card would not land on it.
ui::Element dialog_backdrop() {
    ui::Element box = ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                          .width(ui::Length::fill())
                          .height(ui::Length::fill())
                          .style(dialog_backdrop_style());
    return ui::mouse_area(std::move(box)).on_press(msg::Ignored{}).on_right_press(msg::Ignored{});
}

ui::Element shift_element(ui::Element card, float dx, float dy) {
    // Filling spaces on both sides centre the card across; the row that
    // fills the height centres it down. A gap of 2|dx| (2|dy|) on one side
    // moves its centre by (dx, dy). The card is never given more room than
    // the window leaves, so a card taller than a small window scrolls what
    // it holds.
    const auto gap = [](float d, bool horizontal) {
        // Doubled because the filling spaces share what is left. With dx = 30, a 60 px gap stands
        // before the card and each filling space loses 30, so the card ends up 60 - 30 = 30 px to
        // the right. A negative offset puts the gap after the card instead, and zero leaves both
        // gaps empty.
        const ui::Length length = ui::Length::fixed(2.0f * std::abs(d));
        return horizontal ? ui::Space(length, ui::Length::shrink()) : ui::Space(ui::Length::shrink(), length);
    };
    ui::Element row = ui::row(ui::horizontal_space(), gap(dx > 0 ? dx : 0, true), std::move(card),
                              gap(dx < 0 ? dx : 0, true), ui::horizontal_space())
                          .width(ui::Length::fill())
                          .height(ui::Length::fill())
                          .align_y(ui::Alignment::Center);
    return ui::column(gap(dy > 0 ? dy : 0, false), std::move(row), gap(dy < 0 ? dy : 0, false))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

// Tries three places, centred, right and left, and measures how much of `keep_visible` the card
// would cover in each. Only the horizontal offset is ever changed; the second value returned is 0.
std::pair<float, float> offset_clear_of(ui::Rect room, ui::Size card, ui::Rect keep_visible) {
    constexpr float kMargin = 8.0f;
    // The farthest the centred card can move sideways and still keep the margin. A 400 px card in
    // a 1000 px room gets 300 - 8 = 292, so its left edge goes from 300 to 592 or to 8.
    const float spare = (room.width - card.width) / 2.0f - kMargin;
    // Written as a negation so that a NaN size also falls back to the centre.
    if (!(spare > 0.0f)) return {0.0f, 0.0f};
    // A card taller than the room is shrunk to it.
    card.height = std::min(card.height, room.height);
    const ui::Point centred{room.x + (room.width - card.width) / 2.0f, room.y + (room.height - card.height) / 2.0f};
    const auto hidden = [&](float dx) {
        // No common rectangle means nothing is hidden, which counts as an area of 0.
        const auto common = ui::Rect{centred.x + dx, centred.y, card.width, card.height}.intersection(keep_visible);
        return common ? common->width * common->height : 0.0f;
    };
    float best = 0.0f;
    float least = hidden(0.0f);
    // The strict comparison lets the centre win ties, and the right side win over an equal left.
    // For the 400 px card above, 300 px high, and a region of the same height and position from x
    // = 600 to 1000, the centre hides 100 * 300 = 30000, the right 392 * 300 = 117600 and the left
    // 0, so -292 is returned.
    for (float dx : {spare, -spare}) {
        if (const float h = hidden(dx); h < least) {
            best = dx;
            least = h;
        }
    }
    return {best, 0.0f};
}

ui::Element dialog_title_bar(const std::string& title, const ThemePalette& palette, bool full_width, float text_scale) {
    // A title wider than its card ends in "…".
    const float size = 15.0f * text_scale;
    ui::Element label =
        kit_text(title, size).font(ui::Font::generic(ui::Font::Family::SansSerif)).color(palette.text).elide();
    // The bar grows with its text but does not drop below 30 px: scale 1 gives 15 + 15 = 30, scale
    // 1.4 gives 21 + 15 = 36.
    ui::Container box = ui::container(std::move(label))
                            .height(ui::Length::fixed(std::max(30.0f, size + 15.0f)))
                            .padding(ui::Padding(2.0f, 8.0f, 2.0f, 8.0f))
                            .align_x(ui::Alignment::Start)
                            .align_y(ui::Alignment::Center)
                            .style(dialog_title_bar_style(palette));
    // Left out for cards sized by their content, where the bar keeps to its title's width.
    if (full_width) box.width(ui::Length::fill());
    return ui::mouse_area(std::move(box)).on_press(msg::DialogDragStart{});
}

// The bar stays outside `content`, so when a frame passes in a scroll area the title, and with it
// the drag handle, does not scroll away.
ui::Element dialog_titled_block(const std::string& title, ui::Element content, const ThemePalette& palette,
                                bool full_width, float text_scale) {
    return ui::column(dialog_title_bar(title, palette, full_width, text_scale), std::move(content)).spacing(0.0f);
}

ui::Element fitted_content(ui::Element content, bool fill) {
    auto area = ui::scrollable(std::move(content)).fit(true).bar_width(6.0f).scroller_width(6.0f);
    // Of the frames here only dialog_fixed_frame asks for this, as its card has a set height to
    // fill.
    if (fill) area.width(ui::Length::fill()).height(ui::Length::fill());
    return area;
}

ui::Element yielding_body(ui::Element content) {
    return ui::scrollable(std::move(content))
        .fit(true)
        .width(ui::Length::fill())
        .min_height(kYieldingBodyLeast)
        .bar_width(6.0f)
        .scroller_width(6.0f);
}

ui::Element dialog_frame(const std::string& title, ui::Element content, const ThemePalette& palette, float dx,
                         float dy) {
    // The Frame made here keeps the default text size of 14, so texts come out unscaled.
    return dialog_frame(title, std::move(content), Frame{palette, dx, dy});
}

ui::Element dialog_frame(const std::string& title, ui::Element content, const Frame& frame) {
    const ThemePalette& palette = frame.palette;
    // `frame.text(1.0f)` gives the bare ratio to the default text size: at 21 it is 1.5, which
    // makes the title 22.5 px. The panel colour keeps its own alpha in this frame, unlike in the
    // two sized ones.
    ui::Element card = ui::container(dialog_titled_block(title, fitted_content(std::move(content), false), palette,
                                                         false, frame.text(1.0f)))
                           .padding(ui::Padding(1.0f))
                           .style(dialog_card_style(palette, false));
    // Later layers lie on top, so the backdrop has to come first; the other way round it would
    // catch the presses meant for the card.
    return ui::stack(dialog_backdrop(), shift_element(std::move(card), frame.dx, frame.dy))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element dialog_width_frame(const std::string& title, ui::Element content, const ThemePalette& palette, float width,
                               float dx, float dy) {
    return dialog_width_frame(title, std::move(content), width, Frame{palette, dx, dy});
}

ui::Element dialog_width_frame(const std::string& title, ui::Element content, float width, const Frame& frame) {
    const ThemePalette& palette = frame.palette;
    // The title bar can fill the width here because the card around it has a fixed one.
    ui::Element card = ui::container(dialog_titled_block(title, fitted_content(std::move(content), false), palette,
                                                         true, frame.text(1.0f)))
                           .width(ui::Length::fixed(width))
                           .style(dialog_card_style(palette, true));
    return ui::stack(dialog_backdrop(), shift_element(std::move(card), frame.dx, frame.dy))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element dialog_fixed_frame(const std::string& title, ui::Element content, const ThemePalette& palette,
                               float width, float height, float dx, float dy) {
    return dialog_fixed_frame(title, std::move(content), width, height, Frame{palette, dx, dy});
}

ui::Element dialog_fixed_frame(const std::string& title, ui::Element content, float width, float height,
                               const Frame& frame) {
    const ThemePalette& palette = frame.palette;
    ui::Element inner = ui::container(dialog_titled_block(title, fitted_content(std::move(content), true), palette,
                                                          true, frame.text(1.0f)))
                            .width(ui::Length::fill())
                            .height(ui::Length::fill());
    // The outer box sets the size and the inner one fills it, which hands the scroll area a
    // definite height.
    ui::Element card = ui::container(std::move(inner))
                           .width(ui::Length::fixed(width))
                           .height(ui::Length::fixed(height))
                           .style(dialog_card_style(palette, true));
    return ui::stack(dialog_backdrop(), shift_element(std::move(card), frame.dx, frame.dy))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element image_menu_dialog_frame(const std::string& title, ui::Element content, const ThemePalette& palette,
                                    float dx, float dy) {
    return image_menu_dialog_frame(title, std::move(content), Frame{palette, dx, dy});
}

ui::Element image_menu_dialog_frame(const std::string& title, ui::Element content, const Frame& frame) {
    ui::Element buttons = ui::row(dialog_secondary_button("Cancel", msg::CloseDialog{}, frame),
                                  dialog_primary_button("Apply", msg::ApplyImageDialog{}, frame))
                              .spacing(12.0f);
    // The buttons are part of the body that dialog_frame scrolls, so in a low window they scroll
    // along with the content. The width follows the text: 430 px at size 14, 645 px at 21.
    ui::Element body = ui::column(std::move(content), ui::Rule::horizontal(1.0f), std::move(buttons))
                           .spacing(10.0f)
                           .width(ui::Length::fixed(frame.text(430.0f)))
                           .padding(ui::Padding(16.0f));
    return dialog_frame(title, std::move(body), frame);
}

ui::Element dialog_primary_button(const std::string& label, ui::Msg message, const ThemePalette& palette) {
    return dialog_primary_button(label, std::move(message), Frame{palette});
}

ui::Element dialog_primary_button(const std::string& label, ui::Msg message, const Frame& frame) {
    const ui::Color accent = frame.palette.accent;
    // The style function is called again for later states of the button, so it captures the colour
    // by value and not the caller's frame.
    return ui::button(kit_text(label, frame.text(12.0f)).color(text_on(accent)))
        .padding(kButtonPadding)
        .on_press(std::move(message))
        .style([accent](ui::ButtonStatus s) { return dialog_primary_button_style(accent, s); });
}

ui::Element reset_cancel_apply(ui::Msg reset, ui::Msg apply, bool can_apply, const ThemePalette& palette) {
    return reset_cancel_apply(std::move(reset), std::move(apply), can_apply, Frame{palette});
}

ui::Element reset_cancel_apply(ui::Msg reset, ui::Msg apply, bool can_apply, const Frame& frame) {
    ui::Row buttons;
    buttons.spacing(8.0f);
    buttons.push(dialog_secondary_button("Reset", std::move(reset), frame));
    buttons.push(dialog_secondary_button("Cancel", msg::CloseDialog{}, frame));
    // When the layer cannot take the change, `apply` is dropped and plain text takes its place, so
    // nothing can send it; Reset and Cancel still work.
    if (can_apply) buttons.push(dialog_primary_button("Apply", std::move(apply), frame));
    else
        buttons.push(ui::container(ui::text("Apply (layer locked)")
                                       .font(ui::Font::generic(ui::Font::Family::SansSerif))
                                       .size(frame.text(12.0f)))
                         .padding(ui::Padding(8.0f, 12.0f, 8.0f, 12.0f)));
    return buttons;
}

ui::Element dialog_inert_button(const std::string& label, const ThemePalette& palette) {
    return dialog_inert_button(label, Frame{palette});
}

ui::Element dialog_inert_button(const std::string& label, const Frame& frame) {
    ui::BoxStyle inert;
    inert.background = frame.palette.hover_bg;
    inert.border.radius = ui::Radius(6.0f);
    // A container and not a disabled button, so it has no press handler and no hover look.
    return ui::container(ui::text(label).size(frame.text(12.0f)).color(frame.palette.text_muted))
        .padding(ui::Padding(8.0f, 16.0f, 8.0f, 16.0f))
        .style(inert);
}

ui::Element dialog_secondary_button(const std::string& label, ui::Msg message, const ThemePalette& palette) {
    return dialog_secondary_button(label, std::move(message), Frame{palette});
}

ui::Element dialog_secondary_button(const std::string& label, ui::Msg message, const Frame& frame) {
    // Copied into locals so that `[=]` captures three colours and not a reference to the frame.
    const ui::Color control_bg = frame.palette.hover_bg;
    const ui::Color border = frame.palette.border;
    const ui::Color text = frame.palette.text;
    return ui::button(kit_text(label, frame.text(12.0f)).color(text))
        .padding(kButtonPadding)
        .on_press(std::move(message))
        .style([=](ui::ButtonStatus s) { return dialog_secondary_button_style(control_bg, border, text, s); });
}

}  // namespace mesk::ordra_gui::dialogs
