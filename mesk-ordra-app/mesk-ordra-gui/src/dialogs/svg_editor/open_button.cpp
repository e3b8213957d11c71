/*
 * Builds the accent-coloured button whose press sends OpenSvgEditor with the layer id and shape
 * index it was built with.
 */
#include "dialogs/svg_editor/open_button.hpp"

#include "messages/svg_editor.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::panels::svg_editor {

ui::Element edit_svg_button(std::uint64_t layer_id, std::size_t shape, const ThemePalette& palette) {
    // The accent is copied into the closure, so the style does not depend on the palette reference
    // outliving this call.
    auto style = [accent = palette.accent](ui::ButtonStatus) {
        ui::ButtonStyle s;
        s.background = accent;
        s.text_color = text_on(accent);
        s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(3)};
        return s;
    };
    return ui::button(ui::text("Edit SVG").size(13.0f).line_height(ui::LineHeight::relative(1.3f)))
        .padding(ui::Padding(4.0f, 8.0f))
        .style(style)
        .on_press(msg::OpenSvgEditor{.layer_id = layer_id, .shape = shape});
}

}  // namespace mesk::ordra_gui::panels::svg_editor
