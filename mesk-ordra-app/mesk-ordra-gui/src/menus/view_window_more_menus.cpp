// The View, Window and More menus: the same in every build, every leaf
// enabled. The More menu's hidden-menu sections are the menu bar's to add.
#include "menus/menu_builders.hpp"
#include "menus/menu_model.hpp"

#include <algorithm>
#include <array>

namespace mesk::ordra_gui::menus {

namespace {

// The panels of the Window menu's first 13 items, in menu order. Canvas and
// Tool Settings have no entry.
constexpr std::array<PanelId, 13> kWindowPanels{
    PanelId::Layers,       PanelId::History,      PanelId::Brushes,      PanelId::Filters,      PanelId::ColorPicker,
    PanelId::Properties,   PanelId::AiChat,       PanelId::Geometry,     PanelId::Script,       PanelId::LayerDetails,
    PanelId::AiScript,     PanelId::CustomShapes, PanelId::LayerStyles,
};

}  // namespace

std::optional<PanelId> window_item_panel(std::size_t position) {
    if (position < 1 || position > kWindowPanels.size()) return std::nullopt;
    return kWindowPanels[position - 1];
}

bool window_item_checked(std::size_t position, std::span<const PanelId> docked_panels) {
    const std::optional<PanelId> panel = window_item_panel(position);
    return panel && std::ranges::find(docked_panels, *panel) != docked_panels.end();
}

namespace detail {

std::vector<MenuItem> view_menu() {
    using A = MenuAction;
    return {
        MenuItem::action("Zoom In", "Ctrl++", A::ZoomIn),
        MenuItem::action("Zoom Out", "Ctrl+-", A::ZoomOut),
        MenuItem::action("Fit The Area", "Ctrl+0", A::FitTheArea),
        MenuItem::action("Pixel to Pixel", "Ctrl+1", A::PixelToPixel),
        MenuItem::action("Reset Pan", "", A::ResetPan),
        separator(),
        MenuItem::action("Viewer Mode", "Shift+Esc", A::ViewerMode),
    };
}

std::vector<MenuItem> window_menu() {
    using A = MenuAction;
    const auto panel = [](std::string_view label, PanelId id) {
        return MenuItem::action(label, "", A::toggle_panel(id));
    };
    const auto theme = [](std::string_view label, ThemePreset preset) {
        return MenuItem::action(label, "", A::theme(preset));
    };
    // The labels are written out here; the check marks read kWindowPanels,
    // which a test holds to these payloads.
    return {
        panel("Layers", PanelId::Layers),
        panel("History", PanelId::History),
        panel("Brushes & Tips", PanelId::Brushes),
        panel("Filters", PanelId::Filters),
        panel("Color Palette", PanelId::ColorPicker),
        panel("Properties", PanelId::Properties),
        panel("AI Assistant", PanelId::AiChat),
        panel("Geometry", PanelId::Geometry),
        panel("Script", PanelId::Script),
        panel("Layer Details", PanelId::LayerDetails),
        panel("AI Script Generator", PanelId::AiScript),
        panel("Custom Shapes", PanelId::CustomShapes),
        panel("Layer Styles", PanelId::LayerStyles),
        separator(),
        theme("Theme: Dark", ThemePreset::Photopea),
        theme("Theme: Classic", ThemePreset::Photoshop),
        theme("Theme: ProDark (Monokai)", ThemePreset::ProDark),
        theme("Theme: Amoled (Dracula)", ThemePreset::Amoled),
        theme("Theme: Classic Light (Solarized)", ThemePreset::PhotoshopLight),
        theme("Theme: ProLight (Nord)", ThemePreset::ProLight),
        theme("Theme: Breeze Dark", ThemePreset::BreezeDark),
        theme("Theme: Breeze Light", ThemePreset::BreezeLight),
        theme("Theme: Breeze High Contrast", ThemePreset::BreezeHighContrast),
        theme("Theme: KDE Blender", ThemePreset::KritaBlender),
        theme("Theme: KDE Bright", ThemePreset::KritaBright),
        theme("Theme: KDE Dark", ThemePreset::KritaDark),
        theme("Theme: KDE Orange", ThemePreset::KritaDarkOrange),
        theme("Theme: KDE Deep", ThemePreset::KritaDarker),
        theme("Theme: KDE Neutral", ThemePreset::KritaNeutral),
        separator(),
        MenuItem::action("Open Documents", "", A::OpenDocuments),
        MenuItem::action("Reset Layout", "", A::ResetLayout),
    };
}

std::vector<MenuItem> more_menu() { return {MenuItem::action("About", "", MenuAction::About)}; }

}  // namespace detail
}  // namespace mesk::ordra_gui::menus
