/*
 * Builds the document area: a strip of tabs with a "+" button above the canvas, and a welcome card
 * with two start buttons. Nothing is kept between calls: elements are made from the arguments, and
 * clicks go out as messages that carry a document's index or the dialog to open.
 * document_workspace stacks document_tabs on the canvas it is given. document_tab_strip_height
 * works out the strip's height without building it, from the same text size, icon size and
 * padding, so a change to the tab's layout has to be made in both.
 */
#include "dock/workspace_view.hpp"

#include "assets/assets.hpp"
#include "dock/views.hpp"
#include "messages/files.hpp"
#include "messages/live_filters.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/tab_strip.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::dock {

namespace {

// The active check comes first, so the active tab keeps its accent look under the pointer. Each
// state draws a border 1 wide, so a tab changes colour but not frame width as its state changes.
ui::ButtonStyle tab_style(bool active, ui::ButtonStatus status, const ThemePalette& p) {
    ui::ButtonStyle s;
    if (active || status == ui::ButtonStatus::Pressed || status == ui::ButtonStatus::Disabled) {
        s.background = p.pressed_bg;
        s.text_color = p.accent;
        s.border = ui::Border{p.accent, 1, ui::Radius(0)};
    } else if (status == ui::ButtonStatus::Hovered) {
        s.background = p.hover_bg;
        s.text_color = p.text;
        s.border = ui::Border{p.border, 1, ui::Radius(0)};
    } else {
        s.background = p.panel_bg;
        s.text_color = p.text;
        s.border = ui::Border{p.divider, 1, ui::Radius(0)};
    }
    return s;
}

// Only Hovered gets a background; other states look as at rest. The caller picks the hover colour:
// the close button passes pressed_bg, which sets it off from the hover_bg of the tab it sits on.
ui::ButtonStyle flat_strip_button(ui::ButtonStatus status, ui::Color hover, const ThemePalette& p) {
    ui::ButtonStyle s;
    if (status == ui::ButtonStatus::Hovered) {
        s.background = hover;
        s.text_color = p.text;
    } else {
        s.background = ui::Color::Transparent;
        s.text_color = p.text_secondary;
    }
    return s;
}

}  // namespace

// Tabs shrink to this width, their labels cut with "…", before the strip scrolls.
constexpr float kLeastTabWidth = 96.0f;
// A tab's padding above and below its label.
constexpr float kTabPadding = 4.0f;

ui::Element document_tabs(std::span<const DocumentLabel> documents, std::size_t active, const ThemePalette& p,
                          const UiMetrics& m) {
    std::vector<ui::Element> tabs;
    tabs.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // An active index past the end of the list leaves every tab in its ordinary colours.
        const bool is_active = i == active;
        std::string label(documents[i].name);
        // The mark goes on the label only; the close button's tooltip shows the plain name.
        if (documents[i].unsaved) label += " *";
        // The message holds the document's position at the time of this build. There is no
        // vertical padding, so the button is exactly icon_size high, as document_tab_strip_height
        // assumes. The style captures the palette by value because it can run after this call has
        // returned.
        auto close = ui::button(ui::svg(embedded_asset("icons/close_x.svg"))
                                    .width(ui::Length::fixed(m.icon_size))
                                    .height(ui::Length::fixed(m.icon_size)))
                         .padding(ui::Padding(0, 4))
                         .on_press(msg::CloseDocument{i})
                         .style([p](ui::ButtonStatus st) { return flat_strip_button(st, p.pressed_bg, p); });
        // The label's relative line height of 1.3 is repeated in document_tab_strip_height. The
        // label is the part that gets cut when the tab shrinks; the close button sits beside it,
        // outside the elided text.
        auto content = ui::row(elided(ui::text(std::move(label))
                                          .font(m.font)
                                          .size(m.ui_text_size)
                                          .line_height(ui::LineHeight::relative(1.3f))
                                          .color(is_active ? p.accent : p.text),
                                      p),
                               with_tooltip(std::move(close), "Close " + std::string(documents[i].name),
                                            TooltipSide::Bottom, p))
                           .spacing(4)
                           .align_y(ui::Alignment::Center);
        tabs.push_back(ui::button(std::move(content))
                           .padding(ui::Padding(kTabPadding, 8))
                           .on_press(msg::SwitchDocument{i})
                           .style([p, is_active](ui::ButtonStatus st) { return tab_style(is_active, st, p); }));
    }
    // The plus sign has a fixed text size of 12, while the tab labels follow the user's metrics.
    auto plus = ui::button(ui::text("+").size(12).line_height(ui::LineHeight::relative(1.3f)))
                    .padding(ui::Padding(4, 8))
                    .on_press(msg::OpenDialog{DialogKind::NewImage})
                    .style([p](ui::ButtonStatus st) { return flat_strip_button(st, p.hover_bg, p); });
    // Too many tabs for the width: they shrink, then scroll, and the active
    // one is kept in view.
    auto strip = ui::TabStrip(std::move(tabs), active, std::move(plus))
                     .min_tab_width(kLeastTabWidth)
                     .arrow_width(18)
                     .style([p] {
                         ui::TabStripStyle s;
                         s.arrow = p.text;
                         s.arrow_disabled = p.text_muted.with_alpha(0.5f);
                         s.arrow_hover_background = p.hover_bg;
                         return s;
                     });
    const ui::BoxStyle style = bordered_box(p.panel_bg, p.divider);
    return ui::container(std::move(strip)).width(ui::Length::fill()).style(style);
}

