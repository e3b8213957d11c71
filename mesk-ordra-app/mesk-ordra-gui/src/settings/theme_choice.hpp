#pragma once
// Choosing the interface theme: the one path the theme messages and the
// menu's theme entries take.

#include <cstdint>

namespace mesk::ordra_gui {

class App;

// Makes the preset current and saves the settings. A number that names no
// preset (above 14) changes nothing, with a warning; false then.
bool choose_theme(App& app, std::uint8_t preset);
// Whether the preset is one of the light themes (4, 5, 7, 10 and 14).
bool is_light_theme(std::uint8_t preset);

}  // namespace mesk::ordra_gui
