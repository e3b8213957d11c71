/*
 * Builds the palette panel as a widget tree from one PaletteInput, keeping nothing between calls:
 * a change leaves as a message, and the next call shows its result. palette_panel_view puts the
 * swatches, the alpha slider, the mode tabs, the grid or the HSL sliders and the recent colours
 * into one scrolling column, and lays the wheel card over it in Wheel mode. The callbacks work
 * from copies of the colour taken when the tree was built, so an edit starts from the colour on
 * show. Several sizes are worked out from the text metrics, so that large text widens, wraps or
 * heightens a block instead of being cut.
 */
#include "panels/color_picker/view.hpp"

#include "assets/assets.hpp"
#include "panels/color_picker/grid.hpp"
#include "panels/color_picker/hex.hpp"
#include "panels/color_picker/hsl.hpp"
#include "panels/color_picker/styles.hpp"
#include "panels/color_picker/wheel.hpp"
#include "messages/colours.hpp"
#include "widget_messages/converters.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/protocol/color.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::color_picker {

namespace {

namespace wm = widget_messages;

constexpr ui::Length kFill = ui::Length::fill();
// Sets the swatches in a row, the length of the collapsed history and the row count in both height
// sums, so these stay in step when it changes.
constexpr std::size_t kPerRow = 8;
// An upper bound on the size slider text may shrink to; a smaller small_text_size lowers it
// further.
constexpr float kLeastSliderText = 12.0f;

Rgba8 bytes(PackedColor c) { return protocol::unpack_color(c); }

ui::Text label(std::string text, float size, const UiMetrics& m) { return ui::text(std::move(text)).size(size).font(m.font); }

ui::Element empty_box(float side, ui::BoxStyle style) {
    return ui::container(ui::Space(ui::Length::fixed(side), ui::Length::fixed(side)))
        .width(ui::Length::fixed(side))
        .height(ui::Length::fixed(side))
        .style(style);
}

// `path` names an embedded asset. The icon takes the theme's text colour, so it follows a theme
// change.
ui::Element icon_button(const char* path, ui::Msg message, const ThemePalette& palette) {
    return ui::button(ui::svg(embedded_asset(path))
                          .width(ui::Length::fixed(14))
                          .height(ui::Length::fixed(14))
                          .tint(palette.text))
        .width(ui::Length::fixed(28))
        .height(ui::Length::fixed(28))
        .padding(ui::Padding(4.0f))
        .on_press(std::move(message));
}

// A slider in the panel's metrics, P + 12 high.
template <class F>
ui::Element slider(const PaletteInput& in, std::string name, float value, std::pair<float, float> range, float step,
                   std::string unit, F on_change) {
    // The plain style comes first because the lines below overwrite its font, text sizes and
    // height with the panel's.
    ui::ValueSliderStyle style = plain_slider_style(in.palette);
    style.font = in.metrics.font;
    style.text_size = in.metrics.panel_text_size;
    // Large text shrinks before the name is cut: "Saturation" stays whole
    // in a narrow pane.
    style.min_text_size = std::min(in.metrics.small_text_size, kLeastSliderText);
    style.height = in.metrics.panel_text_size + 12.0f;
    return ui::ValueSlider(std::move(name), value, range, step, std::move(unit), 0, std::move(style),
                           std::move(on_change));
}

// At size 12 the digits need ceil(44.64) + 16 = 61, so the least width of 62 holds; at size 14 the
// width is 53 + 16 = 69.
ui::Element hex_field(const PaletteInput& in) {
    const float size = in.metrics.panel_text_size - 1.0f;
    const Rgba8 primary = in.primary;
    // Wide enough for six monospace digits and the field's padding.
    const float field = std::max(62.0f, std::ceil(6.0f * 0.62f * size) + 16.0f);
    // A draft wins over the formatted colour, so a half-typed value is not replaced while the
    // panel is rebuilt. Six digits carry no alpha, so the current alpha goes along with the
    // callback.
    return ui::row(label("Hex:", size, in.metrics), ui::text_input("#", in.hex_draft ? *in.hex_draft : hex_rgb(primary))
                                                        .font(ui::Font::monospace())
                                                        .size(size)
                                                        .width(ui::Length::fixed(field))
                                                        .on_input(on_hex_input(primary[3])))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

// The swatches with swap and reset, and the hex field beside them where the
// pane is wide enough (under them in a narrow pane), so the recent colours
// stay in view in a short pane.
ui::Element colour_row(const PaletteInput& in) {
    ui::BoxStyle primary = swatch_button_style(in.primary);
    primary.border = {ui::Color::rgb(0.4f, 0.4f, 0.4f), 1.0f, ui::Radius(2.0f)};
    // Copied after the border is set, so both swatches share it and differ only in background and
    // size.
    ui::BoxStyle secondary = primary;
    secondary.background = style_color(in.secondary);
    ui::Element swatches = ui::row(empty_box(26, primary), empty_box(22, secondary),
                                   icon_button("icons/color-swap.svg", msg::SwapColors{}, in.palette),
                                   icon_button("icons/color-reset.svg", msg::ResetColors{}, in.palette))
                               .spacing(4.0f)
                               .align_y(ui::Alignment::Center);
    return ui::wrap(std::move(swatches), hex_field(in)).spacing(6.0f).line_spacing(4.0f);
}

ui::Element alpha_card(const PaletteInput& in) {
    const Rgba8 primary = in.primary;
    // The slider works on a fraction, so a byte of 51 shows as 0.2. Its callback outlives this
    // call and therefore holds its own copy of the colour, not the reference `in`.
    ui::Element alpha = slider(in, "Alpha", primary[3] / 255.0f, {0.0f, 1.0f}, 0.01f, "%",
                               [primary](float v) { return wm::palette_alpha_message(primary, v); });
    return ui::container(std::move(alpha))
        .width(kFill)
        .padding(ui::Padding(3.0f))
        .style(palette_card_style(in.palette));
}

ui::Element mode_tabs(const PaletteInput& in) {
    const float s = in.metrics.small_text_size;
    const std::size_t mode = in.mode;
    // The width is known only at layout, so the tabs are built in a callback. It captures values,
    // the palette included, because `in` may be gone by then.
    return ui::ShrinkResponsive(
        [s, mode, palette = in.palette](ui::Size size) { return mode_tab_row(mode, s, size.width, palette); });
}

ui::Element hsl_sliders(const PaletteInput& in) {
    // All three sliders start from this one conversion of the primary colour. Hue is in degrees,
    // saturation and lightness are fractions from 0 to 1.
    const Hsl hsl = rgb_to_hsl(in.primary[0], in.primary[1], in.primary[2]);
    const std::uint8_t alpha = in.primary[3];
    // Makes the callback for one component. The message builder gets the three values on show,
    // which of them moved and its new value, so the other two and the alpha can be carried over.
    const auto on = [hsl, alpha](wm::HslComponent moved) {
        return [hsl, alpha, moved](float v) {
            return wm::hsl_slider_message(wm::ColorSliderTarget::ColorPalette, hsl.hue, hsl.saturation, hsl.lightness,
                                          alpha, moved, v);
        };
    };
    return ui::column(slider(in, "Hue", hsl.hue, {0.0f, 360.0f}, 1.0f, "°", on(wm::HslComponent::Hue)),
                      slider(in, "Saturation", hsl.saturation, {0.0f, 1.0f}, 0.01f, "%", on(wm::HslComponent::Saturation)),
                      slider(in, "Lightness", hsl.lightness, {0.0f, 1.0f}, 0.01f, "%", on(wm::HslComponent::Lightness)))
        .spacing(2.0f);
}

// A left press takes the colour as primary, a right press as secondary. The highlight compares all
// four bytes, so a swatch with the same RGB but another alpha is not marked as current.
ui::Element recent_cell(Rgba8 color, Rgba8 primary) {
    const PackedColor packed = pack_rgba(color[0], color[1], color[2], color[3]);
    return ui::mouse_area(empty_box(18, recent_swatch_style(color, color == primary)))
        .on_press(msg::SetPrimaryColor{packed})
        .on_right_press(msg::SetSecondaryColor{packed})
        .interaction(ui::Interaction::Pointer);
}

ui::Element recent_colours(const PaletteInput& in) {
    const float s = in.metrics.small_text_size;
    // With 11 colours stored this is 8 when collapsed and 11 when expanded; expanding stops at 16.
    const std::size_t shown = std::min(in.recent.size(), in.history_expanded ? std::size_t{16} : kPerRow);
    // Without colours the note shares the header's line, or takes the next
    // one whole where large text leaves no room beside it.
    if (shown == 0)
        return ui::container(ui::wrap(label("Recent", s, in.metrics), label("No recent colors", s, in.metrics))
                                 .spacing(8.0f)
                                 .line_spacing(2.0f))
            .width(kFill)
            .height(ui::Length::shrink());
    ui::Row header = ui::row(label("Recent", s, in.metrics), ui::horizontal_space()).align_y(ui::Alignment::Center);
    // Tests the stored count, not `shown`: the collapsed view shows at most 8, so testing that
    // would never offer the button for expanding.
    if (in.recent.size() > kPerRow)
        header.push(ui::button(label(in.history_expanded ? "Less history" : "More history", s, in.metrics))
                        .padding(ui::Padding(2.0f, 4.0f))
                        .on_press(msg::ToggleColorHistory{}));
    else
        header.push(ui::Space(ui::Length::fixed(0), ui::Length::shrink()));
    ui::Column block = ui::column(std::move(header)).spacing(2.0f);
    ui::Column rows = ui::column().spacing(2.0f);
    // Steps by whole rows; the inner bound cuts the last one short. With 11 shown, the rows hold
    // indices 0 to 7 and 8 to 10.
    for (std::size_t first = 0; first < shown; first += kPerRow) {
        ui::Row cells = ui::row().spacing(2.0f);
        for (std::size_t i = first; i < std::min(first + kPerRow, shown); ++i)
            cells.push(recent_cell(bytes(in.recent[i]), in.primary));
        rows.push(std::move(cells));
    }
    block.push(std::move(rows));
    // The block's height, grown for large text: the header line (a button's
    // label with its padding) and the swatch rows.
    const float line = s * 1.3f;
    // Rounds up, so a partly filled row counts whole: 11 shown gives 18 / 8 = 2 rows.
    const std::size_t row_count = (shown + kPerRow - 1) / kPerRow;
    // For two rows at text size 10 this is 13 + 6 + 42 = 61, and the usual height of 62 stands. At
    // size 12 it is 15.6 + 6 + 42 = 63.6, which wins and keeps the last row from being cut.
    const float needed = line + 4.0f + 2.0f + 21.0f * static_cast<float>(row_count);
    return ui::container(std::move(block))
        .width(kFill)
        .height(ui::Length::fixed(std::max(recent_block_height(shown), needed)));
}

// The floating card of Wheel mode. Its Close button selects mode 1, the HSL sliders, which already
// lie under the card, so closing only uncovers them.
ui::Element wheel_card(const PaletteInput& in) {
    const float s = in.metrics.small_text_size;
    const float heading = std::max(in.metrics.ui_text_size, in.metrics.panel_text_size) + 1.0f;
    ui::Element header = ui::row(label("Advanced Color Wheel", heading, in.metrics), ui::horizontal_space(),
                                 ui::button(label("Close", s, in.metrics))
                                     .padding(ui::Padding(2.0f, 4.0f))
                                     .on_press(msg::SetColorPaletteMode{1}))
                             .align_y(ui::Alignment::Center);
    // `color` is the one being edited: picks take their hue, saturation, lightness and alpha from
    // it. `other` only gets markers.
    ColorWheelCanvas wheel;
    wheel.color = in.primary;
    wheel.other = in.secondary;
    // The wheel scales with its smaller side, so once the card is wider than 136 this height sets
    // its size.
    ui::Element body = ui::column(ui::text(hsl_readout(in.primary)).size(s).font(ui::Font::monospace()),
                                  color_wheel(wheel, kFill, ui::Length::fixed(136.0f)))
                           .spacing(3.0f);
    return ui::container(ui::column(std::move(header), std::move(body)).spacing(4.0f))
        .width(kFill)
        .padding(ui::Padding(8.0f))
        .style(palette_popup_style(in.palette));
}

}  // namespace

ui::Element mode_tab_row(std::size_t mode, float text_size, float width, const ThemePalette& palette) {
    constexpr float kSpacing = 2.0f;
    // About 0.62 of the size per letter, the widest of the sans letters used,
    // and the tab's padding.
    const float wheel = 5.0f * 0.62f * text_size + 8.0f;
    // At text size 11 "Wheel" needs 34.1 + 8 = 42.1, so equal shares start at a width of 3 * 42.1
    // + 4 = 130.3. A narrower row falls back to wrapping.
    const bool even = (width - 2.0f * kSpacing) / 3.0f >= wheel;
    auto tab = [&](std::string label, std::size_t m) {
        return palette_mode_tab(std::move(label), m, mode == m, text_size, even, palette);
    };
    // The tabs stand in reading order, not in order of value: Wheel comes last but is mode 0.
    if (even) return ui::row(tab("HSL", 1), tab("Grid", 2), tab("Wheel", 0)).spacing(kSpacing).width(kFill);
    return ui::wrap(tab("HSL", 1), tab("Grid", 2), tab("Wheel", 0)).spacing(kSpacing).line_spacing(kSpacing);
}

// `fill` needs a parent row of known width to share out; without it the tab shrinks to its label,
// as the wrapped layout requires.
ui::Element palette_mode_tab(std::string text, std::size_t mode, bool current, float text_size, bool fill,
                             const ThemePalette& palette) {
    return ui::button(ui::text(std::move(text)).size(text_size))
        .padding(ui::Padding(2.0f, 4.0f))
        .width(fill ? kFill : ui::Length::shrink())
        .style(palette_mode_tab_style(current, palette))
        .on_press(msg::SetColorPaletteMode{mode});
}

// Gives 20 for none, 41 for 1 to 8 and 62 for 9 to 16. It leaves text size out, so recent_colours
// takes it as a minimum and grows the block itself.
float recent_block_height(std::size_t shown) {
    const std::size_t rows = (shown + kPerRow - 1) / kPerRow;
    return 21.0f * static_cast<float>(rows) + 20.0f;
}

// Hue is already in degrees, while saturation and lightness are fractions and are scaled to
// percent. Pure red reads as H:0°  S:100%  L:50%; the alpha does not appear.
std::string hsl_readout(Rgba8 c) {
    const Hsl hsl = rgb_to_hsl(c[0], c[1], c[2]);
    return fmt::format("H:{:.0f}°  S:{:.0f}%  L:{:.0f}%", hsl.hue, hsl.saturation * 100.0f, hsl.lightness * 100.0f);
}

ui::Element palette_panel_view(const PaletteInput& in) {
    ui::Column content = ui::column(colour_row(in), alpha_card(in), mode_tabs(in))
                             .spacing(3.0f)
                             .padding(ui::Padding(6.0f, 8.0f))
                             .width(kFill);
    // Anything but Grid gets the sliders. That covers Wheel mode too, so there is a full panel
    // beneath the card.
    if (in.mode == static_cast<std::size_t>(PaletteMode::Grid)) content.push(color_grid(in.primary, false));
    else content.push(hsl_sliders(in));
    content.push(recent_colours(in));
    ui::Element scroll = ui::scrollable(std::move(content)).width(kFill).height(kFill);
    if (in.mode != static_cast<std::size_t>(PaletteMode::Wheel)) return scroll;
    // The empty space on top keeps the swatches uncovered: at a text size of 12 the card starts 8
    // + 36 = 44 below the panel's edge. The flexible space after the card takes the remaining
    // height.
    ui::Element over = ui::column(ui::Space(ui::Length::shrink(), ui::Length::fixed(in.metrics.panel_text_size + 24.0f)),
                                  wheel_card(in), ui::vertical_space())
                           .padding(ui::Padding(8.0f))
                           .width(kFill)
                           .height(kFill);
    // The order matters: the later child is drawn over the earlier one.
    return ui::stack(std::move(scroll), std::move(over)).width(kFill).height(kFill);
}

}  // namespace mesk::ordra_gui::color_picker
