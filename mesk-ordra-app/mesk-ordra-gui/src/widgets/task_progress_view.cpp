#include "widgets/task_progress.hpp"

#include "messages/tasks.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace mesk::ordra_gui {

namespace {

std::string status_text(const TaskProgress& task) {
    if (task.cancelling) return std::string(task.label) + " — cancelling…";
    const int percent = static_cast<int>(std::floor(std::clamp(task.fraction, 0.0f, 1.0f) * 100.0f));
    return std::string(task.label) + "… " + std::to_string(percent) + "%";
}

ui::Element cancel_button(const TaskProgress& task, const ThemePalette& p, const ui::Font& font = {},
                          float text_size = 12) {
    ui::Button button(ui::text("Cancel").size(text_size).font(font).color(p.text));
    button.padding(ui::Padding(2, 10)).style([p](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        s.background = status == ui::ButtonStatus::Hovered   ? p.hover_bg
                       : status == ui::ButtonStatus::Pressed ? p.pressed_bg
                                                             : p.panel_bg;
        s.border = ui::Border{p.border, 1.0f, 3.0f};
        s.text_color = p.text;
        return s;
    });
    if (!task.cancelling) button.on_press(msg::CancelTask{});
    return button;
}

}  // namespace

ui::Element progress_bar(float fraction, float width, float height, const ThemePalette& p) {
    const float filled = std::round(std::clamp(std::isfinite(fraction) ? fraction : 0.0f, 0.0f, 1.0f) * width);
    ui::Element fill = ui::container(ui::Space(ui::Length::fixed(filled), ui::Length::fixed(height)))
                           .style(bordered_box(p.accent, p.accent));
    return ui::container(std::move(fill))
        .width(ui::Length::fixed(width))
        .height(ui::Length::fixed(height))
        .style(bordered_box(p.list_bg, p.border));
}

ui::Element task_progress_row(const TaskProgress& task, const ThemePalette& p, const ui::Font& font, float text_size) {
    return ui::row(ui::text(status_text(task)).size(text_size).font(font).color(p.text),
                   progress_bar(task.fraction, 120, 8, p), cancel_button(task, p, font, text_size))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

ui::Element task_progress_card(const TaskProgress& task, const ThemePalette& p) {
    auto body = ui::column(ui::text(status_text(task)).size(14).color(p.text), progress_bar(task.fraction, 240, 10, p),
                           cancel_button(task, p))
                    .spacing(10)
                    .align_x(ui::Alignment::Center)
                    .padding(ui::Padding(16));
    return ui::container(std::move(body)).style(bordered_box(p.panel_bg, p.border, 1.0f, 6.0f));
}

}  // namespace mesk::ordra_gui
