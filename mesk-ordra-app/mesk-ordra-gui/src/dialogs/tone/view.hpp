#pragma once
// The Brightness / Contrast and Hue / Saturation / Lightness dialogs: the
// dialog's sliders, Preview, Apply and Cancel.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

namespace mesk::ordra_gui::dialogs::tone {

struct BrightnessContrastInput : Frame {
    float brightness = 0;
    float contrast = 0;
    bool preview = false;
};

struct HueSaturationInput : Frame {
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    bool preview = false;
};

ui::Element brightness_contrast_view(const BrightnessContrastInput& input);
ui::Element hue_saturation_view(const HueSaturationInput& input);

}  // namespace mesk::ordra_gui::dialogs::tone
