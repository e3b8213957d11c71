#pragma once
// Where the dock area lies in the window: the rest of the window once the
// bars around it are taken away. One function computes it from the bars' real
// sizes; the relayout, the drop targets, the divider drags and the panel
// screenshot all place the dock with it.

#include <mesk/ui/geometry.hpp>

namespace mesk::ordra_gui::dock {

// The tool sidebar's bar: 72 px expanded, 36 collapsed, with a 2 px gap to
// the dock area.
inline constexpr float kSidebarExpandedWidth = 72.0f;
inline constexpr float kSidebarCollapsedWidth = 36.0f;
inline constexpr float kSidebarGap = 2.0f;
// The right side rail, shown while it holds a panel.
inline constexpr float kSideRailWidth = 36.0f;
// The toolbar under the title bar.
inline constexpr float kToolbarHeight = 28.0f;
// The status bar: its 25 px zoom slider with 2 px of padding above and below.
inline constexpr float kStatusBarHeight = 29.0f;
// The title bar at the default interface font size: max(14 + 16, 30).
inline constexpr float kDefaultTitleBarHeight = 30.0f;

// The bars around the dock area, in logical pixels.
struct Chrome {
    float sidebar_width = kSidebarExpandedWidth;  // the bar, without the gap
    float side_rail_width = 0.0f;
    float title_bar_height = kDefaultTitleBarHeight;
    float toolbar_height = kToolbarHeight;
    float status_bar_height = kStatusBarHeight;
};

// The dock area in window pixels: left at the sidebar and its gap, top below
// the title bar and the toolbar, the width less the side rail and the height
// less the status bar. A negative or not-a-number size counts as 0.
ui::Rect dock_area_rect(ui::Size window, const Chrome& chrome);

}  // namespace mesk::ordra_gui::dock
