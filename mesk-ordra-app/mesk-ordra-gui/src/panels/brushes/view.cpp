/*
 * Builds the panel from top to bottom: the category header with its fold-out list, a box showing
 * the live tool brush, and a scrolling grid of tiles. Everything is derived from one Input taken
 * by value; clicks in the category block leave as messages, and the new state comes back through
 * the next Input. One background grey is computed per build and shared by the live picture and the
 * grid, so their strokes are flattened over the same colour.
 */
#include "panels/brushes/view.hpp"

#include "assets/assets.hpp"
#include "messages/brushes.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/responsive.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels::brushes {

namespace {

constexpr ui::Length kFill = ui::Length::fill();

// The share of brightness taken away: a light panel keeps 92 percent and a dark one 72. The
// preview box and the preview grey both use it, so they shift together.
float darken_factor(const ThemePalette& p) { return p.is_light ? 0.08f : 0.28f; }

ui::Color darkened(const ThemePalette& p) {
    const float k = 1.0f - darken_factor(p);
    return ui::Color::rgb(p.panel_bg.r * k, p.panel_bg.g * k, p.panel_bg.b * k);
}

ui::Element icon(BrushCategory category, ui::Color tint) {
    return ui::svg(embedded_asset(category_icon(category))).width(16.0f).height(16.0f).tint(tint);
}

// Uses the same relative line height of 1.3 as the header, so list rows and header grow alike with
// the text size.
ui::Element label(std::string_view text, const Input& in, float size) {
    return ui::text(std::string(text)).font(in.metrics.font).size(size).line_height(ui::LineHeight::relative(1.3f));
}

ui::Element category_block(const Input& in, float text_size) {
    const ThemePalette& p = in.palette;
    // A long category name at a large text size ends in "…" before the arrow.
    ui::Element name = elided(ui::text(std::string(category_label(in.category)))
                                  .font(in.metrics.font)
                                  .size(text_size)
                                  .line_height(ui::LineHeight::relative(1.3f)),
                              p);
    ui::Element header_row = ui::row(icon(in.category, p.accent), std::move(name),
                                     ui::text("v").font(in.metrics.font).size(text_size).line_height(ui::LineHeight::relative(1.3f)).color(
                                         p.text_secondary))
                                 .spacing(6.0f)
                                 .align_y(ui::Alignment::Center);
    ui::Element header = ui::button(std::move(header_row))
                             .width(kFill)
                             .padding(ui::Padding(4.0f, 6.0f))
                             .style([p](ui::ButtonStatus status) {
                                 ui::ButtonStyle s;
                                 s.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : p.panel_bg;
                                 s.text_color = p.text;
                                 s.border = ui::Border{p.divider, 1.0f, ui::Radius(0)};
                                 return s;
                             })
                             .on_press(msg::ToggleBrushCategoryList{});
    // A closed list is an empty space of height 0, so the column below always has two children and
    // its 1 unit of spacing stays in both states.
    ui::Element list = ui::Space(ui::Length::shrink(), ui::Length::fixed(0.0f));
    if (in.list_open) {
        ui::Column buttons;
        buttons.spacing(0.0f);
        for (BrushCategory c : kCategories) {
            const bool chosen = c == in.category;
            ui::Element content = ui::row(icon(c, chosen ? p.accent : p.text_secondary), label(category_label(c), in, text_size))
                                      .spacing(6.0f)
                                      .align_y(ui::Alignment::Center);
            // The press sends the category as a byte, the form the application stores and input()
            // converts back. Handling that message also closes the list, so no button here has to.
            buttons.push(ui::button(std::move(content))
                             .padding(ui::Padding(4.0f, 6.0f))
                             .style([p, chosen](ui::ButtonStatus status) {
                                 ui::ButtonStyle s;
                                 // The chosen row ignores hovering: it keeps its pressed
                                 // background and accent border whatever the status.
                                 if (chosen) {
                                     s.background = p.pressed_bg;
                                     s.text_color = p.accent;
                                     s.border = ui::Border{p.accent, 1.0f, ui::Radius(0)};
                                 } else {
                                     s.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : p.panel_bg;
                                     s.text_color = p.text;
                                 }
                                 return s;
                             })
                             .on_press(msg::SelectBrushCategory{static_cast<std::uint8_t>(c)}));
        }
        const ui::BoxStyle box = bordered_box(p.list_bg, p.border);
        list = ui::container(std::move(buttons)).width(kFill).style(box);
    }
    return ui::column(std::move(header), std::move(list)).spacing(1.0f);
}

ui::Element preview_box(const Input& in, PackedColor background) {
    const ThemePalette& p = in.palette;
    // The picture is opaque and carries the neutral background grey, while the box around it has
    // the panel's own darkened tint, so the 40 x 40 square can stand out slightly from its frame.
    ui::ImageHandle picture = live_brush_preview(in.brush, in.primary, background);
    const ui::BoxStyle box = bordered_box(darkened(p), p.border, 1.0f, 4.0f);
    return ui::container(ui::image(std::move(picture)).width(40.0f).height(40.0f))
        .width(kFill)
        .height(56.0f)
        .center()
        .style(box);
}

}  // namespace

