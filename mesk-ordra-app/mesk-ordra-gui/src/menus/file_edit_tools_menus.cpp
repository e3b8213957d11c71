// The File, Edit and Tools menus. Only the Edit commands that would find
// nothing to act on (no step to undo or redo, no selection to cut) are
// disabled; for the rest the dispatch decides what a command does.
#include "menus/menu_builders.hpp"

#include <algorithm>

namespace mesk::ordra_gui::menus::detail {

namespace {

// The File menu shows the newest ten of the (up to twenty) recent files.
constexpr std::size_t kShownRecentFiles = 10;

}  // namespace

std::vector<MenuItem> file_menu(std::span<const RecentFileEntry> recent_files) {
    using A = MenuAction;
    std::vector<MenuItem> items{
        MenuItem::action("New...", "Alt+Ctrl+N", A::New),
        MenuItem::action("Open...", "Alt+Ctrl+O", A::Open),
        separator(),
        MenuItem::action("Import...", "", A::Import),
        MenuItem::action("Import SVG...", "", A::ImportSvg),
        MenuItem::action("Import ABR Brushes...", "", A::ImportAbrBrushes),
        separator(),
        MenuItem::action("Save", "Ctrl+S", A::Save),
        MenuItem::action("Save As...", "Ctrl+Shift+S", A::SaveAs),
        MenuItem::action("Export...", "", A::Export),
    };
    if (recent_files.empty()) return items;

    items.push_back(separator());
    items.push_back(heading("Open Recent"));
    // Names are shown as stored: not shortened, deduplicated or checked.
    for (const RecentFileEntry& entry : recent_files.first(std::min(recent_files.size(), kShownRecentFiles)))
        items.push_back(MenuItem::action(entry.name, "", A::open_recent(entry.path)));
    items.push_back(separator());
    items.push_back(MenuItem::action("Clear Recent", "", A::ClearRecent));
    return items;
}

std::vector<MenuItem> edit_menu(const MenuFacts& facts) {
    using A = MenuAction;
    return {
        leaf_if("Step Forward", "Shift+Ctrl+Z", A::StepForward, facts.can_redo),
        leaf_if("Step Backward", "Ctrl+Z", A::StepBackward, facts.can_undo),
        separator(),
        leaf_if("Cut", "Ctrl+X", A::Cut, facts.has_selection),
        MenuItem::action("Copy", "Ctrl+C", A::Copy),
        MenuItem::action("Paste", "Ctrl+V", A::Paste),
        MenuItem::action("Clear", "", A::Clear),
        separator(),
        MenuItem::action("Paste as New Layer", "Ctrl+Shift+V", A::PasteAsNewLayer),
        separator(),
        MenuItem::action("Fill...", "Shift+F5", A::Fill),
        MenuItem::action("Stroke...", "", A::Stroke),
        separator(),
        MenuItem::action("Free Transform", "Alt+Ctrl+T", A::FreeTransform),
        MenuItem::action("Preferences...", "Ctrl+K", A::Preferences),
    };
}

// 17 of the tools, in the menu's own order; no item marks the current tool.
std::vector<MenuItem> tools_menu() {
    using protocol::ToolKind;
    const auto tool = [](std::string_view label, std::string_view shortcut, ToolKind kind) {
        return MenuItem::action(label, shortcut, MenuAction::tool(protocol::Tool{kind, 0}));
    };
    return {
        tool("Eyedropper", "I", ToolKind::Eyedropper),
        tool("Pencil / Pen", "P", ToolKind::Pen),
        tool("Art Brush", "B", ToolKind::Brush),
        tool("Eraser", "E", ToolKind::Eraser),
        tool("Spray", "", ToolKind::Spray),
        tool("Flood Fill", "F", ToolKind::FloodFill),
        tool("Magic Wand", "W", ToolKind::MagicWand),
        tool("Rect Selection", "M", ToolKind::Select),
        tool("Lasso", "L", ToolKind::Lasso),
        tool("Polygon Select", "", ToolKind::PolygonSelect),
        tool("Move", "V", ToolKind::Move),
        tool("Crop", "C", ToolKind::Crop),
        tool("Text", "T", ToolKind::Text),
        tool("Gradient", "G", ToolKind::Gradient),
        separator(),
        heading("Retouch"),
        tool("Clone Stamp", "S", ToolKind::CloneStamp),
        tool("Red-eye Removal", "", ToolKind::RedEyeRemoval),
        tool("Spot Removal Patch", "", ToolKind::SpotRemoval),
    };
}

}  // namespace mesk::ordra_gui::menus::detail
