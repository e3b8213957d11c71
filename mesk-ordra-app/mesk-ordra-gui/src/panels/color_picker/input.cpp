/*
 * Fills a new PaletteInput from App on each call: the two current colours are unpacked into
 * channels, the mode, recent colours and history flag are assigned unchanged, and
 * chrome::ui_metrics supplies the metrics.
 */
#include "panels/color_picker/input.hpp"

#include "app/app.hpp"
#include "app/chrome_views.hpp"

#include <mesk/protocol/color.hpp>

namespace mesk::ordra_gui::color_picker {

PaletteInput palette_input(const App& app, const ThemePalette& palette) {
    PaletteInput in;
    in.primary = protocol::unpack_color(app.primary_color);
    in.secondary = protocol::unpack_color(app.secondary_color);
    in.recent = app.recent_colors;
    in.mode = app.color_palette_mode;
    in.history_expanded = app.color_history_expanded;
    in.palette = palette;
    in.metrics = chrome::ui_metrics(app);
    return in;
}

}  // namespace mesk::ordra_gui::color_picker