PackedColor preview_background(const ThemePalette& p) {
    const float k = 1.0f - darken_factor(p);
    const float l = 0.299f * p.panel_bg.r * k + 0.587f * p.panel_bg.g * k + 0.114f * p.panel_bg.b * k;
    // The bounds keep the grey clearly on one side of the 128 threshold in preset_stroke_color.
    // Light themes give 140 to 204 and so dark strokes; dark themes give 31 to 56 and so light
    // ones. A light panel of 0.9 in all channels gives 0.9 * 0.92 * 0.82 = 0.679, which is grey
    // 173.
    const float v = p.is_light ? std::min(0.8f, std::max(0.55f, 0.82f * l)) : std::min(0.22f, std::max(0.12f, 0.85f * l));
    const auto grey = static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f));
    return pack_rgba(grey, grey, grey, 255);
}

ui::Element view(Input in) {
    const ThemePalette& p = in.palette;
    // A size that is not finite, or is below 14, becomes 14; 18 stays 18. This applies to the
    // category block only, as the grid receives the metrics unchanged.
    const float ui_size = std::isfinite(in.metrics.ui_text_size) ? std::max(in.metrics.ui_text_size, 14.0f) : 14.0f;
    const PackedColor background = preview_background(p);

    // The responsive callback needs this data whenever it is given a width, possibly after view()
    // has returned, so it shares ownership of the context instead of referring to the local Input.
    auto context = std::make_shared<BrushGridContext>();
    context->metrics = in.metrics;
    // After these two moves the presets in the Input must not be read again. The category block
    // and preview box built further down use other fields.
    context->custom_presets = std::move(in.custom_presets);
    context->selected_preset = std::move(in.selected_preset);
    context->brush_type = in.brush.brush_type;
    context->palette = p;
    context->preview_background = background;
    context->category = in.category;

    // The number of columns depends on the width the layout grants, which is unknown here, so the
    // grid is built inside the callback once that width is known.
    ui::Element grid = ui::container(ui::responsive([context](ui::Size size) {
                                         return preset_grid(*context, size.width);
                                     }))
                           .width(kFill);
    ui::Element scroll_content =
        ui::column(ui::Rule::horizontal(1.0f), std::move(grid)).spacing(0.0f).padding(ui::Padding(0.0f, 1.0f));
    const ui::Color accent = p.accent;
    // A row of tiles stays in view; a lower pane scrolls as a whole.
    ui::Element grid_area = ui::scrollable(std::move(scroll_content))
                                .width(kFill)
                                .height(kFill)
                                .min_height(60.0f)
                                .bar_width(6.0f)
                                .bar_margin(0.0f)
                                .scroller_width(4.0f)
                                .style([accent](ui::ScrollableStatus status, bool bar_hovered) {
                                    ui::ScrollableStyle s;
                                    // The scroller brightens while the pointer is over the bar or
                                    // a drag is under way, even if that drag has left the bar;
                                    // otherwise it stays a faint 0.08.
                                    const bool lit = bar_hovered || status == ui::ScrollableStatus::Dragged;
                                    s.scroller = accent.with_alpha(lit ? 0.48f : 0.08f);
                                    return s;
                                });

    // Only the grid area fills the height, so the category block and preview box stay put while
    // the tiles scroll beneath them.
    ui::Element body = ui::column(category_block(in, ui_size), preview_box(in, background), std::move(grid_area))
                           .spacing(0.0f)
                           .padding(ui::Padding(3.0f))
                           .height(kFill);
    ui::BoxStyle frame = bordered_box(p.panel_bg, p.divider);
    // The shadow is stronger in a dark theme, where a black one at 0.18 would hardly show against
    // the surroundings.
    frame.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), ui::Vector{0, 1}, 3.0f};
    return ui::container(std::move(body)).width(kFill).height(kFill).style(frame);
}

}  // namespace mesk::ordra_gui::panels::brushes
