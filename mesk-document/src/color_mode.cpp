/*
 * Maps a color mode to its text through a switch, with "Rgb" as the answer for a value outside the
 * enumerators.
 */
#include "mesk/document/color_mode.hpp"

namespace mesk::document {

std::string_view color_mode_name(ColorMode mode) {
    switch (mode) {
        case ColorMode::Rgb: return "Rgb";
        case ColorMode::Grayscale: return "Grayscale";
        case ColorMode::Indexed: return "Indexed";
        case ColorMode::Bitmap: return "Bitmap";
        case ColorMode::Cmyk: return "Cmyk";
    }
    return "Rgb";
}

}  // namespace mesk::document
