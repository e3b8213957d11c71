#pragma once
// The layer effect editor: every parameter of one of the ten effect kinds of
// the active layer, read from its first entry of that kind (or the kind's
// defaults when it has none). A pure view; each change goes out as a
// layer-style message, which App::update writes to the layer.

#include "panels/layer_styles/effect_kinds.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstddef>
#include <span>

namespace mesk::ordra_gui {
struct UiMetrics;
}

namespace mesk::ordra_gui::layer_styles {

ui::Element effect_editor(std::size_t kind, std::span<const protocol::LayerStyle> entries, const ThemePalette& palette,
                          const UiMetrics& metrics);

}  // namespace mesk::ordra_gui::layer_styles
