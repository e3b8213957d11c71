/*
 * Maps colours and widget states to box and button styles for the colour views. Plain boxes are
 * computed at once, while buttons and the popup frame get a closure that works out the style when
 * it is called. Those closures hold their colours by value, so they do not depend on the theme
 * object staying alive, but a theme change shows only after the element is rebuilt.
 */
#include "panels/color_picker/styles.hpp"

#include "panels/color_picker/grid.hpp"
#include "panels/panel_style.hpp"
#include "theme/theme_palette.hpp"
#include "widgets/bordered_box.hpp"

namespace mesk::ordra_gui::color_picker {

namespace {


}  // namespace

// The channels go in as bytes but alpha as a fraction: 128 becomes about 0.502.
ui::Color style_color(Rgba8 c) { return ui::Color::rgb8(c[0], c[1], c[2], c[3] / 255.0f); }

ui::BoxStyle swatch_button_style(Rgba8 color) {
    return bordered_box(style_color(color), ui::Color::rgb(0.55f, 0.55f, 0.55f), 1.0f, 3.0f);
}

ui::BoxStyle color_row_swatch_style(Rgba8 color) {
    return bordered_box(style_color(color), ui::Color::rgb(0.3f, 0.3f, 0.3f), 1.0f, 2.0f);
}

ui::BoxStyle target_swatch_style(Rgba8 color, bool selected, ui::Color highlight, ui::Color normal_border) {
    return selected ? bordered_box(style_color(color), highlight, 3.0f, 3.0f)
                    : bordered_box(style_color(color), normal_border, 1.0f, 3.0f);
}

ui::BoxStyle grid_cell_style(Rgba8 color, bool selected) {
    // Alpha is dropped so that a grid cell shows its full colour even when the edited colour is
    // transparent; the recent swatches keep theirs.
    const ui::Color opaque = ui::Color::rgb8(color[0], color[1], color[2]);
    return selected ? bordered_box(opaque, contrast_color(color), 1.5f, 2.0f)
                    : bordered_box(opaque, ui::Color::Transparent, 0.0f, 2.0f);
}

ui::BoxStyle recent_swatch_style(Rgba8 color, bool selected) {
    // The contrast is judged from red, green and blue alone, so a nearly transparent black still
    // gets a white border.
    return selected ? bordered_box(style_color(color), contrast_color(color), 1.5f, 2.0f)
                    : bordered_box(style_color(color), ui::Color::rgba(0.5f, 0.5f, 0.5f, 0.7f), 1.0f, 2.0f);
}

ui::BoxStyle palette_card_style(const ThemePalette& palette) {
    return bordered_box(raised_surface(palette), palette.divider, 1.0f, 3.0f);
}

ui::BoxStyle palette_popup_style(const ThemePalette& palette) {
    ui::BoxStyle s = bordered_box(palette.panel_bg, palette.accent, 1.0f, 3.0f);
    // The shadow is weaker on light themes, 0.18 against 0.38.
    s.shadow = {ui::Color::rgba(0, 0, 0, palette.is_light ? 0.18f : 0.38f), {0.0f, 4.0f}, 12.0f};
    return s;
}

ui::Button::StyleFn mode_tab_style(bool active, ModeTabColors c) {
    return [active, c](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        // The active tab ignores the button status and looks the same while hovered or pressed. An
        // inactive tab reacts to hovering alone; its other states use the rest colour.
        if (active) {
            s.background = c.active;
            s.text_color = c.active_text;
            s.border = {c.active_text, 1.0f, ui::Radius(3.0f)};
        } else {
            s.background = status == ui::ButtonStatus::Hovered ? c.hovered : c.rest;
            s.text_color = c.text;
            s.border = {c.border, 1.0f, ui::Radius(3.0f)};
        }
        return s;
    };
}

ui::Button::StyleFn palette_mode_tab_style(bool active, const ThemePalette& palette) {
    // Copies the four colours it needs out of the palette, because the reference may no longer be
    // valid when the closure runs.
    return [active, accent = palette.accent, idle = palette.pressed_bg, hover = palette.hover_bg,
            text = palette.text](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        // The current tab takes the accent whatever the status, and its text colour is derived
        // from that accent; the others change on hover.
        s.background = active ? accent : status == ui::ButtonStatus::Hovered ? hover : idle;
        s.text_color = active ? text_on(accent) : text;
        s.border = {ui::Color::Transparent, 0.0f, ui::Radius(2.0f)};
        return s;
    };
}

ui::Button::StyleFn subtle_button_style(ui::Color hover, ui::Color border, ui::Color text) {
    return [hover, border, text](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        // Zero alpha lets the surface behind the button show through until it is hovered.
        s.background = status == ui::ButtonStatus::Hovered ? hover : ui::Color::rgba(0, 0, 0, 0);
        s.text_color = text;
        s.border = {border, 1.0f, ui::Radius(3.0f)};
        return s;
    };
}

ui::Container::StyleFn popup_frame_style(ui::Color background, ui::Color border) {
    return [background, border] {
        ui::BoxStyle s = bordered_box(background, border, 1.0f, 6.0f);
        s.shadow = {ui::Color::rgba(0, 0, 0, 0.65f), {0.0f, 3.0f}, 14.0f};
        return s;
    };
}

}  // namespace mesk::ordra_gui::color_picker
