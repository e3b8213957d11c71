// The Image, Layer and Select menus and the Image menu's two submenus.
// Image commands need a shown document, and those that change the active
// layer's pixels an editable raster layer; Select never depends on either.
#include "menus/menu_builders.hpp"
#include "menus/menu_model.hpp"

namespace mesk::ordra_gui::menus::detail {

std::vector<MenuItem> image_menu(bool doc, bool raster) {
    using A = MenuAction;
    const auto opener = [](std::string_view label, std::uint8_t submenu, bool enabled) {
        MenuItem item = leaf_if(label, "", A::image_submenu(submenu), enabled);
        item.has_submenu = true;
        return item;
    };
    return {
        opener("Mode", kModeSubmenu, doc),
        opener("Adjustments", kAdjustmentsSubmenu, raster),
        leaf_if("Auto Tone", "", A::auto_adjust(0), raster),
        leaf_if("Auto Contrast", "", A::auto_adjust(1), raster),
        leaf_if("Auto Color", "", A::auto_adjust(2), raster),
        separator(),
        leaf_if("Reduce Colors...", "", A::ReduceColors, raster),
        separator(),
        leaf_if("Canvas Size...", "Alt+Ctrl+C", A::CanvasSize, doc),
        leaf_if("Image Size...", "Alt+Ctrl+I", A::ImageSize, doc),
        leaf_if("Rotate 90° CW", "", A::Rotate90Cw, doc),
        leaf_if("Rotate 90° CCW", "", A::Rotate90Ccw, doc),
        leaf_if("Rotate 180°", "", A::Rotate180, doc),
        leaf_if("Flip Horizontal", "", A::FlipHorizontal, doc),
        leaf_if("Flip Vertical", "", A::FlipVertical, doc),
        leaf_if("Crop", "", A::Crop, doc),
        separator(),
        leaf_if("Invert / Negative", "", A::InvertNegative, raster),
        leaf_if("Duplicate", "", A::Duplicate, doc),
        leaf_if("Apply Image...", "", A::ApplyImage, raster),
    };
}

std::vector<MenuItem> layer_menu(bool raster) {
    using A = MenuAction;
    const auto align = [](std::string_view label, std::string_view edge) {
        return MenuItem::action(label, "", A::align_layer(std::string(edge)));
    };
    return {
        MenuItem::action("New", "", A::NewLayer),
        leaf_if("Duplicate Layer", "", A::DuplicateLayer, raster),
        MenuItem::action("Delete", "", A::DeleteLayer),
        separator(),
        MenuItem::action("Layer Style", "", A::LayerStyle),
        separator(),
        MenuItem::action("Group Layers", "Ctrl+G", A::GroupLayers),
        align("Align Left", "left"),
        align("Align Center", "center"),
        align("Align Right", "right"),
        align("Align Top", "top"),
        align("Align Middle", "middle"),
        align("Align Bottom", "bottom"),
        separator(),
        MenuItem::action("Merge Down", "Ctrl+E", A::MergeDown),
        MenuItem::action("Flatten Image", "", A::FlattenImage),
    };
}

std::vector<MenuItem> select_menu() {
    using A = MenuAction;
    return {
        MenuItem::action("All", "Ctrl+A", A::SelectAll),
        MenuItem::action("Deselect", "Ctrl+D", A::Deselect),
        MenuItem::action("Reselect", "", A::Reselect),
        MenuItem::action("Inverse", "Shift+Ctrl+I", A::Inverse),
        separator(),
        MenuItem::action("Grow...", "Alt+Ctrl+G", A::Grow),
        // Ctrl+Alt+S saves (Save takes Ctrl+S whatever Alt does), so Shrink
        // shows no shortcut.
        MenuItem::action("Shrink...", "", A::Shrink),
        MenuItem::action("Feather...", "Alt+Ctrl+F", A::Feather),
        MenuItem::action("Border...", "", A::Border),
        MenuItem::action("Smooth...", "", A::Smooth),
        separator(),
        MenuItem::action("New Selection", "", A::selection_mode(SelectionCombineMode::Replace)),
        MenuItem::action("Add to Selection", "", A::selection_mode(SelectionCombineMode::Add)),
        MenuItem::action("Subtract from Selection", "", A::selection_mode(SelectionCombineMode::Subtract)),
        MenuItem::action("Intersect Selection", "", A::selection_mode(SelectionCombineMode::Intersect)),
        separator(),
        MenuItem::action("Transform Selection", "", A::TransformSelection),
        MenuItem::action("Convert Selection to Layer Mask", "", A::ConvertSelectionToLayerMask),
        separator(),
        MenuItem::action("Load Selection", "", A::LoadSelection),
        MenuItem::action("Save Selection", "", A::SaveSelection),
    };
}

}  // namespace mesk::ordra_gui::menus::detail

namespace mesk::ordra_gui::menus {

std::vector<MenuItem> build_image_submenu(std::uint8_t submenu, bool editable_raster_layer) {
    using A = MenuAction;
    using detail::separator;
    std::vector<MenuItem> items;
    if (submenu == kModeSubmenu) {
        items = {
            MenuItem::action("RGB Color", "", A::color_mode(0)),
            MenuItem::action("Grayscale", "", A::color_mode(1)),
            MenuItem::action("Indexed Color", "", A::color_mode(2)),
            MenuItem::action("Bitmap", "", A::color_mode(3)),
            MenuItem::action("CMYK Color", "", A::color_mode(4)),
        };
    } else if (submenu == kAdjustmentsSubmenu) {
        items = {
            MenuItem::action("Brightness / Contrast", "", A::BrightnessContrast),
            MenuItem::action("Levels...", "", A::adjustment_filter(FilterDialogKind::Levels)),
            MenuItem::action("Curves...", "", A::Curves),
            MenuItem::action("Hue / Saturation", "", A::HueSaturation),
            MenuItem::action("Black & White...", "", A::adjustment_filter(FilterDialogKind::BlackAndWhite)),
            separator(),
            MenuItem::action("Invert", "", A::InvertNegative),
            MenuItem::action("Posterize...", "", A::adjustment_filter(FilterDialogKind::Posterize)),
            MenuItem::action("Threshold...", "", A::adjustment_filter(FilterDialogKind::Threshold)),
        };
    }
    if (!editable_raster_layer)
        for (MenuItem& item : items) item.enabled = false;
    return items;
}

}  // namespace mesk::ordra_gui::menus
