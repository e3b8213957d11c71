// The panel layout's side of the dock: capturing the live dock, choosing the
// dock to start from, and finding dock profiles by name.
#include "settings/app_settings.hpp"

#include "dock/dock_state.hpp"
#include "tools/tool_state.hpp"

namespace mesk::ordra_gui {

// Takes both records from the same dock, so they agree. The titles are cleared first, or each
// capture would add to the last; they cover the panes of the grid only.
void PanelLayout::capture_dock(const DockState& dock) {
    dock_layout = dock.to_persisted();
    visible_panels.clear();
    for (const auto& [pane, panel] : dock.grid.panes()) visible_panels.emplace_back(title(panel));
}

DockState apply_saved_dock_layout(const PanelLayout& layout) {
    const PersistedDockLayout& saved = layout.dock_layout;
    // The default is used only when all three parts are empty. A dock saved with nothing but one
    // floating panel is restored as such.
    if (!saved.tree && saved.auto_hidden.empty() && saved.floating.empty()) return DockState::default_layout();
    return DockState::from_persisted(saved);
}

// The first match wins when names repeat. The pointer leads into the vector and is invalid once
// the vector reallocates.
const DockProfile* find_dock_profile_named(const std::vector<DockProfile>& profiles, std::string_view name) {
    for (const DockProfile& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

DockProfile* find_dock_profile_named(std::vector<DockProfile>& profiles, std::string_view name) {
    for (DockProfile& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

// An index, unlike the pointers above, stays usable when the vector reallocates.
std::optional<std::size_t> position_of_dock_profile_named(const std::vector<DockProfile>& profiles,
                                                          std::string_view name) {
    for (std::size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].name == name) return i;
    return std::nullopt;
}

// The qualification is needed: inside the member, the plain name finds the member itself and hides
// the free function.
void AppSettings::apply_tool_settings(ToolState& state) const { ordra_gui::apply_tool_settings(tool_settings, state); }

void AppSettings::capture_tool_settings(const ToolState& state) {
    ordra_gui::capture_tool_settings(tool_settings, state);
}

}  // namespace mesk::ordra_gui
