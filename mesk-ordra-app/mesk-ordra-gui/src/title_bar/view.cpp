/*
 * Builds the title bar's widgets from one Input and holds no state of its own. The fit is computed
 * once per call and decides which titles are added, whether the search box takes any room and
 * whether the document title is written. Presses and typing leave as messages, and their result
 * shows only when a later call gets a changed Input.
 */
#include "title_bar/view.hpp"

#include "assets/assets.hpp"
#include "messages/menus.hpp"
#include "messages/window.hpp"
#include "title_bar/fit.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

namespace mesk::ordra_gui::title_bar {

namespace {

// The mark, search and spacing widths are also counted in fit.cpp, under its own constants. Change
// both together, or the fit reserves a different room than the bar takes up.
constexpr float kMarkWidth = 28.0f;
constexpr float kSearchWidth = 130.0f;
constexpr float kTitleSpacing = 3.0f;
constexpr float kIconSize = 14.0f;
constexpr ui::Color kTransparent = ui::Color::Transparent;
constexpr ui::Color kWindowButtonRest = ui::Color::rgba(0, 0, 0, 0.06f);

// The index is both the position in the title list and the MenuId sent on a press, so the list has
// to keep the order of that enum. The width comes from the caller, which uses the same estimate as
// the fit; sizing to the text would let the row drift from it.
ui::Element menu_title(std::string_view title, std::uint8_t index, bool open, float width, const Input& in) {
    const float size = in.metrics.ui_text_size;
    const ThemePalette& p = in.palette;
    auto label = ui::container(ui::text(std::string(title))
                                   .font(in.metrics.font)
                                   .size(size)
                                   .line_height(ui::LineHeight::relative(1.3f)))
                     .width(ui::Length::fill())
                     .height(ui::Length::fill())
                     .center();
    return ui::button(std::move(label))
        .padding(ui::Padding(3, 6))
        .width(ui::Length::fixed(width))
        .height(ui::Length::fixed(in.metrics.bar_height))
        .on_press(msg::ToggleMenu{static_cast<MenuId>(index)})
        .style([open, hover = p.hover_bg, text = p.text, list_bg = p.list_bg, list_text = p.list_text,
                border = p.border](ui::ButtonStatus status) {
            ui::ButtonStyle s;
            // Open wins over hover: the title of an open menu keeps its list colours and border
            // while the pointer is on it.
            if (open) {
                s.background = list_bg;
                s.text_color = list_text;
                s.border = ui::Border{border, 1, ui::Radius(0)};
            } else {
                s.background = status == ui::ButtonStatus::Hovered ? hover : kTransparent;
                s.text_color = text;
            }
            return s;
        });
}

// Both states of the search box use this, so the closed field looks like the open one. It returns
// a TextInput, not an Element, so the open state can still add its id and submit message.
ui::TextInput search_input(const Input& in) {
    return ui::TextInput("Search\u2026", std::string(in.palette_query))
        .font(in.metrics.font)
        .size(in.metrics.small_text_size)
        .width(ui::Length::fixed(kSearchWidth))
        .padding(ui::Padding(2, 4))
        .style([p = in.palette](ui::TextInputStatus) {
            // The window's colours, so the field sits in the bar and its
            // hint and text read in every theme.
            ui::TextInputStyle s;
            s.background = p.window_bg;
            s.border = ui::Border{p.border, 1, ui::Radius(2)};
            s.placeholder = p.text_secondary;
            s.value = p.text;
            s.selection = p.accent.with_alpha(0.45f);
            return s;
        })
        .on_input([](std::string text) { return msg::PaletteQueryChanged{std::move(text)}; });
}

// Without room this is a space of zero width, which keeps the row at three children. That case is
// tested first, so an open search on a narrow window shows no field here.
ui::Element search_box(const Input& in, bool show) {
    if (!show) return ui::Space(ui::Length::fixed(0), ui::Length::shrink());
    if (in.palette_open) return search_input(in).id(ui::WidgetId("title-search")).on_submit(msg::PaletteActivate{});
    // Closed: a click target over the field takes every press, so the field
    // below never gains focus; the press opens the search.
    auto target = ui::mouse_area(ui::container(ui::text(""))
                                     .width(ui::Length::fixed(kSearchWidth))
                                     .height(ui::Length::fixed(in.metrics.bar_height)))
                      .on_press(msg::OpenPalette{});
    // The target is the upper layer, as wide as the field and as high as the bar, so a press just
    // above or below the field opens the search too.
    return ui::stack(ui::container(search_input(in)).height(ui::Length::fill()).align_y(ui::Alignment::Center),
                     std::move(target))
        .width(ui::Length::fixed(kSearchWidth))
        .height(ui::Length::fixed(in.metrics.bar_height));
}

// A template because each button carries a message of its own type. No width is set: it adds up to
// 14 + 2 x 10 = 34 px, which the fit counts three times, so a new icon size or padding needs a new
// kFixedPart.
template <class M>
ui::Element window_button(std::string_view icon, M message, bool close, const ThemePalette& p, float height) {
    return ui::button(ui::svg(embedded_asset(icon))
                          .width(ui::Length::fixed(kIconSize))
                          .height(ui::Length::fixed(kIconSize))
                          .tint(p.text_secondary))
        .padding(ui::Padding(4, 10))
        .height(ui::Length::fixed(height))
        .on_press(std::move(message))
        .style([close, hover = p.hover_bg, danger = p.error, text = p.text, muted = p.text_secondary](
                   ui::ButtonStatus status) {
            ui::ButtonStyle s;
            // Every status but Hovered gets the resting look. On hover the close button alone
            // turns to the error colour, and text_on picks the text colour for it.
            if (status == ui::ButtonStatus::Hovered) {
                s.background = close ? danger : hover;
                s.text_color = close ? text_on(danger) : text;
            } else {
                s.background = kWindowButtonRest;
                s.text_color = muted;
            }
            return s;
        });
}

}  // namespace

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    const UiMetrics& m = in.metrics;
    const float bar = m.bar_height;
    const auto& titles = menu_titles(in.menu_language);
    const MenuTitleFit fit = fit_menu_titles(titles, in.window_width, m.ui_text_size, m.menu_padding);

