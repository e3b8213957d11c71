#pragma once
// The Brightness / Contrast and Hue / Saturation / Lightness dialogs: the
// dialog's sliders, Preview, Apply and Cancel.

#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

namespace mesk::ordra_gui::dialogs::tone {

struct BrightnessContrastInput {
    float brightness = 0;
    float contrast = 0;
    bool preview = false;
    ThemePalette palette;
    float dx = 0;
    float dy = 0;
};

struct HueSaturationInput {
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    bool preview = false;
    ThemePalette palette;
    float dx = 0;
    float dy = 0;
};

ui::Element brightness_contrast_view(const BrightnessContrastInput& input);
ui::Element hue_saturation_view(const HueSaturationInput& input);

}  // namespace mesk::ordra_gui::dialogs::tone
