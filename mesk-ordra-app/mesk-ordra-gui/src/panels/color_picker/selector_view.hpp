#pragma once
// The colour selector: a floating panel over the window that edits one colour
// for one target (the foreground, the background, or a colour field of
// another panel) by RGB or HSL sliders, the wheel, the grid, alpha and hex
// text. A pure function of its inputs; the state lives in App.

#include "messages/types.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <string>

namespace mesk::ordra_gui::color_picker {

struct SelectorInput {
    Rgba8 color{0, 0, 0, 255};  // the colour being edited
    Rgba8 primary{0, 0, 0, 255};
    Rgba8 secondary{255, 255, 255, 255};
    ColorPickerTarget target = ColorPickerTarget::Foreground;
    std::size_t style_kind = 0;
    std::string hex;
    std::size_t mode = 1;  // 0 RGB, 1 Wheel, 2 HSL, 3 and above Grid
    ThemePalette palette;
};

// The whole window layer: the panel (at most 320 x 520) centred with an
// 8 px margin, no backdrop.
ui::Element selector_view(const SelectorInput& input);

}  // namespace mesk::ordra_gui::color_picker
