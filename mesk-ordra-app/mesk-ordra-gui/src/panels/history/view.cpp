/*
 * Builds the list of history steps as one pressable row per entry inside a scrolling card. The
 * highlight and the dimming are worked out anew on each call by comparing an entry's index with
 * the cursor, and a press only sends JumpToHistory with that index; the document is moved by the
 * message's handler.
 */
#include "panels/history/view.hpp"

#include "messages/history.hpp"
#include "panels/panel_style.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace mesk::ordra_gui::panels::history {

// Finiteness is tested first because std::max(NaN, 14) would hand back the NaN. A setting of 18
// stays 18, 11 becomes 14.
float text_size_for(float ui_font_size) { return std::isfinite(ui_font_size) ? std::max(ui_font_size, 14.0f) : 14.0f; }

ui::Element view(const State&, const Input& in) {
    const ThemePalette& p = in.palette;
    ui::BoxStyle current = bordered_box(p.pressed_bg, p.accent, 1.0f, 5.0f);
    current.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), {0, 2}, 6};
    ui::BoxStyle other = bordered_box(raised_surface(p), p.is_light ? ui::Color::White.with_alpha(0.45f) : p.text.with_alpha(0.11f), 1.0f, 5.0f);
    other.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), {0, 2}, 4};

    ui::Column list;
    list.spacing(1);
    for (const auto& [index, name] : in.entries) {
        // Made signed to compare with the cursor, where -1 means no step is applied: every row
        // then counts as redoable.
        const auto i = static_cast<std::int32_t>(index);
        // Left empty for steps already applied. With the cursor at 2 of entries 0 to 4, row 2 gets
        // the accent, 3 and 4 are muted, 0 and 1 set no colour.
        std::optional<ui::Color> color;
        if (i == in.cursor)
            color = p.accent;
        else if (i > in.cursor)
            color = p.text_muted;
        auto label = ui::text(fmt::format("{}: {}", index, name))
                         .font(in.font)
                         .size(in.text_size)
                         .line_height(ui::LineHeight::relative(1.3f))
                         .color(color);
        auto step = ui::container(std::move(label))
                        .width(ui::Length::fill())
                        .padding(ui::Padding(3, 6))
                        .style(i == in.cursor ? current : other);
        list.push(ui::mouse_area(std::move(step)).on_press(msg::JumpToHistory{i}));
    }
    return ui::container(ui::column(ui::scrollable(std::move(list)).width(ui::Length::fill()).height(ui::Length::fill()))
                             .padding(4))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(panel_card_style(p));
}

}  // namespace mesk::ordra_gui::panels::history
