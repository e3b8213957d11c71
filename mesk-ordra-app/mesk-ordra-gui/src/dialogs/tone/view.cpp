/*
 * Builds the two tone dialogs from one shared frame: a view fills a column with its sliders, and
 * the helper adds Preview, Apply and Cancel below. Slider moves are sent as messages, and the
 * values come back through the next input.
 */
#include "dialogs/tone/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>

#include <string>

namespace mesk::ordra_gui::dialogs::tone {

namespace {

// M is the message the slider sends, which ties it to one field. The range is mirrored around
// zero, so 180 gives -180 to 180.
template <class M>
ui::Element slider(std::string label, std::string unit, float value, float range, const Frame& f) {
    return dialog_slider(std::move(label), value, {-range, range}, 1.0f, std::move(unit), 0, f.palette, f.text_size,
                         [](float v) { return M{v}; });
}

ui::Element dialog(std::string title, ui::Column sliders, bool preview, const Frame& f) {
    sliders.push(ui::Rule::horizontal(1.0f));
    sliders.push(ui::row(ui::checkbox("Preview", preview).size(f.text(12.0f)).spacing(8.0f).on_toggle([](bool on) {
        return msg::SetTonePreview{on};
    })));
    // Cancel sends the general CloseDialog, whose handler also restores the unfiltered pixels.
    sliders.push(ui::row(dialog_primary_button("Apply", msg::ApplyToneDialog{}, f),
                         dialog_secondary_button("Cancel", msg::CloseDialog{}, f))
                     .spacing(12.0f));
    sliders.spacing(8.0f).padding(ui::Padding(16.0f)).width(ui::Length::fixed(f.text(350.0f)));
    return dialog_frame(std::move(title), std::move(sliders), f);
}

}  // namespace

ui::Element brightness_contrast_view(const BrightnessContrastInput& in) {
    ui::Column col;
    col.push(slider<msg::SetToneBrightness>("Brightness", "", in.brightness, 100.0f, in));
    col.push(slider<msg::SetToneContrast>("Contrast", "", in.contrast, 100.0f, in));
    return dialog("Brightness / Contrast", std::move(col), in.preview, in);
}

ui::Element hue_saturation_view(const HueSaturationInput& in) {
    ui::Column col;
    col.push(slider<msg::SetToneHue>("Hue", "\u00b0", in.hue, 180.0f, in));
    // Percent here, but a factor for the filter: tone_filter turns -100 into 0, 0 into 1 and 50
    // into 1.5.
    col.push(slider<msg::SetToneSaturation>("Saturation", "", in.saturation, 100.0f, in));
    col.push(slider<msg::SetToneLightness>("Lightness", "", in.lightness, 100.0f, in));
    return dialog("Hue / Saturation / Lightness", std::move(col), in.preview, in);
}

}  // namespace mesk::ordra_gui::dialogs::tone
