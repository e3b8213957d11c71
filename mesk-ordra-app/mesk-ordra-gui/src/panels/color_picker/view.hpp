#pragma once
// The Color Palette panel: the primary and secondary colours with swap and
// reset, the primary colour's hex field and alpha, HSL sliders, the colour
// grid or the floating wheel card, and the recent colours. A pure function of
// its Input; every control sends a message.

#include "messages/types.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace mesk::ordra_gui::color_picker {

// The panel's modes, by tab value.
enum class PaletteMode : std::uint8_t { Wheel = 0, Hsl = 1, Grid = 2 };

struct PaletteInput {
    Rgba8 primary{0, 0, 0, 255};
    Rgba8 secondary{255, 255, 255, 255};
    std::span<const PackedColor> recent;  // newest first
    std::size_t mode = 1;
    bool history_expanded = false;
    // The hex field's text while it is being edited; otherwise it shows the primary colour.
    std::optional<std::string> hex_draft;
    ThemePalette palette;
    UiMetrics metrics;
};

ui::Element palette_panel_view(const PaletteInput& input);
// One mode tab: a share of the row (or its own width), grey 0.35 when current.
ui::Element palette_mode_tab(std::string label, std::size_t mode, bool current, float text_size, bool fill,
                             const ThemePalette& palette);
// The HSL, Grid and Wheel tabs for a width: shares of equal width while
// each holds "Wheel", else (large text in a narrow pane) wrapped at their
// own widths.
ui::Element mode_tab_row(std::size_t mode, float text_size, float width, const ThemePalette& palette);
// The recent colours block's height: 21 per row of 8 plus 20 (the header,
// which holds "No recent colors" when there are none).
float recent_block_height(std::size_t shown);
// The wheel card's readout, "H:210°  S:50%  L:40%" (halves to even).
std::string hsl_readout(Rgba8 color);

}  // namespace mesk::ordra_gui::color_picker
