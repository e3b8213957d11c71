#include "panels/properties/swatch.hpp"

#include "messages/colour_picker.hpp"
#include "panels/properties/sections.hpp"

#include <mesk/protocol/color.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>

namespace mesk::ordra_gui::panels::properties {

ui::Element swatch_button(PackedColor color, std::string label, ColorPickerTarget target) {
    const protocol::Color c = protocol::unpack_color(color);
    ui::BoxStyle style;
    style.background = ui::Color::rgba(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    style.border = ui::Border{ui::Color::rgb(0.55f, 0.55f, 0.55f), 1.0f, ui::Radius(3)};
    ui::Element square = ui::container(ui::Space())
                             .width(ui::Length::fixed(30.0f))
                             .height(ui::Length::fixed(22.0f))
                             .style([style] { return style; });
    return ui::row(sections::label(std::move(label), 10.0f).width(ui::Length::fill()),
                   ui::mouse_area(std::move(square))
                       .interaction(ui::Interaction::Pointer)
                       .on_press(msg::OpenColorSelector{.target = target, .style_kind = 0, .color = c}))
        .width(ui::Length::fill())
        .spacing(6.0f)
        .align_y(ui::Alignment::Center);
}

}  // namespace mesk::ordra_gui::panels::properties
