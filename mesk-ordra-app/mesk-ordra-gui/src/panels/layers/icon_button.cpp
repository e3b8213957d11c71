/*
 * Builds a tinted icon button wrapped in its tooltip. The overload taking a path looks up the
 * embedded asset and forwards to the one taking a handle, which does all the building, so both
 * give the same look.
 */
#include "panels/layers/icon_button.hpp"

#include "assets/assets.hpp"
#include "panels/panel_style.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/image.hpp>

namespace mesk::ordra_gui::panels::layers {

ui::Element icon_button(std::string_view icon_path, std::string tooltip, ui::Msg message, const ThemePalette& palette,
                        float size, ui::Padding padding) {
    return icon_button(embedded_asset(icon_path), std::move(tooltip), std::move(message), palette, size, padding);
}

ui::Element icon_button(ui::SvgHandle icon, std::string tooltip, ui::Msg message, const ThemePalette& palette,
                        float size, ui::Padding padding) {
    // Copied out of the palette because the style callback below keeps it and may run after the
    // caller's palette is gone.
    const ui::Color text = palette.text;
    ui::Element button = ui::button(ui::svg(std::move(icon)).width(size).height(size).tint(text))
                             .padding(padding)
                             .on_press(std::move(message))
                             .style([text](ui::ButtonStatus) {
                                 // The status is ignored, so hovering or pressing changes nothing
                                 // in the look.
                                 ui::ButtonStyle s;
                                 s.background = ui::Color::Transparent;
                                 s.text_color = text;
                                 return s;
                             });
    return with_tooltip(std::move(button), std::move(tooltip), ui::TooltipPosition::Bottom, palette);
}

}  // namespace mesk::ordra_gui::panels::layers
