#include "panels/properties/swatch.hpp"

#include "panels/color_picker/widgets.hpp"

#include <mesk/protocol/color.hpp>

namespace mesk::ordra_gui::panels::properties {

// The colour picker's labelled swatch, from the packed colour the panel holds;
// the label two steps under the small text size (10 at the default).
ui::Element swatch_button(PackedColor color, std::string label, ColorPickerTarget target, const UiMetrics& metrics) {
    return color_picker::color_swatch_button(protocol::unpack_color(color), std::move(label), target, 0,
                                             metrics.small_text_size - 2.0f);
}

}  // namespace mesk::ordra_gui::panels::properties
