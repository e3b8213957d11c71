/*
 * Turns palette colours into the box and button looks of the view root, with compact_text_button
 * passing the hover and text colours it is given through to compact_text_button_style each time
 * the button asks for its look.
 */
#include "view_root/styles.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::view_root {

ui::Container::StyleFn container_background_style(ui::Color color) {
    return [color] {
        ui::BoxStyle style;
        style.background = color;
        return style;
    };
}

ui::ButtonStyle compact_text_button_style(ui::Color hover, ui::Color text, ui::ButtonStatus status) {
    ui::ButtonStyle style;
    style.background = status == ui::ButtonStatus::Hovered ? hover : ui::Color::Transparent;
    style.text_color = text;
    return style;
}

ui::BoxStyle raised_panel_style(ui::Color background, ui::Color border) {
    ui::BoxStyle style = bordered_box(background, border, 1.0f, 4.0f);
    style.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.45f), ui::Vector{0, 4}, 12.0f};
    return style;
}

ui::Button compact_text_button(const ThemePalette& palette, std::string label, ui::Msg message, float text_size) {
    // The two colours are copied out so the style closure holds values and no reference to
    // `palette`; it stays valid however long the button outlives the palette.
    const ui::Color hover = palette.hover_bg;
    const ui::Color text = palette.text;
    return ui::button(ui::text(std::move(label)).size(text_size).line_height(ui::LineHeight::relative(1.3f)))
        .padding(ui::Padding(6.0f, 12.0f))
        .on_press(std::move(message))
        .style([hover, text](ui::ButtonStatus status) { return compact_text_button_style(hover, text, status); });
}

}  // namespace mesk::ordra_gui::view_root
