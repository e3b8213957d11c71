#pragma once
// The plainest box look: a fill inside a border.

#include <mesk/ui/style.hpp>

#include <optional>

namespace mesk::ordra_gui {

// A box filled with `background` (none: see-through) inside a border of
// `width` pixels with corners of `radius`.
ui::BoxStyle bordered_box(std::optional<ui::Color> background, ui::Color border, float width = 1.0f,
                          float radius = 0.0f);

}  // namespace mesk::ordra_gui
