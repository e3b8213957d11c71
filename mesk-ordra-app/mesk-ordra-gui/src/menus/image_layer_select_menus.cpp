// The Image, Layer and Select menus and the Image menu's two submenus.
// Image commands need a shown document, and those that change the active
// layer's pixels an editable raster layer; the Select commands that act on a
// selection need one.
#include "menus/menu_builders.hpp"
#include "menus/menu_model.hpp"

namespace mesk::ordra_gui::menus::detail {

// doc enables the commands that work on the document as a whole, raster those that change the
// active layer's pixels. The two flags are not combined here: a raster row follows raster alone,
// so the caller has to pass raster as false when no document is shown.
std::vector<MenuItem> image_menu(bool doc, bool raster) {
    using A = MenuAction;
    // The action carries the submenu's number, the same number build_image_submenu takes to choose
    // its rows.
    const auto opener = [](std::string_view label, std::uint8_t submenu, bool enabled) {
        MenuItem item = leaf_if(label, "", A::image_submenu(submenu), enabled);
        item.has_submenu = true;
        return item;
    };
    // Mode needs just a document, while its rows need an editable raster layer: on a locked layer
    // the Mode entry stays enabled but its five rows are disabled. Adjustments is disabled at the
    // entry itself in that case.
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

// Only Duplicate Layer and Merge Down follow the facts; the other commands stay enabled whatever
// the facts say, even with no document shown.
std::vector<MenuItem> layer_menu(const MenuFacts& facts) {
    using A = MenuAction;
    // The edge word travels inside the action as its own string. align_kind is declared to take a
    // word it does not know as "left", so the six words below must stay spelled as that function
    // expects them.
    const auto align = [](std::string_view label, std::string_view edge) {
        return MenuItem::action(label, "", A::align_layer(std::string(edge)));
    };
    return {
        MenuItem::action("New", "", A::NewLayer),
        leaf_if("Duplicate Layer", "", A::DuplicateLayer, facts.document_shown),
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
        leaf_if("Merge Down", "Ctrl+E", A::MergeDown, facts.has_layer_below),
        MenuItem::action("Flatten Image", "", A::FlattenImage),
    };
}

std::vector<MenuItem> select_menu(const MenuFacts& facts) {
    using A = MenuAction;
    const bool selected = facts.has_selection;
    // Deselect and Reselect do not follow selected: Deselect is also enabled while a transform is
    // open without a selection, and Reselect when the selection it would bring back differs from
    // the present one. Load Selection asks for a saved selection, not a current one. All, Inverse
    // and the four combine modes depend on no fact.
    return {
        MenuItem::action("All", "Ctrl+A", A::SelectAll),
        leaf_if("Deselect", "Ctrl+D", A::Deselect, facts.can_deselect),
        leaf_if("Reselect", "", A::Reselect, facts.can_reselect),
        MenuItem::action("Inverse", "Shift+Ctrl+I", A::Inverse),
        separator(),
        leaf_if("Grow...", "Alt+Ctrl+G", A::Grow, selected),
        // Ctrl+Alt+S saves (Save takes Ctrl+S whatever Alt does), so Shrink
        // shows no shortcut.
        leaf_if("Shrink...", "", A::Shrink, selected),
        leaf_if("Feather...", "Alt+Ctrl+F", A::Feather, selected),
        leaf_if("Border...", "", A::Border, selected),
        leaf_if("Smooth...", "", A::Smooth, selected),
        separator(),
        MenuItem::action("New Selection", "", A::selection_mode(SelectionCombineMode::Replace)),
        MenuItem::action("Add to Selection", "", A::selection_mode(SelectionCombineMode::Add)),
        MenuItem::action("Subtract from Selection", "", A::selection_mode(SelectionCombineMode::Subtract)),
        MenuItem::action("Intersect Selection", "", A::selection_mode(SelectionCombineMode::Intersect)),
        separator(),
        leaf_if("Transform Selection", "", A::TransformSelection, selected),
        leaf_if("Convert Selection to Layer Mask", "", A::ConvertSelectionToLayerMask, selected),
        separator(),
        leaf_if("Load Selection", "", A::LoadSelection, facts.has_saved_selection),
        leaf_if("Save Selection", "", A::SaveSelection, selected),
    };
}

}  // namespace mesk::ordra_gui::menus::detail

namespace mesk::ordra_gui::menus {

// Returns the rows of the submenu whose number the Image menu's entry carries. A number other than
// the two known ones gives an empty list, not an error.
std::vector<MenuItem> build_image_submenu(std::uint8_t submenu, bool editable_raster_layer) {
    using A = MenuAction;
    using detail::separator;
    std::vector<MenuItem> items;
    if (submenu == kModeSubmenu) {
        // The number in the action, not the row's position, selects the mode, so a row that is
        // moved must keep its number.
        items = {
            MenuItem::action("RGB Color", "", A::color_mode(0)),
            MenuItem::action("Grayscale", "", A::color_mode(1)),
            MenuItem::action("Indexed Color", "", A::color_mode(2)),
            MenuItem::action("Bitmap", "", A::color_mode(3)),
            MenuItem::action("CMYK Color", "", A::color_mode(4)),
        };
    } else if (submenu == kAdjustmentsSubmenu) {
        // Levels, Black & White, Posterize and Threshold share one kind of action that names the
        // dialog; the other rows have actions of their own. Invert sends the same action as Invert
        // / Negative in the Image menu.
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
    // The rows are built first and switched off here in one pass, separators included, so a row
    // added above needs no test of its own.
    if (!editable_raster_layer)
        for (MenuItem& item : items) item.enabled = false;
    return items;
}

}  // namespace mesk::ordra_gui::menus
