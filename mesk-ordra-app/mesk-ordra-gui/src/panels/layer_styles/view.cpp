/*
 * Builds the panel's element tree afresh from one Input: view walks the kind indices, asks
 * kind_enabled whether each is on in the listed styles, and stacks the resulting rows in a
 * scrolling list below a title and a rule. The index ties a row to its kind, choosing its label
 * and accent and travelling in its toggle message. No style changes here; a click only emits that
 * message, and its handler edits the layer.
 */
#include "panels/layer_styles/view.hpp"

#include "panels/layer_styles/effect_kinds.hpp"
#include "messages/layer_styles.hpp"
#include "panels/panel_style.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels::layer_styles {

namespace {

namespace ls = ordra_gui::layer_styles;

ui::Color accent_of(const ls::EffectKind& k) { return ui::Color::rgba(k.accent[0], k.accent[1], k.accent[2], 1.0f); }

// `index` goes into the kind table unchecked, so it must stay below kEffectKindCount, as view's
// loop ensures.
ui::Element kind_row(std::size_t index, bool on, const ThemePalette& p, const UiMetrics& m) {
    const ls::EffectKind& k = ls::EFFECT_KINDS[index];
    const ui::Color accent = accent_of(k);
    // One unit smaller than the small text but at least 11: text of 14 gives a box of 13, text of
    // 10 still gives 11.
    ui::Element box = ui::checkbox("", on).size(std::max(11.0f, m.small_text_size - 1.0f)).on_toggle([index](bool) {
        // The checkbox's new value is dropped because the handler flips the stored entry itself,
        // or adds a default one when the kind has none.
        return msg::ToggleLayerStyle{static_cast<std::uint32_t>(index)};
    });
    ui::Element name = ui::text(std::string(k.label))
                           .size(m.panel_text_size)
                           .font(m.font)
                           .color(on ? accent : p.text_secondary)
                           .width(ui::Length::fill())
                           .wrapping(ui::Wrapping::WordOrGlyph);
    ui::BoxStyle style;
    if (on) {
        style.background = p.pressed_bg;
        style.border = ui::Border{accent, 1.0f, ui::Radius(0.0f)};
    }
    // The vertical padding of 3 and 3 is the 6 that row_height adds, so change both together.
    return ui::container(ui::row(std::move(box), std::move(name)).spacing(4.0f).align_y(ui::Alignment::Center))
        .padding(ui::Padding(3.0f, 4.0f, 3.0f, 4.0f))
        .width(ui::Length::fill())
        .style(style);
}

// A kind row's height: its name's line and its padding.
float row_height(const UiMetrics& m) { return std::ceil(m.panel_text_size * 1.3f) + 6.0f; }

}  // namespace

ui::Element view(const State&, const Input& in) {
    const ThemePalette& p = in.palette;
    ui::Column rows;
    rows.spacing(1.0f);
    for (std::size_t k = 0; k < ls::kEffectKindCount; ++k)
        rows.push(kind_row(k, ls::kind_enabled(in.styles, k), p, in.metrics));
    // The list keeps a row in view under a title wrapped by large text in a
    // low pane (the pane scrolls as a whole instead), and its names wrap
    // beside its bar, not under it.
    ui::Element list = ui::scrollable(std::move(rows))
                           .fit(true)
                           .bar_width(6.0f)
                           .scroller_width(6.0f)
                           .width(ui::Length::fill())
                           .height(ui::Length::fill())
                           .min_height(row_height(in.metrics));
    // Title and rule sit outside the scrollable, so they stay put while the rows scroll.
    ui::Element content = ui::column(ui::text("Layer Styles").size(in.metrics.heading_text_size).font(in.metrics.font),
                                     ui::Rule::horizontal(1.0f), std::move(list))
                              .spacing(2.0f)
                              .padding(ui::Padding(4.0f));
    return ui::container(std::move(content))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(panel_card_style(p));
}

}  // namespace mesk::ordra_gui::panels::layer_styles
