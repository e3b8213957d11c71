/*
 * Builds the New Image card out of the values in Input and sends each edit back as a message; it
 * keeps no state. The sliders and the preset buttons feed the same two sizes, so a preset shows up
 * on the sliders at the next build. Those sizes also decide whether Create can be pressed.
 */
#include "dialogs/new_image/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/support/numeric.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/value_slider.hpp>

#include <algorithm>

namespace mesk::ordra_gui::dialogs::new_image {

namespace {

const ui::Font kSans = ui::Font::generic(ui::Font::Family::SansSerif);

// The slider's text follows the interface text size; its bar holds it.
ui::ValueSliderStyle slider_style(const Frame& frame) {
    ui::ValueSliderStyle s = themed_slider_style(frame.palette, frame.palette.panel_bg);
    s.text_size = frame.text(s.text_size);
    // Leaves 12 above the text size and never goes below 25: text of 13 gives 25, text of 16 gives
    // 28.
    s.height = std::max(25.0f, s.text_size + 12.0f);
    return s;
}

// Shared by width and height: make turns the chosen number into the message of the right field,
// and the slider's float is brought back to an unsigned integer by a saturating cast.
template <class F>
ui::Element size_slider(const char* label, std::uint32_t value, const Frame& frame, F make) {
    // The slider's range starts at 1, so a size of 0 is drawn as 1; the stored size is left as it
    // is.
    const float shown = static_cast<float>(std::max<std::uint32_t>(value, 1));
    return ui::ValueSlider(label, shown, {1.0f, 4096.0f}, 1.0f, "px", 0, slider_style(frame),
                           [make](float v) { return make(saturating_cast<std::uint32_t>(v)); });
}

// At rest the button has no fill, so the card shows through; hovering adds the hover colour and a
// border, and pressing darkens that fill and turns the border to the accent.
ui::ButtonStyle preset_button_style(const ThemePalette& p, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    s.text_color = p.text;
    s.border.radius = ui::Radius(4.0f);
    switch (status) {
    case ui::ButtonStatus::Hovered:
        s.background = p.hover_bg;
        s.border.color = p.border;
        s.border.width = 1.0f;
        break;
    case ui::ButtonStatus::Pressed: {
        const ui::Color c = p.hover_bg;
        // Takes a tenth off each colour channel and keeps the alpha: 0.5 becomes 0.45.
        s.background = ui::Color{c.r * 0.9f, c.g * 0.9f, c.b * 0.9f, c.a};
        s.border.color = p.accent;
        s.border.width = 1.0f;
        break;
    }
    case ui::ButtonStatus::Active:
    case ui::ButtonStatus::Disabled: s.background = ui::Color::rgba(0, 0, 0, 0); break;
    }
    return s;
}

// The style callback captures the palette by value, so it does not depend on the Frame once this
// function has returned.
ui::Element preset_button(std::string_view label, ui::Msg message, const Frame& frame) {
    const ThemePalette& p = frame.palette;
    return ui::button(ui::text(std::string(label)).size(frame.text(12.0f)).font(kSans).color(p.text))
        .width(ui::Length::fill())
        .padding(ui::Padding(5.0f, 8.0f, 5.0f, 8.0f))
        .on_press(std::move(message))
        .style([p](ui::ButtonStatus s) { return preset_button_style(p, s); });
}

// Tests the same condition as the CreateNewImage handler, so a button that can be pressed is not
// refused for a zero size.
ui::Element create_control(const Input& in) {
    if (in.width != 0 && in.height != 0) return dialog_primary_button("Create", msg::CreateNewImage{}, in);
    // Nothing to press until both sizes are set.
    return dialog_inert_button("Create", in);
}

}  // namespace

ui::Element view(const Input& in) {
    ui::Column presets;
    presets.spacing(2.0f);
    // The message carries the two numbers and not the label, so a label in kPresets must be kept
    // in step with its sizes by hand.
    for (const Preset& preset : kPresets)
        presets.push(preset_button(preset.label, msg::SetNewImagePreset{preset.width, preset.height}, in));

    ui::Element content =
        ui::column(
            ui::text("Name:").size(in.text(13.0f)).font(kSans),
            ui::text_input("Document name", std::string(in.name))
                .on_input([](std::string text) { return msg::SetNewImageName{std::move(text)}; })
                .size(in.text(16.0f)),
            size_slider("Width", in.width, in, [](std::uint32_t v) { return msg::SetNewImageWidth{v}; }),
            size_slider("Height", in.height, in, [](std::uint32_t v) { return msg::SetNewImageHeight{v}; }),
            ui::checkbox("Transparent background", in.transparent).text_size(in.text(16.0f)).on_toggle([](bool on) {
                return msg::SetNewImageTransparent{on};
            }),
            ui::Rule::horizontal(1.0f), ui::text("Presets:").size(in.text(13.0f)).font(kSans),
            // The presets give way in a low window; the buttons stay in view.
            yielding_body(std::move(presets)), ui::Rule::horizontal(1.0f),
            ui::row(create_control(in), dialog_secondary_button("Cancel", msg::CloseDialog{}, in)).spacing(12.0f))
            .spacing(6.0f)
            .padding(ui::Padding(16.0f))
            .width(ui::Length::fixed(in.text(kCardWidth)));
    // As tall as what it holds: a fixed height left an empty band under the
    // buttons; as wide as the text size asks.
    return dialog_width_frame("New Image", std::move(content), in.text(kCardWidth), in);
}

}  // namespace mesk::ordra_gui::dialogs::new_image
