#pragma once
// The current theme, shared: the preset and its palette behind one mutex, so
// a reader sees the old or the new palette as a whole, never a mixture.
// App::theme holds the handle for the life of the process; views take a copy
// of the palette with current_theme_palette.

#include "theme/theme_palette.hpp"

#include <cstdint>
#include <memory>

namespace mesk::ordra_gui {

struct ThemeState {
    ThemePreset preset = ThemePreset::Photopea;
    ThemePalette palette;
};

// The mutex around one ThemeState (defined in shared_theme.cpp).
class ThemeCell;
using SharedTheme = std::shared_ptr<ThemeCell>;

SharedTheme make_shared_theme(ThemePreset preset);
// Stores a preset and its palette. A number past the last preset stores the
// first preset.
void set_theme(const SharedTheme& theme, std::uint8_t preset);
void set_theme(const SharedTheme& theme, ThemePreset preset);
// A copy of the current palette.
ThemePalette current_theme_palette(const SharedTheme& theme);
ThemePreset current_theme_preset(const SharedTheme& theme);

}  // namespace mesk::ordra_gui
