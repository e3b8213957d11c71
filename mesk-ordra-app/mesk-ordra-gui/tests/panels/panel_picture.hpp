#pragma once
// Draws a panel view offscreen and writes it as a PNG for a person to look
// at: into $MESK_PANEL_PICTURES when set, else the test's temporary folder.

#include "view_pictures.hpp"

#include <string>

namespace mesk::ordra_gui::test {

inline ui::RgbaImage write_panel_picture(const ui::Element& view, ui::Size size, const std::string& name) {
    ui::RgbaImage image = ui::render_element(view, size);
    write_picture_to(image, "MESK_PANEL_PICTURES", name);
    return image;
}

}  // namespace mesk::ordra_gui::test
