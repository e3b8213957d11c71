#include "status_bar/view.hpp"

#include "messages/canvas_view.hpp"
#include "tools/tool_display_name.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace mesk::ordra_gui::panels::status_bar {

namespace {

// Above and below the bar's row.
constexpr float kPadding = 2.0f;

ui::Text label(std::string s, float size, const ui::Font& font) {
    return ui::text(std::move(s)).size(size).font(font).line_height(ui::LineHeight::relative(1.3f));
}

// The product rounded half to even, as the zoom percentage is shown.
std::string percent(float zoom) {
    const double v = std::nearbyint(100.0 * static_cast<double>(zoom));
    return std::to_string(static_cast<long long>(v)) + "%";
}

}  // namespace

float bar_height(const UiMetrics& metrics) { return std::max(25.0f, metrics.small_text_size + 13) + 2 * kPadding; }

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    // The tool and the message at the panel text size, the rest a step
    // smaller (13 and 12 at the default setting).
    const ui::Font& font = in.metrics.font;
    const float main = in.metrics.panel_text_size;
    const float small = in.metrics.small_text_size;
    std::string position = "  ";
    if (in.cursor) position = "(" + std::to_string(in.cursor->first) + ", " + std::to_string(in.cursor->second) + ")";
    ui::Element message = label("  ", small, font);
    if (in.message)
        message = label(std::string(in.message->text), main, font).color(in.message->error ? p.error : p.success);

    ui::ValueSliderStyle slider_style = plain_slider_style(p);
    slider_style.font = font;
    slider_style.text_size = small;
    slider_style.min_text_size = small;
    slider_style.height = bar_height(in.metrics) - 2 * kPadding;
    // The zoom range of the zoom commands and the wheel: a narrower slider
    // pins a deeper zoom at its end and drops it when touched. Wide enough
    // for "Zoom: 64.00 ×" beside the arrows, at any text size.
    auto zoom_slider = ui::container(ui::ValueSlider("Zoom", in.zoom, {0.01f, 64.0f}, 0.01f, "\u00d7", 2, slider_style,
                                                     [](float v) { return msg::SetZoom{v}; }))
                           .width(ui::Length::fixed(std::round(140 * small / 12)))
                           .height(ui::Length::fixed(slider_style.height));

    auto bar =
        ui::row(label(std::string(tool_display_name(in.tool)), main, font), label("  |  ", small, font),
                label(position, small, font), label("  ", small, font).width(ui::Length::fill()), std::move(message),
                in.task ? task_progress_row(*in.task, p, font, small)
                        : ui::Element(ui::Space(ui::Length::fixed(0), ui::Length::shrink())),
                label("  ", small, font).width(ui::Length::fill()));
    if (in.document_shown) {
        bar.push(std::move(zoom_slider));
        bar.push(label(percent(in.zoom), small, font));
        bar.push(label("  |  ", small, font));
        bar.push(label(std::to_string(in.width) + "\u00d7" + std::to_string(in.height), small, font));
    }
    bar.spacing(4).padding(ui::Padding(kPadding, 8)).align_y(ui::Alignment::Center);
    const ui::BoxStyle style = bordered_box(p.panel_bg, p.divider);
    return ui::container(std::move(bar)).width(ui::Length::fill()).style(style);
}

}  // namespace mesk::ordra_gui::panels::status_bar
