#include "panels/properties/swatch.hpp"

#include "panels/color_picker/widgets.hpp"

#include <mesk/protocol/color.hpp>

namespace mesk::ordra_gui::panels::properties {

// The colour picker's labelled swatch, from the packed colour the panel holds.
ui::Element swatch_button(PackedColor color, std::string label, ColorPickerTarget target) {
    return color_picker::color_swatch_button(protocol::unpack_color(color), std::move(label), target);
}

}  // namespace mesk::ordra_gui::panels::properties
