/*
 * Makes commands that carry a payload, reads the payload back and writes a command as text. Kinds
 * with a payload come from the factories, since the public constructor rejects them at compile
 * time. Each factory stores the type that the matching reader asks for; readers look at the stored
 * type and not at the kind, and return a default value when it differs. The text form takes its
 * shape from payload_form, so the factories, payload_form and the name table must agree on every
 * kind.
 */
#include "menus/menu_action.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace mesk::ordra_gui {

MenuAction MenuAction::open_recent(std::string path) { return {OpenRecent, std::move(path)}; }
// This factory, color_mode and auto_adjust all store a plain std::uint8_t, so only the kind tells
// what the byte means.
MenuAction MenuAction::image_submenu(std::uint8_t submenu) { return {ImageSubmenu, submenu}; }
MenuAction MenuAction::color_mode(std::uint8_t mode) { return {ColorMode, mode}; }
MenuAction MenuAction::adjustment_filter(FilterDialogKind kind) { return {AdjustmentFilter, kind}; }
MenuAction MenuAction::auto_adjust(std::uint8_t mode) { return {AutoAdjust, mode}; }
MenuAction MenuAction::align_layer(std::string edge) { return {AlignLayer, std::move(edge)}; }
MenuAction MenuAction::selection_mode(SelectionCombineMode mode) { return {SelectionMode, mode}; }
MenuAction MenuAction::toggle_panel(PanelId panel) { return {TogglePanel, panel}; }
MenuAction MenuAction::tool(protocol::Tool tool) { return {Tool, tool}; }
MenuAction MenuAction::theme(ThemePreset preset) { return {Theme, preset}; }

bool MenuAction::needs_document() const {
    // Compares kinds by number with both ends included, so a new kind numbered inside one of the
    // ranges below needs a document without further change. Preferences (20) sits between
    // FreeTransform (19) and CanvasSize (21), and so falls outside them.
    const auto within = [this](Kind first, Kind last) { return kind_ >= first && kind_ <= last; };
    // These kinds are named one by one because their numbers lie outside the ranges; for example 4
    // to 8, between SaveAs and Export, are kinds that need no document.
    switch (kind_) {
    case Save:
    case SaveAs:
    case Export:
    case GaussianBlur5px:
    case MosaicPixelate8px:
    case UnsharpMask: return true;
    default:
        // History and clipboard to Free Transform, the Image, Layer and
        // Select commands (the selection mode is the document's too), the
        // filters, and zooming and panning the canvas.
        return within(StepBackward, FreeTransform) || within(CanvasSize, LoadSelection) ||
               within(Filter, TextureFilter) || within(ZoomIn, ResetPan);
    }
}

MenuAction MenuAction::filter(Kind kind, std::string filter_id) {
    // Seven kinds share this factory, so the caller passes the kind and it has to be checked at
    // run time. Without the check, filter(Save, id) would give a Save that holds a string,
    // although payload_form says Save carries nothing.
    if (kind < Filter || kind > TextureFilter) {
        std::fprintf(stderr, "MenuAction::filter called with kind %u\n", static_cast<unsigned>(kind));
        std::abort();
    }
    return {kind, std::move(filter_id)};
}

// Matches only a plain byte. An enum payload is a different type in the variant, so a TogglePanel
// gives 0 here whatever its panel is; payload_number reads both.
std::uint8_t MenuAction::byte() const { return payload_or_first<std::uint8_t>(); }
FilterDialogKind MenuAction::filter_dialog() const { return payload_or_first<FilterDialogKind>(); }
SelectionCombineMode MenuAction::combine_mode() const { return payload_or_first<SelectionCombineMode>(); }
PanelId MenuAction::panel() const { return payload_or_first<PanelId>(); }
ThemePreset MenuAction::theme_preset() const { return payload_or_first<ThemePreset>(); }

std::uint8_t MenuAction::payload_number() const {
    return std::visit(
        [](const auto& value) -> std::uint8_t {
            using T = std::decay_t<decltype(value)>;
            // The test must be made at compile time, because the cast would not compile for a
            // std::monostate or a string; those give 0.
            if constexpr (std::is_enum_v<T> || std::is_same_v<T, std::uint8_t>) return static_cast<std::uint8_t>(value);
            else return 0;
        },
        payload_);
}

// The view points into this action's own string, so it must not outlive the action or be kept
// across an assignment to it. With no string stored the view is empty.
std::string_view MenuAction::text() const {
    const auto* value = std::get_if<std::string>(&payload_);
    return value ? std::string_view(*value) : std::string_view{};
}

// Another kind yields a value-initialised tool and no error, so a caller that must tell the two
// apart has to check kind() first.
protocol::Tool MenuAction::chosen_tool() const {
    const auto* value = std::get_if<protocol::Tool>(&payload_);
    return value ? *value : protocol::Tool{};
}

