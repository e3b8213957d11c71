#include "panels/filters/view.hpp"

#include "filter_params/form.hpp"
#include "messages/live_filters.hpp"
#include "panels/panel_style.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mesk::ordra_gui::panels::filters {

namespace {

using K = FilterDialogKind;

float at_least(float v, float floor) { return std::isfinite(v) ? std::max(v, floor) : floor; }

ui::Color lighten(ui::Color c, float t) {
    return ui::Color{c.r + t * (1.0f - c.r), c.g + t * (1.0f - c.g), c.b + t * (1.0f - c.b), 1.0f};
}

ui::ButtonStyle group_header_style(const ThemePalette& p, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    s.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : lighten(p.panel_bg, p.is_light ? 0.035f : 0.075f);
    s.text_color = p.text;
    s.border = ui::Border{p.divider, 1.0f, ui::Radius(2.0f)};
    return s;
}

bool expanded(const Input& in, std::string_view name) {
    if (!in.expanded) return true;
    const auto it = in.expanded->find(std::string(name));
    return it == in.expanded->end() || it->second;
}

ui::Element filter_row(K kind, const Input& in, const TextSizes& sizes) {
    const ThemePalette& p = in.palette;
    const bool chosen = kind == in.live_filter;
    auto label = ui::text(std::string(display_name(kind))).font(in.ui_font).size(sizes.ui);
    if (chosen) label.color(p.accent);
    ui::BoxStyle box;
    if (chosen) {
        box.background = p.pressed_bg;
        box.border = ui::Border{p.accent, 1.0f, ui::Radius(0.0f)};
    } else {
        box.background = ui::Color::rgba(0, 0, 0, 0);
    }
    return ui::mouse_area(ui::container(std::move(label))
                              .width(ui::Length::fill())
                              .padding(ui::Padding(3.0f, 6.0f, 3.0f, 6.0f))
                              .style(box))
        .on_press(msg::SelectFilter{kind});
}

ui::Element group_list(const Input& in, const TextSizes& sizes) {
    const ThemePalette& p = in.palette;
    ui::Column list;
    list.spacing(2.0f);
    for (const Group& g : groups()) {
        const bool open = expanded(in, g.name);
        list.push(ui::button(ui::row(ui::text(open ? "\u25bc" : "\u25b6").size(sizes.small).color(p.accent),
                                     ui::text(std::string(g.name)).font(in.ui_font).size(sizes.header).color(p.text))
                                 .spacing(6.0f))
                      .padding(ui::Padding(4.0f, 8.0f, 4.0f, 8.0f))
                      .on_press(msg::ToggleFilterGroup{std::string(g.name)})
                      .style([p](ui::ButtonStatus s) { return group_header_style(p, s); }));
        if (!open) continue;
        ui::Column rows;
        rows.spacing(1.0f).padding(ui::Padding(0.0f, 0.0f, 0.0f, 12.0f));
        for (const K kind : g.kinds) rows.push(filter_row(kind, in, sizes));
        list.push(std::move(rows));
    }
    // A few group headers stay in view at the default text, one header at a
    // large one: Preview, Apply and Reset below grow with the text too, and
    // the pane's least height keeps them in view.
    const float one_header = sizes.header * 1.3f + 8.0f;
    const float least = std::max(60.0f * 13.0f / std::max(sizes.small + 1.0f, 13.0f), one_header);
    return ui::scrollable(std::move(list)).height(ui::Length::fill()).min_height(least);
}

// The chosen filter's form, scrolled within its share of the pane (a few
// rows at least); nothing for none and for Levels, which has its dialog.
std::optional<ui::Element> form_area(const Input& in, const TextSizes& sizes) {
    if (in.live_filter == K::None || in.live_filter == K::Levels) return std::nullopt;
    static const nlohmann::json kEmpty = nlohmann::json::object();
    // The rows scroll beside the bar, not under it.
    return ui::scrollable(filter_params::form(in.live_filter, in.params ? *in.params : kEmpty, in.palette, sizes.form))
        .fit(true)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .min_height(60.0f);
}

ui::Element controls(const Input& in, const TextSizes& sizes) {
    // A layer that cannot take the filter leaves Apply disabled, and the
    // reason is written out under the buttons, wrapped to the pane's width.
    ui::Button apply = ui::button(ui::text("Apply").font(in.ui_font).size(sizes.small))
                           .padding(ui::Padding(6.0f, 12.0f, 6.0f, 12.0f))
                           .style(panel_button_style(in.palette));
    if (in.can_apply) apply.on_press(msg::ApplyFilter{});
    ui::Column column =
        ui::column(ui::checkbox("Preview", in.preview)
                       .size(sizes.small)
                       .text_size(sizes.small)
                       .spacing(8.0f)
                       .on_toggle([](bool on) { return msg::SetFilterPreview{on}; }),
                   ui::row(std::move(apply), ui::button(ui::text("Reset").font(in.ui_font).size(sizes.small))
                                                 .padding(ui::Padding(6.0f, 12.0f, 6.0f, 12.0f))
                                                 .style(panel_button_style(in.palette))
                                                 .on_press(msg::ResetFilterParams{}))
                       .spacing(6.0f));
    if (!in.can_apply)
        column.push(ui::text(in.why_not.empty() ? std::string("This layer cannot take a filter.") : in.why_not)
                        .font(in.ui_font)
                        .size(sizes.small)
                        .color(in.palette.text_secondary)
                        .width(ui::Length::fill()));
    return std::move(column).spacing(3.0f);
}

}  // namespace

TextSizes text_sizes(float ui_font_size, float panel_font_size) {
    const float u = at_least(ui_font_size, 14.0f);
    const float p = at_least(panel_font_size, 13.0f);
    return {u, p - 1.0f, std::max(p, u) + 1.0f, 14.0f * p / 13.0f};
}

ui::Element view(const Input& in) {
    const TextSizes sizes = text_sizes(in.ui_font_size, in.panel_font_size);
    // The form's rows are the column's own children: a nested column would
    // not grow with the form's least height and the rows below would cover it.
    ui::Column body = ui::column(group_list(in, sizes));
    if (auto form = form_area(in, sizes)) {
        body.push(ui::Rule::horizontal(1.0f));
        body.push(std::move(*form));
    }
    body.push(ui::Rule::horizontal(1.0f));
    body.push(controls(in, sizes));
    return ui::container(std::move(body).padding(ui::Padding(4.0f)).spacing(0.0f))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(panel_card_style(in.palette));
}

}  // namespace mesk::ordra_gui::panels::filters
