#pragma once
// The panel's colour swatch: a label filling the row, then a 30 x 22 square
// of the colour; a left press on the square opens the colour selector for the
// given target with that colour.

#include "messages/types.hpp"
#include "settings/ui_metrics.hpp"

#include <mesk/ui/fwd.hpp>

#include <string>

namespace mesk::ordra_gui::panels::properties {

ui::Element swatch_button(PackedColor color, std::string label, ColorPickerTarget target, const UiMetrics& metrics);

}  // namespace mesk::ordra_gui::panels::properties
