#pragma once
// The colours of the interface: 17 named colours with fixed roles and a
// light/dark flag. Six presets are literal palettes; the other nine are
// derived from an 11-colour base scheme. Views receive a copy of the current
// palette (theme/shared_theme.hpp) and never keep it between frames.

#include "theme/theme_preset.hpp"

#include <mesk/ui/color.hpp>

#include <array>
#include <vector>
#include <cstddef>
#include <cstdint>

namespace mesk::ordra_gui {

// The base colours a derived palette is computed from.
struct ThemeScheme {
    ui::Color window_bg;
    ui::Color text;
    ui::Color text_secondary;
    ui::Color error;
    ui::Color success;
    ui::Color panel_bg;
    ui::Color panel_shade;
    ui::Color hover_shade;
    ui::Color pressed_bg;
    ui::Color accent_a;
    ui::Color accent_b;
    bool is_light = false;
};

struct ThemePalette {
    ui::Color window_bg;            // behind all content
    ui::Color panel_bg;             // panels, menus, label boxes
    ui::Color hover_bg;             // flat buttons and menu items under the pointer
    ui::Color pressed_bg;           // flat buttons while pressed
    ui::Color accent;               // section markers, primary buttons
    ui::Color accent_alt;
    ui::Color success;              // status messages that report success
    ui::Color error;                // status messages that report an error
    ui::Color divider;              // thin outlines and separators
    ui::Color border;               // borders of menus, boxes and previews
    ui::Color text;
    ui::Color text_secondary;       // secondary text and header icons
    ui::Color text_muted;           // between secondary text and the background
    ui::Color list_bg;              // command palette results, preview boxes
    ui::Color list_highlight;       // the highlighted command palette entry
    ui::Color list_text;
    ui::Color list_text_secondary;
    bool is_light = false;

    // The palette of a preset. A number past the last preset (settings and
    // messages carry it unchecked) gives the first preset's palette.
    static ThemePalette for_preset(ThemePreset preset);
    static ThemePalette for_preset(std::uint8_t preset) { return for_preset(ThemePreset{preset}); }
    // The preset's palette as designed, before it is made readable: the
    // literal palette or the palette derived from the preset's scheme.
    static ThemePalette as_designed(ThemePreset preset);
    // Mixes the scheme's colours and picks the accent with the better
    // contrast against the window background.
    static ThemePalette derive(const ThemeScheme& scheme);

    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

// The 17 colour slots in their fixed order (window_bg is slot 0).
inline constexpr std::size_t kThemePaletteSlotCount = 17;
inline constexpr std::array<ui::Color ThemePalette::*, kThemePaletteSlotCount> kThemePaletteSlots{
    &ThemePalette::window_bg,  &ThemePalette::panel_bg,       &ThemePalette::hover_bg,
    &ThemePalette::pressed_bg, &ThemePalette::accent,         &ThemePalette::accent_alt,
    &ThemePalette::success,    &ThemePalette::error,          &ThemePalette::divider,
    &ThemePalette::border,     &ThemePalette::text,           &ThemePalette::text_secondary,
    &ThemePalette::text_muted, &ThemePalette::list_bg,        &ThemePalette::list_highlight,
    &ThemePalette::list_text,  &ThemePalette::list_text_secondary,
};

// WCAG 2 relative luminance of a colour (alpha ignored).
float relative_luminance(ui::Color c);
// WCAG 2 contrast ratio of two colours; at least 1.
float contrast_ratio(ui::Color a, ui::Color b);

// The panel background lightened towards white (t 0.075 dark, 0.035 light):
// pane title bars, tiles and section headers.
ui::Color raised_surface(const ThemePalette& palette);

// How much of the accent tints a selected row (the active layer) over the
// panel background.
inline constexpr float kSelectedTint = 0.18f;
// The selected row's background: the accent at kSelectedTint over panel_bg.
ui::Color selected_surface(const ThemePalette& palette);

// The least contrast every text colour keeps against each surface it is
// drawn on.
inline constexpr float kReadableContrast = 4.5f;
// The least contrast between neighbouring text levels (muted, secondary,
// main), so that each level still looks different from the next.
inline constexpr float kLevelStep = 1.3f;

// White or black, whichever reads better on `surface`: labels on a filled
// accent button.
ui::Color text_on(ui::Color surface);

// One text colour of a palette and one surface it is drawn on.
struct TextOnSurface {
    const char* text_name;
    ui::Color text;
    const char* surface_name;
    ui::Color surface;
};
// Every pair of text colour and surface the views draw: the three text
// levels, the accent (as the text of the active tab and the selected layer)
// and the two status colours on the window, panel, hover, pressed, raised and
// selected backgrounds; the list text slots (menus and the command palette)
// on the list background and highlight.
std::vector<TextOnSurface> text_on_surfaces(const ThemePalette& palette);
// The palette made readable. First a surface too close to the middle grey
// to leave room for distinct text levels between it and black or white is
// moved away from the group's text. Then the text levels are fitted: each
// reaches kReadableContrast on all of its surfaces and stands kLevelStep
// beyond the level below it. The accent, success and error colours are made
// lighter or darker, keeping their hue, until they read. Colours that
// already read are kept exactly.
ThemePalette readable(ThemePalette palette);

}  // namespace mesk::ordra_gui
