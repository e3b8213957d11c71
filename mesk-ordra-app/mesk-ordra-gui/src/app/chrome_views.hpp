#pragma once
// The window chrome built from the application state: each function gathers
// the few values its view shows and calls that view. App::view places them.

#include "app/fwd.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <vector>

namespace mesk::ordra_gui::chrome {

// The user's interface metrics (the defaults until the settings hold them).
UiMetrics ui_metrics(const App& app);

ui::Element title_bar(const App& app, const ThemePalette& palette, const UiMetrics& metrics);
ui::Element toolbar(const App& app, const ThemePalette& palette);
ui::Element status_bar(const App& app, const ThemePalette& palette, const UiMetrics& metrics);
ui::Element dock_area(const App& app, const ThemePalette& palette, const UiMetrics& metrics);
// One element per floating panel, in drawing order (the last on top).
std::vector<ui::Element> floating_panels(const App& app, const ThemePalette& palette, const UiMetrics& metrics);

}  // namespace mesk::ordra_gui::chrome
