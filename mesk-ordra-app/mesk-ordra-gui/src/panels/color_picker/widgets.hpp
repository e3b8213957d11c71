#pragma once
// Small builders the colour views and other panels put together: the
// labelled swatch that opens the colour selector, the selector's
// Foreground/Background boxes and mode tabs, and its 0..255 channel slider.

#include "panels/color_picker/styles.hpp"
#include "messages/types.hpp"

#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <string>

namespace mesk::ordra_gui {
struct ThemePalette;
}

namespace mesk::ordra_gui::color_picker {

// The colour selector's modes, by tab index.
enum class ColorPickerMode : std::uint8_t { Rgb = 0, Wheel = 1, Hsl = 2, Grid = 3 };

// A size-10 label filling the row, then a 30 x 22 square of the colour; a
// left press or touch on the square opens the selector on `target` with the
// colour.
ui::Element color_swatch_button(Rgba8 color, std::string label, ColorPickerTarget target, std::size_t style_kind = 0,
                                float text_size = 10.0f);

struct TargetSwatchContext {
    ColorPickerTarget current = ColorPickerTarget::None;
    ui::Color highlight;
    ui::Color normal_border;
};
// A 34 x 26 box of the colour; `index` is Foreground or Background. Selected
// when the current target is that index; a press switches the selector to it.
ui::Element target_swatch(const TargetSwatchContext& context, Rgba8 color, ColorPickerTarget index);

struct ModeTabContext {
    std::size_t current = 0;
    ModeTabColors colors;
};
// A size-10 tab button, padding 4 by 10; a press selects mode `index`.
ui::Element mode_tab(const ModeTabContext& context, std::string label, std::size_t index);

// A one-letter 0..255 slider of one byte of the selector colour (0 red to
// 3 alpha), step 1, no unit, no decimals.
ui::Element color_channel_slider(std::string label, float value, float min, float max, const ThemePalette& palette,
                                 Rgba8 color, std::size_t channel);

}  // namespace mesk::ordra_gui::color_picker
