#pragma once
// The split tree of a pane grid: leaves are panes, inner nodes two-way
// splits with an axis and a ratio. Pane and split ids come from one counter
// per tree (a new id is the counter plus one) and are never reused.

#include <mesk/ui/geometry.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace mesk::ui {

using PaneId = std::uint64_t;
using SplitId = std::uint64_t;

// Horizontal puts the first child above the second (the divider is
// horizontal); Vertical puts it to the left.
enum class SplitAxis : std::uint8_t { Horizontal = 0, Vertical = 1 };

enum class Edge : std::uint8_t { Top, Left, Right, Bottom };
enum class Region : std::uint8_t { Center, Top, Left, Right, Bottom };

// Where a dragged pane lands: an edge of the whole grid or a region of a pane.
struct PaneTarget {
    struct OnEdge { Edge edge; };
    struct OnPane { PaneId pane; Region region; };
    std::variant<OnEdge, OnPane> where;
};

struct PaneNode {
    bool is_split = false;
    PaneId pane = 0;    // leaf
    SplitId split = 0;  // split
    SplitAxis axis = SplitAxis::Horizontal;
    float ratio = 0.5f;
    std::unique_ptr<PaneNode> first, second;

    PaneNode() = default;
    PaneNode(const PaneNode& o);
    PaneNode& operator=(const PaneNode& o);
    PaneNode(PaneNode&&) = default;
    PaneNode& operator=(PaneNode&&) = default;
    static PaneNode leaf(PaneId id);
};

// A stored ratio is read clamped: non-finite counts as 0.5, others 0.01..0.99.
float clamp_ratio(float ratio);

// Extents of the two children of an extent split at `ratio` with `spacing`
// between them: first = round(max(r S - spacing/2, 0)), second the rest
// after the spacing.
std::pair<float, float> split_extents(float extent, float ratio, float spacing);

struct SplitRegion {
    SplitAxis axis;
    Rect area;       // the area the split divides
    float ratio;     // clamped
    float divider;   // main-axis position of the divider's middle line
};

class PaneLayout {
public:
    PaneLayout();                        // one pane
    explicit PaneLayout(PaneNode root, std::uint64_t counter);

    const PaneNode& root() const { return root_; }
    std::uint64_t counter() const { return counter_; }
    std::uint64_t next_id();
    std::optional<PaneId> maximized() const { return maximized_; }

    bool contains(PaneId pane) const;
    // The split node with that id (its axis, ratio and children), or null.
    const PaneNode* find_split(SplitId split) const;
    std::vector<PaneId> panes() const;  // tree order, first child first
    // Replaces the pane's leaf by a split {axis, 0.5, pane, new pane}; the new
    // pane takes the next id and the split the one after. None when the pane
    // is missing or the counter would overflow.
    std::optional<PaneId> split(PaneId pane, SplitAxis axis);
    // Removes the pane; its sibling takes the parent's place. Refuses the last pane.
    bool close(PaneId pane);
    bool swap(PaneId a, PaneId b);
    bool resize(SplitId split, float ratio);
    // Moves the pane to the target (closing it first; it gets a new id, which
    // is returned). The centre region swaps the two panes instead.
    std::optional<PaneId> drop(PaneId pane, const PaneTarget& target);
    void maximize(PaneId pane) {
        if (contains(pane)) maximized_ = pane;
    }
    void restore() { maximized_.reset(); }

    // Rectangle of every pane for a grid of `size`, by ascending pane id.
    std::map<PaneId, Rect> regions(Size size, float spacing) const;
    std::map<SplitId, SplitRegion> split_regions(Size size, float spacing) const;

private:
    PaneNode root_;
    std::uint64_t counter_ = 1;
    std::optional<PaneId> maximized_;
};

// What a pane grid drag would target at `p`: an edge band of min(w, h) / 25
// along the grid's borders, else the region of the pane under the point
// (thirds: left, right, top, bottom, else centre).
std::optional<PaneTarget> pane_drop_target(const std::map<PaneId, Rect>& regions, const Rect& grid, Point p);
// The rectangle a target would occupy (for the drop highlight).
Rect pane_target_rect(const std::map<PaneId, Rect>& regions, const Rect& grid, const PaneTarget& target);

}  // namespace mesk::ui
