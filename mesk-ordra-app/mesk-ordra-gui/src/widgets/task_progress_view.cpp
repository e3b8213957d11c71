/*
 * Turns a task's label, fraction and cancelling flag into elements: one row for the status bar, or
 * a bordered card over the canvas. Both forms take their words from status_text, their bar from
 * progress_bar and their button from cancel_button, so they differ in layout and sizes only.
 * Percentages and bar fills go through the same rounding helpers that progress_step packs into one
 * number, which ties that number to what is drawn. Nothing is kept between calls.
 */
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

// The bars' sizes in the status bar's row and on the canvas's card.
constexpr float kRowBarWidth = 120, kRowBarHeight = 8, kCardBarWidth = 240, kCardBarHeight = 10;

// The finite test has to come before the clamp: std::clamp hands a NaN back unchanged, and casting
// that to int in percent_of would be undefined. An infinite fraction also becomes 0, not a full
// bar.
float shown_fraction(float fraction) { return std::clamp(std::isfinite(fraction) ? fraction : 0.0f, 0.0f, 1.0f); }
// Rounded down, so 0.999 still reads 99% and work that is nearly done does not claim 100%.
int percent_of(float fraction) { return static_cast<int>(std::floor(shown_fraction(fraction) * 100.0f)); }
// Whole pixels: 0.333 of a 120 px bar is 39.96, drawn as 40.
float filled_of(float fraction, float width) { return std::round(shown_fraction(fraction) * width); }

std::string status_text(const TaskProgress& task) {
    if (task.cancelling) return std::string(task.label) + " — cancelling…";
    return std::string(task.label) + "… " + std::to_string(percent_of(task.fraction)) + "%";
}

ui::Element cancel_button(const TaskProgress& task, const ThemePalette& p, const ui::Font& font = {},
                          float text_size = 12) {
    ui::Button button(ui::text("Cancel").size(text_size).font(font).color(p.text));
    // The palette is captured by value because the style function can be called after this
    // function, and the reference it was given, are gone.
    button.padding(ui::Padding(2, 10)).style([p](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        s.background = status == ui::ButtonStatus::Hovered   ? p.hover_bg
                       : status == ui::ButtonStatus::Pressed ? p.pressed_bg
                                                             : p.panel_bg;
        s.border = ui::Border{p.border, 1.0f, 3.0f};
        s.text_color = p.text;
        return s;
    });
    // A task that is already being cancelled gets a button without a message, so a second press
    // sends no second CancelTask.
    if (!task.cancelling) button.on_press(msg::CancelTask{});
    return button;
}

}  // namespace

std::uint32_t progress_step(float fraction) {
    // 0 to 100, 0 to 120 and 0 to 240: a byte each.
    const auto percent = static_cast<std::uint32_t>(percent_of(fraction));
    const auto row = static_cast<std::uint32_t>(filled_of(fraction, kRowBarWidth));
    const auto card = static_cast<std::uint32_t>(filled_of(fraction, kCardBarWidth));
    // At 0.5 the parts are 50, 60 and 120, which gives 50 x 65536 + 60 x 256 + 120 = 3292280. A
    // bar wider than 255 px would spill into the neighbouring byte.
    return (percent << 16) | (row << 8) | card;
}

ui::Element progress_bar(float fraction, float width, float height, const ThemePalette& p) {
    // The same rounding as in progress_step, so at the two bar widths above the fill moves only
    // when the step does. A bar of another width is not covered by that number.
    const float filled = filled_of(fraction, width);
    ui::Element fill = ui::container(ui::Space(ui::Length::fixed(filled), ui::Length::fixed(height)))
                           .style(bordered_box(p.accent, p.accent));
    return ui::container(std::move(fill))
        .width(ui::Length::fixed(width))
        .height(ui::Length::fixed(height))
        .style(bordered_box(p.list_bg, p.border));
}

ui::Element task_progress_row(const TaskProgress& task, const ThemePalette& p, const ui::Font& font, float text_size) {
    return ui::row(ui::text(status_text(task)).size(text_size).font(font).color(p.text),
                   progress_bar(task.fraction, kRowBarWidth, kRowBarHeight, p), cancel_button(task, p, font, text_size))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

ui::Element task_progress_card(const TaskProgress& task, const ThemePalette& p) {
    auto body = ui::column(ui::text(status_text(task)).size(14).color(p.text),
                           progress_bar(task.fraction, kCardBarWidth, kCardBarHeight, p), cancel_button(task, p))
                    .spacing(10)
                    .align_x(ui::Alignment::Center)
                    .padding(ui::Padding(16));
    return ui::container(std::move(body)).style(bordered_box(p.panel_bg, p.border, 1.0f, 6.0f));
}

}  // namespace mesk::ordra_gui
