/*
 * Builds a box style from a fill and a border, leaving its other fields at their defaults.
 */
#include "widgets/bordered_box.hpp"

namespace mesk::ordra_gui {

ui::BoxStyle bordered_box(std::optional<ui::Color> background, ui::Color border, float width, float radius) {
    ui::BoxStyle s;
    s.background = background;
    s.border = ui::Border{border, width, ui::Radius(radius)};
    return s;
}

}  // namespace mesk::ordra_gui
