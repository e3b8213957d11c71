#pragma once
// The Image-menu operation dialogs, each a pure function of the shared
// record, the palette and the drag offset: Trim, Apply Image, the colour
// modes (Bitmap Mode, Indexed Color, Reduce Colors) and the three whose
// operation the engine does not offer (Wavelet, Variables, Vectorize
// Bitmap). Each shows the shared error text at the foot of its column and
// sits in the frame with Cancel and Apply.

#include "dialogs/image_menu/state.hpp"
#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace mesk::ordra_gui::dialogs::image_menu {

// One raster layer Apply Image can take its source from.
struct SourceLayerChoice {
    std::uint64_t id = 0;
    std::string name;
};

ui::Element trim_view(const ImageMenuDialogState& state, const Frame& frame);
ui::Element apply_image_view(const ImageMenuDialogState& state, std::span<const SourceLayerChoice> sources,
                             const Frame& frame);
ui::Element bitmap_mode_view(const ImageMenuDialogState& state, const Frame& frame);
ui::Element indexed_color_view(const ImageMenuDialogState& state, const Frame& frame);
ui::Element reduce_colors_view(const ImageMenuDialogState& state, const Frame& frame);
ui::Element wavelet_view(const ImageMenuDialogState& state, const Frame& frame);
ui::Element variables_view(const ImageMenuDialogState& state, const Frame& frame);
ui::Element vectorize_bitmap_view(const ImageMenuDialogState& state, const Frame& frame);

}  // namespace mesk::ordra_gui::dialogs::image_menu
