/*
 * Stores the flag and the width together, before the dock is laid out again and the settings are
 * saved, so both agree.
 */
#include "sidebar/update.hpp"

#include "app/app.hpp"
#include "dock/dock_area.hpp"

namespace mesk::ordra_gui::sidebar {

void set_expanded(App& app, bool expanded) {
    auto& layout = app.settings.panel_layout;
    layout.sidebar_expanded = expanded;
    layout.sidebar_width = expanded ? dock::kSidebarExpandedWidth : dock::kSidebarCollapsedWidth;
    app.relayout_dock();
    app.invalidate_panels();
    app.save_settings();
}

}  // namespace mesk::ordra_gui::sidebar