namespace {

// One more than the highest kind, About = 94, because the number is the index. Adding a kind 95 to
// the table without raising this would index past the array, which a constexpr initialiser cannot
// do, so the build fails.
constexpr std::size_t kKindSlots = 95;

// Slots that no kind uses, such as 29, stay empty. A kind left out of the list compiles all the
// same but has an empty name.
constexpr std::array<std::string_view, kKindSlots> kNames = [] {
    std::array<std::string_view, kKindSlots> n{};
    using K = MenuAction::Kind;
    const auto set = [&n](K kind, std::string_view name) { n[static_cast<std::size_t>(kind)] = name; };
    set(K::New, "New");
    set(K::Open, "Open");
    set(K::Save, "Save");
    set(K::SaveAs, "SaveAs");
    set(K::OpenRecent, "OpenRecent");
    set(K::ClearRecent, "ClearRecent");
    set(K::Import, "Import");
    set(K::ImportSvg, "ImportSvg");
    set(K::ImportAbrBrushes, "ImportAbrBrushes");
    set(K::Export, "Export");
    set(K::StepBackward, "StepBackward");
    set(K::StepForward, "StepForward");
    set(K::Copy, "Copy");
    set(K::Cut, "Cut");
    set(K::Clear, "Clear");
    set(K::Paste, "Paste");
    set(K::PasteAsNewLayer, "PasteAsNewLayer");
    set(K::Fill, "Fill");
    set(K::Stroke, "Stroke");
    set(K::FreeTransform, "FreeTransform");
    set(K::Preferences, "Preferences");
    set(K::CanvasSize, "CanvasSize");
    set(K::ImageSize, "ImageSize");
    set(K::ImageSubmenu, "ImageSubmenu");
    set(K::ColorMode, "ColorMode");
    set(K::BrightnessContrast, "BrightnessContrast");
    set(K::HueSaturation, "HueSaturation");
    set(K::AdjustmentFilter, "AdjustmentFilter");
    set(K::Curves, "Curves");
    set(K::AutoAdjust, "AutoAdjust");
    set(K::ReduceColors, "ReduceColors");
    set(K::Rotate90Cw, "Rotate90Cw");
    set(K::Rotate90Ccw, "Rotate90Ccw");
    set(K::Rotate180, "Rotate180");
    set(K::FlipHorizontal, "FlipHorizontal");
    set(K::FlipVertical, "FlipVertical");
    set(K::Crop, "Crop");
    set(K::InvertNegative, "InvertNegative");
    set(K::Duplicate, "Duplicate");
    set(K::ApplyImage, "ApplyImage");
    set(K::NewLayer, "NewLayer");
    set(K::DuplicateLayer, "DuplicateLayer");
    set(K::DeleteLayer, "DeleteLayer");
    set(K::GroupLayers, "GroupLayers");
    set(K::LayerStyle, "LayerStyle");
    set(K::MergeDown, "MergeDown");
    set(K::FlattenImage, "FlattenImage");
    set(K::AlignLayer, "AlignLayer");
    set(K::SelectAll, "SelectAll");
    set(K::Deselect, "Deselect");
    set(K::Reselect, "Reselect");
    set(K::Inverse, "Inverse");
    set(K::Grow, "Grow");
    set(K::Shrink, "Shrink");
    set(K::Feather, "Feather");
    set(K::Border, "Border");
    set(K::Smooth, "Smooth");
    set(K::SelectionMode, "SelectionMode");
    set(K::ConvertSelectionToLayerMask, "ConvertSelectionToLayerMask");
    set(K::TransformSelection, "TransformSelection");
    set(K::SaveSelection, "SaveSelection");
    set(K::LoadSelection, "LoadSelection");
    set(K::Filter, "Filter");
    set(K::NoiseFilter, "NoiseFilter");
    set(K::PixelateFilter, "PixelateFilter");
    set(K::ColorFilter, "ColorFilter");
    set(K::RestoreFilter, "RestoreFilter");
    set(K::StylizeFilter, "StylizeFilter");
    set(K::TextureFilter, "TextureFilter");
    set(K::ZoomIn, "ZoomIn");
    set(K::ZoomOut, "ZoomOut");
    set(K::FitTheArea, "FitTheArea");
    set(K::PixelToPixel, "PixelToPixel");
    set(K::ResetPan, "ResetPan");
    set(K::ViewerMode, "ViewerMode");
    set(K::TogglePanel, "TogglePanel");
    set(K::OpenDocuments, "OpenDocuments");
    set(K::ResetLayout, "ResetLayout");
    set(K::Tool, "Tool");
    set(K::Theme, "Theme");
    set(K::CropImage, "CropImage");
    set(K::GaussianBlur5px, "GaussianBlur5px");
    set(K::MosaicPixelate8px, "MosaicPixelate8px");
    set(K::UnsharpMask, "UnsharpMask");
    set(K::About, "About");
    return n;
}();

// Puts a backslash before quotes and backslashes so that a quote inside the text cannot be taken
// for the closing one: a"b becomes "a\"b".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

std::string_view menu_action_name(MenuAction::Kind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // A Kind can hold any byte, so a value such as 200 must be caught here; it gets the same empty
    // name as a gap.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::string menu_action_text(const MenuAction& action) {
    const std::string_view name = menu_action_name(action.kind());
    // The form follows from the kind alone. Enum payloads are written as numbers, so a theme
    // preset of value 2 gives "Theme(2)".
    switch (MenuAction::payload_form(action.kind())) {
    case MenuAction::PayloadForm::None: return std::string(name);
    case MenuAction::PayloadForm::Byte: return fmt::format("{}({})", name, action.payload_number());
    case MenuAction::PayloadForm::Tool: return fmt::format("{}({})", name, protocol::tool_name(action.chosen_tool()));
    case MenuAction::PayloadForm::Text: return fmt::format("{}({})", name, quoted(action.text()));
    }
    // Reached only if the form is none of the four enumerators; leaving out a default lets
    // compilers warn when one is added without a case.
    return std::string(name);
}

}  // namespace mesk::ordra_gui
