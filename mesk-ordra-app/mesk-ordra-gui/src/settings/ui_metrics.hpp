#pragma once
// The interface font and the text sizes, heights and spacings every view
// derives from the four font settings (AppSettings::ui_font, ui_metrics).
// Views compute them on each rebuild, so a changed setting shows at once.

#include <mesk/ui/font.hpp>

#include <optional>
#include <string>

namespace mesk::ordra_gui {

struct UiMetrics {
    ui::Font font;
    float small_text_size = 12.0f;
    float ui_text_size = 14.0f;
    float panel_text_size = 13.0f;
    float heading_text_size = 15.0f;
    float title_text_size = 15.0f;
    float menu_text_size = 14.0f;
    float caption_text_size = 12.0f;
    float row_height = 25.0f;
    float header_height = 30.0f;
    float bar_height = 30.0f;
    float menu_padding = 8.0f;
    float spacing = 4.0f;
    float icon_size = 14.0f;
    float button_size = 28.0f;
    float corner_radius = 3.0f;
    float control_spacing = 2.0f;
    float button_padding = 4.0f;
    float content_padding = 8.0f;
    float large_spacing = 12.0f;
};

// The metrics for text sizes 14 and 13 with the toolkit's default font
// (sans-serif, normal weight): what the dock's tooltips use.
UiMetrics default_ui_metrics();

// The system interface family start-up found and registered with the
// toolkit. Set at most once, before the first window; later calls are
// ignored. Unset when the family is not installed.
void register_ui_family(std::string family);
const std::string* registered_ui_family();

}  // namespace mesk::ordra_gui
