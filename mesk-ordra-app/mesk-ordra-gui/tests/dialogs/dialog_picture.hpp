#pragma once
// Draws a dialog view offscreen and writes it as a PNG for a person to look
// at: into $MESK_DIALOG_PICTURES when set, else the test's temporary folder.

#include "view_pictures.hpp"

#include <string>

namespace mesk::ordra_gui::test {

inline ui::RgbaImage write_dialog_picture(const ui::Element& view, ui::Size size, const std::string& name) {
    ui::RgbaImage image = ui::render_element(view, size, 1, ui::Color::rgb(0.11f, 0.11f, 0.11f));
    write_picture_to(image, "MESK_DIALOG_PICTURES", name);
    return image;
}

}  // namespace mesk::ordra_gui::test
