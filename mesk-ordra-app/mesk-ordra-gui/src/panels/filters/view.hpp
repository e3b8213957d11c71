#pragma once
// The Filters panel: the live filters in eight collapsible groups, the form
// of the chosen one under them, the Preview switch, Apply and Reset. A pure
// function of the live-filter fields, the palette and the font settings.

#include "dialogs/filter_dialog_kind.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/font.hpp>
#include <mesk/ui/fwd.hpp>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::panels::filters {

struct Group {
    std::string_view name;
    std::span<const FilterDialogKind> kinds;
};
// The groups in order, each with its kinds, from the filter rows
// (groups.cpp); every kind stands in exactly one.
std::span<const Group> groups();

struct Input {
    FilterDialogKind live_filter = FilterDialogKind::None;
    const nlohmann::json* params = nullptr;  // the chosen filter's parameters
    bool preview = false;
    // The active layer can be filtered (exists, unlocked, no adjustment,
    // raster).
    bool can_apply = false;
    // Why it cannot, shown whole under the buttons while Apply is disabled.
    std::string why_not;
    ThemePalette palette;
    const std::map<std::string, bool>* expanded = nullptr;  // a missing group is expanded
    float ui_font_size = 14;
    float panel_font_size = 12;
    ui::Font ui_font;
};

// Text sizes from the font settings: U, P, S = P - 1, H = max(P, U) + 1
// and the form's F = 14 * P / 13.
struct TextSizes {
    float ui = 14;      // U: filter rows
    float small = 12;   // S: markers, buttons, check box
    float header = 15;  // H: group names
    float form = 14;    // F: the chosen filter's form, made for 14 at the default panel text (13)
};
TextSizes text_sizes(float ui_font_size, float panel_font_size);

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::panels::filters
