#pragma once
// What a panel shows, wherever it is (docked, floating, in a flyout): the
// Canvas its document workspace; every other panel its view inside a touch
// guard, or its title while it needs a document and none is open.

#include "dock/panel_id.hpp"

#include <mesk/ui/fwd.hpp>

namespace mesk::ordra_gui {
class App;
struct ThemePalette;
struct UiMetrics;
}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::dock {

ui::Element panel_content(PanelId panel, const App& app, const ThemePalette& palette, const UiMetrics& metrics);

}  // namespace mesk::ordra_gui::dock
