#pragma once
// The text sizes of the assistant panels, from the two font-size settings:
// labels follow the panel size (at least 13), body text the interface size
// (at least 14); a setting that is not a finite number counts as its floor.

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels {

struct TextSizes {
    float label = 13;
    float body = 14;
    float small = 12;
    float heading = 15;

    static TextSizes from_settings(float ui_font_size, float panel_font_size) {
        TextSizes s;
        s.label = std::isfinite(panel_font_size) ? std::max(panel_font_size, 13.0f) : 13.0f;
        s.body = std::isfinite(ui_font_size) ? std::max(ui_font_size, 14.0f) : 14.0f;
        s.small = std::max(s.label - 1.0f, 12.0f);
        s.heading = std::max(s.body, s.label) + 1.0f;
        return s;
    }
};

}  // namespace mesk::ordra_gui::panels
