/*
 * Assembles ready-made elements into the window: a base that fills it, then whatever lies above,
 * stacked bottom to top. editor_base and viewer_root both end in on_window_background, and their
 * result is meant as the `base` of layer_overlays. Elements are moved through each step, so a
 * Frame or Overlays is used up by the call that takes it. in_room and the brush menu build layers
 * that fill the window themselves and place their content by padding, because a stack layer has no
 * position of its own here.
 */
#include "view_root/view.hpp"

#include "dialogs/modal_click_blocker.hpp"
#include "messages/custom_brushes.hpp"
#include "view_root/styles.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::view_root {

namespace {

constexpr ui::Length kFill = ui::Length::fill();

ui::Element on_window_background(const ThemePalette& palette, ui::Element content) {
    return ui::container(std::move(content)).width(kFill).height(kFill).style(
        container_background_style(palette.window_bg));
}

// Characters of a UTF-8 text: the bytes that do not continue a character.
std::size_t characters(std::string_view text) {
    // A continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 for it alone. An
    // accented letter stored as C3 A9 counts once, for its C3.
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

ui::Element editor_base(const ThemePalette& palette, Frame frame) {
    ui::Element work = ui::row(std::move(frame.sidebar), std::move(frame.dock_area))
                           .spacing(2.0f)
                           .width(kFill)
                           .height(kFill);
    ui::Element column = ui::column(std::move(frame.title_bar), std::move(frame.toolbar), std::move(work),
                                    std::move(frame.status_bar))
                             .spacing(0.0f)
                             .width(kFill)
                             .height(kFill);
    return on_window_background(palette, std::move(column));
}

ui::Element viewer_root(const ThemePalette& palette, ui::Element viewer) {
    return on_window_background(palette, std::move(viewer));
}

ui::Element in_room(ui::Element layer, ui::Rect room, ui::Size window) {
    // A room reaching past the window would give a negative inset, which becomes 0. The finite
    // test has to come first: std::max(NaN, 0) returns NaN.
    const auto inset = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    // Top, right, bottom, left. A room at (40, 60) of 800 x 600 in a 1000 x 700 window gives 60,
    // 160, 40 and 40.
    const ui::Padding bars(inset(room.y), inset(window.width - room.right()), inset(window.height - room.bottom()),
                           inset(room.x));
    ui::Element placed = ui::container(std::move(layer)).width(kFill).height(kFill).padding(bars);
    // The blocker lies under the layer, so it catches the presses that land in the padding around
    // the room while the layer still gets its own.
    return ui::stack(modal_click_blocker(), std::move(placed)).width(kFill).height(kFill);
}

ui::Element layer_overlays(ui::Element base, Overlays overlays) {
    std::vector<ui::Element> layers;
    layers.push_back(std::move(base));
    for (auto& panel : overlays.floating_panels) layers.push_back(std::move(panel));
    // Pointers, because an initializer list would copy the elements. The order here decides what
    // covers what and has to match the order of the fields in Overlays.
    for (std::optional<ui::Element>* overlay :
         {&overlays.dialog, &overlays.svg_editor, &overlays.dock_profiles, &overlays.menu_dropdown,
          &overlays.command_palette, &overlays.canvas_context_menu, &overlays.brush_context_menu,
          &overlays.layer_context_menu, &overlays.adjustment_picker, &overlays.rename_layer,
          &overlays.color_selector})
        if (*overlay) layers.push_back(std::move(**overlay));
    // Pushed last so that it lies above the overlays too, not just the base.
    if (overlays.file_dialog_pending) layers.push_back(modal_click_blocker());
    // The base is pushed unconditionally, so a single layer can only be the base.
    if (layers.size() == 1) return std::move(layers.front());
    return ui::Stack(std::move(layers)).width(kFill).height(kFill);
}

ui::Element brush_context_menu(const ThemePalette& palette, const UiMetrics& metrics, const BrushContextMenu& menu,
                               std::int64_t unix_seconds) {
    // In the menus' size; the box widens with it so each label stays whole.
    const float text_size = metrics.menu_text_size;
    auto item = [&](std::string label, ui::Msg message) {
        return compact_text_button(palette, std::move(label), std::move(message), text_size).width(kFill);
    };
    ui::Column items = ui::column(item("Edit Brush...", msg::OpenBrushEditor{}),
                                  item("Save as Custom",
                                       msg::SaveCustomBrush{fmt::format("Custom {}", std::max<std::int64_t>(unix_seconds, 0))}))
                           .spacing(1.0f);
    // The id is dereferenced below, so it is tested first; a "Custom" brush without an id gets no
    // "Delete".
    if (menu.preset_id && menu.category == "Custom") {
        items.push(ui::Rule::horizontal(1.0f));
        items.push(item("Delete", msg::DeleteCustomBrush{*menu.preset_id}));
    }
    const ui::BoxStyle box_style = raised_panel_style(palette.panel_bg, palette.border);
    // 160 px up to a text size of 14, then in proportion: size 21 gives 160 x 21 / 14 = 240.
    ui::Element box = ui::container(std::move(items))
                          .width(ui::Length::fixed(std::max(160.0f, 160.0f * text_size / 14.0f)))
                          .padding(4.0f)
                          .style(box_style);
    ui::Element placed = ui::container(std::move(box))
                             .width(kFill)
                             .height(kFill)
                             .padding(ui::Padding(menu.y, 0.0f, 0.0f, menu.x));
    ui::BoxStyle transparent;
    transparent.background = ui::Color::Transparent;
    // Fills the window beneath the box, so a left or right press beside the box lands here and
    // closes the menu.
    ui::Element backdrop =
        ui::mouse_area(ui::container(ui::Space(kFill, kFill)).width(kFill).height(kFill).style(transparent))
            .on_press(msg::CloseBrushContextMenu{})
            .on_right_press(msg::CloseBrushContextMenu{});
    return ui::container(ui::stack(std::move(backdrop), std::move(placed)).width(kFill).height(kFill))
        .width(kFill)
        .height(kFill);
}

// At text size 12, "File" takes 0.72 x 12 x 4 + 20 = 54.56 and "Go" is raised from 37.28 to 46;
// with 28 in front and 2 x 3 of gaps the edge is 134.56. A window 400 wide caps it at 115, and one
// 200 wide at 0.
float command_palette_left(std::span<const std::string_view> visible_titles, float window_width, float text_size) {
    float titles = 0.0f;
    for (std::string_view title : visible_titles)
        titles += std::max(0.72f * text_size * static_cast<float>(characters(title)) + 20.0f, 46.0f);
    const float after_titles = 28.0f + titles + 3.0f * static_cast<float>(visible_titles.size());
    return std::min(after_titles, std::max(window_width - 285.0f, 0.0f));
}

}  // namespace mesk::ordra_gui::view_root
