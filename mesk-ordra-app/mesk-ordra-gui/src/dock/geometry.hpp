#pragma once
// The dock's pane tree in pixels: the panels' size limits, the split rule
// (mesk-ui's PaneLayout with a 4 px gap), ratios held within the limits, the
// rectangle a floating panel may take, and the drop target under a point.

#include "dock/dock_types.hpp"
#include "dock/panel_id.hpp"

#include <mesk/ui/geometry.hpp>
#include <mesk/ui/pane_layout.hpp>

#include <cstdint>
#include <map>
#include <optional>

namespace mesk::ordra_gui::dock {

// Pixels between two neighbouring panes.
inline constexpr float kPaneGap = 4.0f;

// One extent's limits; max may be infinite.
struct SizeLimits {
    float min = 0;
    float preferred = 0;
    float max = 0;
    std::uint16_t priority = 0;
    friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

struct PanelSizeLimits {
    SizeLimits width;
    SizeLimits height;
};

// The panel's width and height limits; a pane without a panel (None) has
// min 0, preferred 0, max infinite, priority 0.
PanelSizeLimits panel_size_limits(PanelId panel);

// How DockState::enforce_min_sizes picks each split's starting ratio.
enum class FitMode : std::uint8_t {
    Fit = 0,     // size every split from the limits
    FitNew = 1,  // size only the splits still at 0.5, keep the others
    Resize = 2,  // keep the lower-priority side's pixels from the previous size
    Keep = 3,    // keep every ratio
};

// The limits of a subtree along an axis (widths for Vertical, heights for
// Horizontal), the panels taken from the pane map.
SizeLimits subtree_size_limits(const ui::PaneNode& node, ui::SplitAxis axis,
                               const std::map<ui::PaneId, PanelId>& panes);

// The size of a split's area when the whole tree is width x height, or
// nothing when no split has that id.
std::optional<ui::Size> split_area(const ui::PaneLayout& tree, ui::SplitId split, float width, float height);

// A ratio that gives each side at least its min and at most its max (each
// counted with 2 px of the gap) where both can hold; otherwise the sides
// share the extent in proportion to their mins. Always within 0.01..0.99.
float clamp_split_ratio(float ratio, float extent, float first_min, float first_max, float second_min,
                        float second_max);

// A floating panel is at least 180 x 120, its top-left corner never left of
// or above the window, and 48 px of its width and 28 px of its title row stay
// inside the window.
DockRect clamp_floating_rect(DockRect rect, ui::Size viewport);

// The drop target under a window point. `area` is the dock area in window
// pixels; `panes` are the pane rectangles in dock-area pixels, by ascending
// pane id. Edge bands of min(W, H) / 25 come first, then pane thirds; the
// middle third of a pane both ways gives no target.
DockDropTarget drop_target_at(ui::Point point, const ui::Rect& area, const std::map<ui::PaneId, ui::Rect>& panes);

}  // namespace mesk::ordra_gui::dock
