#pragma once
// The panel's inputs from the application. The Properties panel builds its
// Clone Stamp section from the same clone input.

#include "panels/tool_settings/clone/view.hpp"

#include <mesk/ui/widget.hpp>

namespace mesk::ordra_gui {
class App;
struct ThemePalette;
}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::panels::tool_settings {

// The clone options, the active document's clone source and the status.
CloneStampPanelState clone_input(const App& app);

// The whole panel for the application's current tool.
ui::Element panel(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::tool_settings
