#pragma once
// The looks of the colour views: swatches, cells, tabs, the selector's frame
// and its subtle button, and the Color Palette panel's cards. Each function
// captures the colours it needs when the element is built.

#include "messages/types.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/color.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/style.hpp>

namespace mesk::ordra_gui {
struct ThemePalette;
}

namespace mesk::ordra_gui::color_picker {

// A byte colour as a style colour (alpha included).
ui::Color style_color(Rgba8 color);

// The swatch of a labelled colour swatch button: grey 0.55 border, radius 3.
ui::BoxStyle swatch_button_style(Rgba8 color);
// The swatch of a tool-setting colour row: grey 0.3 border, radius 2.
ui::BoxStyle color_row_swatch_style(Rgba8 color);
// A Foreground/Background box of the selector: 3 px in the highlight colour
// when selected, else 1 px in the normal border colour; radius 3.
ui::BoxStyle target_swatch_style(Rgba8 color, bool selected, ui::Color highlight, ui::Color normal_border);
// A grid cell: opaque, radius 2; selected cells get a 1.5 px border in the
// cell's contrast colour.
ui::BoxStyle grid_cell_style(Rgba8 color, bool selected);
// A recent colour of the Color Palette panel: radius 2; 1.5 px in the
// contrast colour when it is the primary colour, else 1 px grey 0.5 at 0.7.
ui::BoxStyle recent_swatch_style(Rgba8 color, bool selected);
// The Color Palette panel's hex and alpha card: the raised surface, 1 px
// border, radius 3.
ui::BoxStyle palette_card_style(const ThemePalette& palette);
// The Color Palette panel's floating wheel card: surface, accent border,
// radius 3, a shadow 4 px down blurred 12.
ui::BoxStyle palette_popup_style(const ThemePalette& palette);

// Colours of the selector's mode tabs: c0 rest, c1 hovered, c2 active
// background, c3 active text and border, c4 border, c5 text.
struct ModeTabColors {
    ui::Color rest, hovered, active, active_text, border, text;
};
ui::Button::StyleFn mode_tab_style(bool active, ModeTabColors colors);
// The Color Palette panel's mode tabs: grey 0.35 when current, 0.22
// otherwise, in every state.
ui::Button::StyleFn palette_mode_tab_style(bool active, const ThemePalette& palette);

// Transparent, `hover` while hovered; text and 1 px border, radius 3.
ui::Button::StyleFn subtle_button_style(ui::Color hover, ui::Color border, ui::Color text);
// The selector's frame: radius 6, a dark shadow 3 px down blurred 14.
ui::Container::StyleFn popup_frame_style(ui::Color background, ui::Color border);

}  // namespace mesk::ordra_gui::color_picker
