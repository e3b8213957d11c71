#pragma once
// The dock's views: the dock area (pane grid, right side rail, drop-zone
// overlay, flyout), each pane's header and body, floating panel windows and
// the side-rail flyout. Pure views of the dock state, the palette and the
// metrics; the panel bodies come from a function the caller passes (the
// dispatch of dock/panel_content.hpp), so these files never see App.

#include "dock/dock_state.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/message.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/pane_grid.hpp>

#include <functional>
#include <string_view>

namespace mesk::ordra_gui::dock {

using PanelBody = std::function<ui::Element(PanelId)>;

struct ViewInput {
    const DockState& dock;
    ThemePalette palette;
    UiMetrics metrics;  // the user's
    PanelBody body;
};

// One docked pane: header (icon, title, four buttons in a full or a compact
// form) above the body; the Canvas has no header.
ui::PaneContent pane_view(const ViewInput& in, PaneId pane, PanelId panel);
// A borderless icon button's look: secondary text, the hover and pressed
// backgrounds of the theme, nothing at rest.
ui::ButtonStyle flat_button_style(ui::ButtonStatus status, const ThemePalette& palette);
// A header button with its tooltip below it.
ui::Element header_button(const UiMetrics& metrics, const ThemePalette& palette, float width, std::string_view icon,
                          ui::Msg message, std::string_view tooltip);
// The square icon button of the floating and flyout title rows.
ui::Button title_icon_button(const UiMetrics& metrics, const ThemePalette& palette, std::string_view icon,
                             ui::Msg message);
// One floating panel window at its rectangle, over the whole window area.
ui::Element floating_panel(const PersistedFloatingPanel& entry, const ViewInput& in);
// The 320 px sheet of a rail panel at the right edge of the dock area.
ui::Element side_rail_flyout(PanelId panel, ui::Element content, const ThemePalette& palette, const UiMetrics& metrics);
// The whole dock area.
ui::Element dock_area(const ViewInput& in);
// The top-left corner of the drop-zone cross: centred on the preview, but
// never past the dock area's left or top edge.
ui::Point drop_cross_origin(const DockRect& preview);
// One labelled cell of the drop-zone cross.
ui::Element drop_zone_cell(std::string_view label, bool highlighted, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::dock