    auto mark = ui::container(ui::text("M")
                                  .font(m.font)
                                  .size(m.ui_text_size + 1)
                                  .line_height(ui::LineHeight::relative(1.3f))
                                  .color(p.accent))
                    .width(ui::Length::fixed(kMarkWidth))
                    .height(ui::Length::fixed(bar))
                    .center();

    ui::Row title_row;
    title_row.spacing(kTitleSpacing);
    for (auto index : fit.visible) {
        // open_menu is empty while no menu is open, so it is tested before it is read. An open
        // menu whose title was hidden matches no index in this loop, and no title is drawn as open
        // for it.
        const bool open = in.open_menu && static_cast<std::uint8_t>(*in.open_menu) == index;
        title_row.push(menu_title(titles[index], index, open,
                                  menu_title_width(titles[index], m.ui_text_size, m.menu_padding), in));
    }

    ui::Element document_title = ui::Space(ui::Length::fill(), ui::Length::shrink());
    if (fit.show_document_title) {
        // No document name on the welcome card.
        std::string t = "MESK v" + std::string(in.version);
        // Version 1.2 with an unsaved a.psd reads "MESK v1.2 — a.psd *". Without a name the star
        // is left out as well.
        if (!in.document_name.empty())
            t += " \u2014 " + std::string(in.document_name) + (in.document_unsaved ? " *" : "");
        // One line: a long document name ends in "…".
        document_title = elided(ui::text(std::move(t))
                                    .font(m.font)
                                    .size(m.small_text_size)
                                    .line_height(ui::LineHeight::relative(1.3f))
                                    .color(p.text_secondary),
                                p);
    }
    // The whole bar height drags the window, whether or not the title shows:
    // a region only as high as its content could not be grabbed once the
    // title is hidden on narrow windows.
    auto drag_region = ui::mouse_area(ui::container(std::move(document_title))
                                          .width(ui::Length::fill())
                                          .height(ui::Length::fixed(bar))
                                          .align_y(ui::Alignment::Center))
                           .on_press(msg::WindowDrag{})
                           .interaction(ui::Interaction::Grab);

    auto buttons = ui::row(window_button("icons/window_min.svg", msg::WindowMinimize{}, false, p, bar),
                           window_button("icons/window_max.svg", msg::WindowToggleMaximize{}, false, p, bar),
                           window_button("icons/close_x.svg", msg::CloseWindow{}, true, p, bar))
                       .spacing(0);

    // The spacing stays 0 because the fit counts gaps only between the titles, not between these
    // three parts.
    auto left = ui::row(std::move(mark), ui::container(std::move(title_row)), search_box(in, fit.show_search))
                    .spacing(0)
                    .align_y(ui::Alignment::Center);

    const ui::BoxStyle style = bordered_box(p.panel_bg, p.divider);
    // The drag region is the one part of this row that fills, so it takes the leftover width and
    // holds the window buttons at the right edge.
    return ui::container(ui::row(std::move(left), std::move(drag_region), std::move(buttons))
                             .spacing(0)
                             .align_y(ui::Alignment::Center))
        .width(ui::Length::fill())
        .height(ui::Length::fixed(bar))
        .style(style);
}

}  // namespace mesk::ordra_gui::title_bar
