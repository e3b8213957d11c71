#pragma once
// The small values the dock shares with its messages: rail edges, rectangles
// and drop targets. Light on purpose: every message header sees it.

#include <cstdint>
#include <optional>
#include <variant>

namespace mesk::ordra_gui {

// The side of the dock area a rail belongs to; also an edge of the whole
// dock area as a drop target.
enum class DockEdge : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

inline constexpr std::uint8_t kDockEdgeCount = 4;

// A rectangle in logical pixels, x and y its top-left corner: window pixels
// for floating panels, dock-area pixels for drop previews.
struct DockRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const DockRect&, const DockRect&) = default;
};

// A region of a pane a dragged panel may land in. The centre swaps panes;
// the dock's own drop-target lookup never produces it.
enum class PaneRegion : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3, Center = 4 };

// Where a dragged panel lands: an edge of the whole dock area, or a region
// of one pane.
struct DockEdgeTarget {
    DockEdge edge = DockEdge::Left;
    friend bool operator==(const DockEdgeTarget&, const DockEdgeTarget&) = default;
};
struct DockPaneTarget {
    std::uint64_t pane = 0;
    PaneRegion region = PaneRegion::Center;
    friend bool operator==(const DockPaneTarget&, const DockPaneTarget&) = default;
};
using DropTarget = std::variant<DockEdgeTarget, DockPaneTarget>;

// The target under the pointer and the rectangle (dock-area pixels) the
// panel would take there; the preview is present exactly when the target is.
struct DockDropTarget {
    std::optional<DropTarget> target;
    std::optional<DockRect> preview;
    friend bool operator==(const DockDropTarget&, const DockDropTarget&) = default;
};

}  // namespace mesk::ordra_gui