float document_tab_strip_height(const UiMetrics& m) {
    // NaN or infinity would spread into the layout, so 14 stands in for it.
    const float text = std::isfinite(m.ui_text_size) ? m.ui_text_size : 14.0f;
    // The strip's frame around the tabs: its border and the tab row's inset.
    constexpr float kFrame = 5.0f;
    // The taller of label and icon decides. Text 14 with icon 16 gives max(18.2, 16), rounded up
    // to 19, plus 8 of padding and 5 of frame: 32. With icon 20 the icon wins and the result is
    // 33.
    return std::ceil(std::max(text * 1.3f, m.icon_size)) + 2.0f * kTabPadding + kFrame;
}

ui::Element document_workspace(std::span<const DocumentLabel> documents, std::size_t active, ui::Element canvas,
                               const ThemePalette& p, const UiMetrics& m) {
    return ui::column(document_tabs(documents, active, p, m), std::move(canvas))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element welcome_button(const ThemePalette& p, std::string_view label, ui::Msg message) {
    return ui::button(ui::text(std::string(label)).size(13).line_height(ui::LineHeight::relative(1.3f)))
        .padding(ui::Padding(9, 18))
        .on_press(std::move(message))
        .style([p](ui::ButtonStatus st) { return flat_button_style(st, p); });
}

// Takes no metrics, so the card's text and spacing keep their fixed sizes whatever the user's text
// size.
ui::Element welcome_placeholder(const ThemePalette& p) {
    auto card_content =
        ui::column(ui::text("MESK").size(30).line_height(ui::LineHeight::relative(1.3f)).color(p.text),
                   ui::text("Create a new image or open an existing project")
                       .size(13)
                       .line_height(ui::LineHeight::relative(1.3f))
                       .color(p.text_secondary),
                   ui::row(welcome_button(p, "New Image", msg::OpenDialog{DialogKind::NewImage}),
                           welcome_button(p, "Open Image", msg::ShowOpenDialog{}))
                       .spacing(10))
            .spacing(16)
            .align_x(ui::Alignment::Center);
    ui::BoxStyle card = bordered_box(p.panel_bg, p.border, 1.0f, 8.0f);
    card.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.28f), {0, 6}, 20};
    // Two containers: the inner one draws the card around its content, and the outer one fills the
    // area and centres it.
    return ui::container(ui::container(std::move(card_content)).padding(28).style(card))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .center();
}

}  // namespace mesk::ordra_gui::dock
