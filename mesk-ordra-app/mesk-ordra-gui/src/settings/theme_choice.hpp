#pragma once
// Choosing the interface theme: the one path the theme messages and the
// menu's theme entries take.

#include <cstdint>

namespace mesk::ordra_gui {

class App;

// Makes the preset's palette current (App::theme), stores the preset in the
// settings and saves them. A number that names no preset (above 14) changes
// nothing, with a warning; false then.
bool choose_theme(App& app, std::uint8_t preset);

}  // namespace mesk::ordra_gui
