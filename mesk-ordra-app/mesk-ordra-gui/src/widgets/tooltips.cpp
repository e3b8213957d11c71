/*
 * Builds a text bubble and attaches it to an element. The builders for mouse areas, stacks and
 * buttons choose font, size and side and pass through wrap, which sets the distance, padding and
 * look. The elided text makes its own tooltip call with the same settings, because it adds the
 * condition that the text is cut, so a change to wrap has to be repeated there.
 */
#include "widgets/tooltips.hpp"

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui {

namespace {

constexpr float kGap = 14.0f;
constexpr float kPadding = 7.0f;
constexpr float kTextSize = 12.0f;

// Takes text and font by value, so the bubble owns both. The line height follows the size: 12 px
// text gets lines of 15.6 px.
ui::Element bubble_text(std::string text, ui::Font font, float size, const ThemePalette& palette) {
    return ui::text(std::move(text))
        .font(std::move(font))
        .size(size)
        .line_height(ui::LineHeight::relative(1.3f))
        .wrapping(ui::Wrapping::Word)
        .color(palette.text);
}

// The style is worked out once, here, and the function captures the finished value, so it does not
// depend on the palette reference after the call returns.
ui::Element wrap(ui::Element content, ui::Element bubble, TooltipSide side, const ThemePalette& palette) {
    return ui::tooltip(std::move(content), std::move(bubble), side)
        .gap(kGap)
        .padding(kPadding)
        .snap_within_viewport(true)
        .style([style = tooltip_style(palette)] { return style; });
}

ui::Font default_face() { return ui::Font::generic(ui::Font::Family::SansSerif); }

}  // namespace

ui::BoxStyle tooltip_style(const ThemePalette& palette) {
    ui::BoxStyle s;
    s.text_color = palette.text;
    // Alpha is forced to 1, so a translucent panel colour does not let the content beneath show
    // through the bubble's text.
    s.background = palette.panel_bg.with_alpha(1.0f);
    s.border = ui::Border{palette.border, 1.0f, ui::Radius(5.0f)};
    s.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.32f), {0, 2}, 6};
    return s;
}

ui::Element with_tooltip_large(ui::MouseArea content, std::string_view text, const ThemePalette& palette) {
    // The view is copied into a string of its own, since the returned element can outlive the
    // characters it points to.
    return wrap(std::move(content), bubble_text(std::string(text), default_face(), kTextSize, palette),
                TooltipSide::Right, palette);
}

ui::Element tooltip_label(ui::Stack content, std::string text, const ThemePalette& palette) {
    return wrap(std::move(content), bubble_text(std::move(text), default_face(), kTextSize, palette),
                TooltipSide::Right, palette);
}

ui::Element with_tooltip(ui::Button content, std::string text, TooltipSide side, const ThemePalette& palette) {
    return wrap(std::move(content), bubble_text(std::move(text), default_face(), kTextSize, palette), side, palette);
}

ui::Element with_tooltip_str(ui::Button content, std::string_view text, TooltipSide side,
                             const ThemePalette& palette, const UiMetrics& metrics) {
    return wrap(std::move(content), bubble_text(std::string(text), metrics.font, metrics.small_text_size, palette),
                side, palette);
}

ui::Element elided(ui::Text text, const ThemePalette& palette) {
    std::string whole = text.content();
    // The full string was copied out first because the order in which arguments are evaluated is
    // not fixed: reading content() inside this call could meet a text that has already been moved
    // from.
    return ui::tooltip(std::move(text).elide(), bubble_text(std::move(whole), default_face(), kTextSize, palette),
                       TooltipSide::Bottom)
        .gap(kGap)
        .padding(kPadding)
        .snap_within_viewport(true)
        .when_elided(true)
        .style([style = tooltip_style(palette)] { return style; });
}

}  // namespace mesk::ordra_gui
