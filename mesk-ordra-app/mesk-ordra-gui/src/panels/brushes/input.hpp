#pragma once
// The Brushes & Tips panel's input from the application.

#include "app/fwd.hpp"
#include "panels/brushes/view.hpp"

namespace mesk::ordra_gui::panels::brushes {

Input input(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::brushes
