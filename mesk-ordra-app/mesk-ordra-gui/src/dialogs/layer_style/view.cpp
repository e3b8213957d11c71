/*
 * Lays out the Layer Style card: a scrolling list of effect kinds on the left, the editor of the
 * selected kind on the right with OK and Cancel below it. Each draw reads the styles and the
 * selection from Input, and each press leaves as a message, so switching a kind on and selecting
 * it for editing are separate steps. The kit's fixed frame supplies the title, backdrop and drag
 * offset.
 */
#include "dialogs/layer_style/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/layer_styles.hpp"
#include "panels/layer_styles/effect_editor.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/readable_on.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>

namespace mesk::ordra_gui::dialogs::layer_style {

namespace {

namespace ls = ordra_gui::layer_styles;

const ui::Font kSans = ui::Font::generic(ui::Font::Family::SansSerif);

// The toolkit's blue buttons with labels that read on them.
ui::ButtonStyle button_style(ui::ButtonStatus status) {
    ui::ButtonStyle s = ui::default_button_style(status);
    // A style without a fill keeps the toolkit's text colour, as there is no fill to read against.
    if (s.background) s.text_color = text_on(*s.background);
    return s;
}

// Holds two press targets side by side: the ON/OFF button toggles the effect and the name selects
// it. `index` is used on the table unchecked, so it has to be below kEffectKindCount.
ui::Element kind_row(std::size_t index, bool on, bool selected, const Frame& f) {
    const ThemePalette& p = f.palette;
    const ls::EffectKind& k = ls::EFFECT_KINDS[index];
    const ui::Color accent = ui::Color::rgba(k.accent[0], k.accent[1], k.accent[2], 1.0f);
    ui::Element toggle = ui::button(ui::text(on ? "ON" : "OFF").size(f.text(12.0f)).font(kSans))
                             .padding(ui::Padding(1.0f, 4.0f, 1.0f, 4.0f))
                             .on_press(msg::ToggleLayerStyle{static_cast<std::uint32_t>(index)})
                             .style(button_style);
    // The effect's own colour names it, made to read on the row in every theme.
    const ui::Color surface = selected ? tinted(p.panel_bg, accent, 0.2f) : on ? p.pressed_bg : p.panel_bg;
    ui::Element name =
        ui::mouse_area(
            ui::container(
                ui::text(std::string(k.label)).size(f.text(13.0f)).font(kSans).color(readable_on(accent, surface)))
                .padding(ui::Padding(3.0f, 4.0f, 3.0f, 4.0f))
                .width(ui::Length::fill()))
            .on_press(msg::SelectLayerStyleKind{index});
    ui::BoxStyle style;
    if (selected) {
        // This 0.2 pairs with the one in `surface`, which the name's colour is fitted to, so
        // change both together. Selection is tested first, so a selected kind looks alike on or
        // off and only the button's label tells them apart.
        style.background = accent.with_alpha(0.2f);
        style.border = ui::Border{accent, 1.0f, ui::Radius(0.0f)};
    } else if (on) {
        style.background = p.pressed_bg;
        style.border = ui::Border{accent, 1.0f, ui::Radius(0.0f)};
    }
    return ui::container(ui::row(std::move(toggle), std::move(name)).spacing(3.0f).align_y(ui::Alignment::Center))
        .padding(ui::Padding(3.0f, 4.0f, 3.0f, 4.0f))
        .width(ui::Length::fill())
        .style(style);
}

ui::Element dialog_button(const char* label, ui::Msg message, const Frame& f) {
    return ui::button(ui::text(label).size(f.text(13.0f)).font(kSans))
        .padding(ui::Padding(6.0f, 20.0f, 6.0f, 20.0f))
        .on_press(std::move(message))
        .style(button_style);
}

// The effect editor's sizes, made for the default interface text, at the dialog's.
UiMetrics editor_metrics(const Frame& f) {
    // Starts from the default metrics because `text` expects sizes made for 14 px; metrics already
    // scaled would be scaled twice. At text size 21 these six grow by 1.5 and the rest keep their
    // defaults.
    UiMetrics m = default_ui_metrics();
    m.panel_text_size = f.text(m.panel_text_size);
    m.ui_text_size = f.text(m.ui_text_size);
    m.heading_text_size = f.text(m.heading_text_size);
    m.small_text_size = f.text(m.small_text_size);
    m.caption_text_size = f.text(m.caption_text_size);
    m.row_height = f.text(m.row_height);
    return m;
}

}  // namespace

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    ui::Column rows;
    rows.spacing(1.0f);
    for (std::size_t k = 0; k < ls::kEffectKindCount; ++k)
        rows.push(kind_row(k, ls::kind_enabled(in.styles, k), k == in.selected, in));
    // Only the rows scroll; the heading and rule stay in place. The column widens with the text so
    // that the names keep their room.
    ui::Element styles =
        ui::column(ui::text("Styles").size(in.text(15.0f)).font(kSans), ui::Rule::horizontal(1.0f),
                   ui::scrollable(std::move(rows)).width(ui::Length::fill()).height(ui::Length::fill()))
            .spacing(2.0f)
            .padding(ui::Padding(4.0f))
            .width(ui::Length::fixed(in.text(180.0f)))
            .height(ui::Length::fill());
    // Cancel sends a message of its own here, not the CloseDialog that the kit's Cancel buttons
    // send.
    ui::Element editor =
        ui::column(ls::effect_editor(in.selected, in.styles, p, editor_metrics(in)), ui::Rule::horizontal(1.0f),
                   ui::row(dialog_button("OK", msg::ApplyLayerStyleDialog{}, in),
                           dialog_button("Cancel", msg::CancelLayerStyleDialog{}, in))
                       .spacing(8.0f)
                       .align_y(ui::Alignment::Center))
            .spacing(4.0f)
            .padding(ui::Padding(8.0f))
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    ui::Element content = ui::column(ui::row(std::move(styles), std::move(editor))
                                         .spacing(4.0f)
                                         .width(ui::Length::fill())
                                         .height(ui::Length::fill()))
                              .padding(ui::Padding(8.0f))
                              .spacing(4.0f)
                              .width(ui::Length::fill())
                              .height(ui::Length::fill());
    // The lower limit is applied last and so wins over the room: at text size 14 a 500 px room
    // gives 500, but a 250 px room still gives 320. At size 21 a 1000 px room gives 870. The
    // height follows the text alone.
    const float width = std::max(std::min(in.text(580.0f), in.room_width), 320.0f);
    return dialog_fixed_frame("Layer Style", std::move(content), width, in.text(420.0f), in);
}

}  // namespace mesk::ordra_gui::dialogs::layer_style
