// Size limits, ratio clamping, the fitting of the whole tree, floating
// rectangles and drop targets.
#include "dock/geometry.hpp"
#include "dock/dock_area.hpp"
#include "dock/dock_state.hpp"
#include "dock/panel_row.hpp"
#include "dock/refit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

namespace dock {

namespace {

// Stands for "no maximum". In clamp_split_ratio it turns into an infinite bound, which the clamp
// to 0.01..0.99 then makes finite.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Ratios closer than this count as equal.
constexpr float kRatioEpsilon = 0.0001f;

// A negative or not-a-number size counts as 0.
float floor_zero(float v) { return std::fmax(v, 0.0f); }

// A Vertical split puts its children side by side and so shares out the width; a Horizontal one
// stacks them and shares out the height.
float extent_along(ui::Size size, ui::SplitAxis axis) {
    return axis == ui::SplitAxis::Vertical ? size.width : size.height;
}

// The two children's sizes of an area split at a ratio (the split rule).
std::pair<ui::Size, ui::Size> child_sizes(ui::Size area, ui::SplitAxis axis, float ratio) {
    // Only the extent along the axis is divided and loses the gap; across it both children keep
    // the area's full size.
    const auto [first, second] = ui::split_extents(extent_along(area, axis), ratio, kPaneGap);
    if (axis == ui::SplitAxis::Vertical) return {{first, area.height}, {second, area.height}};
    return {{area.width, first}, {area.width, second}};
}

}  // namespace

// The id is tested before the row lookup, so None and other ids that name no panel get limits that
// constrain nothing.
PanelSizeLimits panel_size_limits(PanelId panel) {
    if (!is_panel(panel)) return {{0, 0, kInf, 0}, {0, 0, kInf, 0}};
    return panel_row(panel).limits;
}

// Works bottom-up: a leaf gives its panel's limits, a split combines those of its children. Widths
// of 180 and 240 side by side need 180 + 4 + 240 = 424, while the same two stacked need only the
// larger, 240.
SizeLimits subtree_size_limits(const ui::PaneNode& node, ui::SplitAxis axis,
                               const std::map<ui::PaneId, PanelId>& panes) {
    if (!node.is_split) {
        const auto it = panes.find(node.pane);
        // A pane id missing from the map is treated like an empty pane, not as an error.
        const PanelSizeLimits limits = panel_size_limits(it == panes.end() ? PanelId::None : it->second);
        return axis == ui::SplitAxis::Vertical ? limits.width : limits.height;
    }
    const SizeLimits a = subtree_size_limits(*node.first, axis, panes);
    const SizeLimits b = subtree_size_limits(*node.second, axis, panes);
    SizeLimits out;
    if (node.axis == axis) {
        out.min = a.min + kPaneGap + b.min;
        out.preferred = a.preferred + kPaneGap + b.preferred;
        // One side without a maximum is enough to leave the whole row or column without one.
        out.max = std::isinf(a.max) || std::isinf(b.max) ? kInf : a.max + kPaneGap + b.max;
    } else {
        out.min = std::max(a.min, b.min);
        out.preferred = std::max(a.preferred, b.preferred);
        // Across the axis both children get the same extent, so the tighter maximum counts. It can
        // end up below the preferred size, which is the larger of the two.
        out.max = std::min(a.max, b.max);
    }
    // A subtree ranks as high as its most important panel, however deep that panel sits.
    out.priority = std::max(a.priority, b.priority);
    return out;
}

std::optional<ui::Size> split_area(const ui::PaneLayout& tree, ui::SplitId split, float width, float height) {
    const auto regions = tree.split_regions({width, height}, kPaneGap);
    const auto it = regions.find(split);
    if (it == regions.end()) return std::nullopt;
    return it->second.area.size();
}

// Turns the pixel limits into a lower and an upper ratio. With an extent of 1000, mins of 200 and
// 300 and no maxima, the ratio is held within 202 / 1000 = 0.202 and 1 - 302 / 1000 = 0.698.
float clamp_split_ratio(float ratio, float extent, float first_min, float first_max, float second_min,
                        float second_max) {
    const float e = std::max(extent, 1.0f);
    // The first side must reach its own min and also take what the second side's max leaves over;
    // the upper bound mirrors this.
    float lower = std::max((first_min + 2) / e, 1 - (second_max + 2) / e);
    float upper = std::min(1 - (second_min + 2) / e, (first_max + 2) / e);
    lower = std::clamp(lower, 0.01f, 0.99f);
    upper = std::clamp(upper, 0.01f, 0.99f);
    // Maxima too small to fill the extent lead here as well, not only mins too large for it. Mins
    // of 600 and 500 in 1000 give bounds of 0.602 and 0.498, so the first side gets 600 / 1100,
    // about 0.545.
    if (lower > upper) {
        // Both sides cannot have their mins: share in proportion to them.
        const float sum = first_min + second_min;
        float r = sum > 0 ? first_min / sum : 0.5f;
        // Infinite mins would give infinity over infinity, which is not a number; the sides then
        // share equally.
        if (!std::isfinite(r)) r = 0.5f;
        return std::clamp(r, 0.01f, 0.99f);
    }
    return std::clamp(ui::clamp_ratio(ratio), lower, upper);
}

namespace {

// Every side starts at its min; the room left grows them towards their
// preferred sizes (both first when both fit, else the higher priority
// first), then towards their maxima, higher priority first.
float size_based_first_extent(float extent, const SizeLimits& a, const SizeLimits& b) {
    // Returns the first side's pixels without its half of the gap; callers add 2 and divide by the
    // extent to get a ratio. If the mins alone exceed the room, the result is just a.min, and
    // clamp_split_ratio settles the conflict.
    const float avail = std::max(extent - kPaneGap, 1.0f);
    float extra = std::max(avail - a.min - b.min, 0.0f);
    // On equal priorities the first side counts as the higher one.
    const bool high_is_first = a.priority >= b.priority;
    float size_a = a.min;
    float size_b = b.min;
    // References, so growing the higher or lower side changes size_a or size_b directly.
    float& size_h = high_is_first ? size_a : size_b;
    float& size_l = high_is_first ? size_b : size_a;
    const SizeLimits& h = high_is_first ? a : b;
    const SizeLimits& l = high_is_first ? b : a;
    const auto grow = [&](float& size, float cap) {
        const float g = std::min(extra, std::max(cap - size, 0.0f));
        size += g;
        extra -= g;
        return g;
    };
    // A subtree's preferred size may exceed its max, so the smaller of the two is the goal.
    const auto cap = [](const SizeLimits& x) { return std::min(x.max, x.preferred); };
    if (avail >= a.preferred + b.preferred) {
        grow(size_a, cap(a));
        grow(size_b, cap(b));
    } else {
        // With 500 to share, a higher side of min 200 and preferred 400 and a lower one of min 100
        // and preferred 300, the spare 200 all goes to the higher side: 400 and 100.
        grow(size_h, cap(h));
        grow(size_l, cap(l));
    }
    grow(size_h, h.max);
    const float g = std::min(extra, std::max(l.max - size_l, 0.0f));
    // Room beyond both maxima goes to the higher-priority side. If that is the first, the rest is
    // added here; if it is the second, the rest is left out of the result and falls to it as the
    // remainder.
    if (high_is_first) {
        extra -= g;
        return size_a + extra;
    }
    return size_a + g;
}

}  // namespace

DockRect clamp_floating_rect(DockRect rect, ui::Size viewport) {
    // The position does not depend on the panel's width, so a panel may hang over the right or
    // bottom edge. In a window 1280 wide x stops at 1232; in one narrower than 48 it is 0.
    rect.x = std::clamp(rect.x, 0.0f, std::max(viewport.width - 48, 0.0f));
    rect.y = std::clamp(rect.y, 0.0f, std::max(viewport.height - 28, 0.0f));
    // The upper bound is raised to the least size because std::clamp needs its bounds in order; in
    // a window narrower than 180 the panel stays 180 wide.
    rect.width = std::clamp(rect.width, 180.0f, std::max(viewport.width, 180.0f));
    rect.height = std::clamp(rect.height, 120.0f, std::max(viewport.height, 120.0f));
    return rect;
}

DockDropTarget drop_target_at(ui::Point point, const ui::Rect& area, const std::map<ui::PaneId, ui::Rect>& panes) {
    const float w = area.width;
    const float h = area.height;
    // Written as negations so that a size that is not a number gives no target either.
    if (!(w > 0) || !(h > 0)) return {};
    if (point.x < area.x || point.y < area.y || point.x > area.x + w || point.y > area.y + h) return {};
    // An area of 1000 x 600 has bands 24 px deep on all four sides.
    const float band = std::min(w, h) / 25;
    const float rx = point.x - area.x;
    const float ry = point.y - area.y;
    const auto on_edge = [](DockEdge edge, DockRect preview) {
        return DockDropTarget{DockEdgeTarget{edge}, preview};
    };
    // Left and Right are tested before Top and Bottom, so a corner belongs to the side edge. The
    // comparisons are strict: a point exactly on the area's border is in no band and goes on to
    // the panes.
    if (0 < rx && rx < band) return on_edge(DockEdge::Left, {0, 0, w / 2, h});
    if (w - band < rx && rx < w) return on_edge(DockEdge::Right, {w / 2, 0, w / 2, h});
    if (0 < ry && ry < band) return on_edge(DockEdge::Top, {0, 0, w, h / 2});
    if (h - band < ry && ry < h) return on_edge(DockEdge::Bottom, {0, h / 2, w, h / 2});
    for (const auto& [pane, r] : panes) {
        if (rx < r.x || rx > r.x + r.width || ry < r.y || ry > r.y + r.height) continue;
        const auto on_pane = [&](PaneRegion region, DockRect preview) {
            return DockDropTarget{DockPaneTarget{pane, region}, preview};
        };
        // The side thirds run over the pane's full height, which leaves Top and Bottom the middle
        // third of the width. In a 300 x 300 pane at the origin, (90, 10) is Left, (150, 50) is
        // Top and (150, 150) is nothing.
        if (rx < r.x + r.width / 3) return on_pane(PaneRegion::Left, {r.x, r.y, r.width / 2, r.height});
        if (rx > r.x + 2 * r.width / 3)
            return on_pane(PaneRegion::Right, {r.x + r.width / 2, r.y, r.width / 2, r.height});
        if (ry < r.y + r.height / 3) return on_pane(PaneRegion::Top, {r.x, r.y, r.width, r.height / 2});
        if (ry > r.y + 2 * r.height / 3)
            return on_pane(PaneRegion::Bottom, {r.x, r.y + r.height / 2, r.width, r.height / 2});
        // The middle third both ways: no target from this pane.
    }
    return {};
}

ui::Rect dock_area_rect(ui::Size window, const Chrome& chrome) {
    const float left = chrome.sidebar_width + kSidebarGap;
    const float top = chrome.title_bar_height + chrome.toolbar_height;
    // A window smaller than its chrome gives an extent of 0, for which drop_target_at finds no
    // target and enforce_min_sizes changes nothing.
    return {left, top, floor_zero(window.width - left - chrome.side_rail_width),
            floor_zero(window.height - top - chrome.status_bar_height)};
}

}  // namespace dock

void DockState::enforce_min_sizes(float width, float height, std::optional<ui::Size> previous, dock::FitMode mode) {
    using dock::FitMode;
    if (!(width > 0) || !(height > 0)) return;
    // Read the whole tree first and change it afterwards, so the walk never
    // sees a half-updated tree.
    std::vector<std::pair<SplitId, float>> changes;
    const auto& panes = grid.panes();
    // Goes top-down, because a split's area depends on the ratios chosen above it. `prev` is the
    // same split's area at the previous size and matters only to Resize.
    const auto walk = [&](const auto& self, const ui::PaneNode& node, ui::Size area,
                          std::optional<ui::Size> prev) -> void {
        if (!node.is_split) return;
        const float s = dock::extent_along(area, node.axis);
        const float k = ui::clamp_ratio(node.ratio);
        const dock::SizeLimits a = dock::subtree_size_limits(*node.first, node.axis, panes);
        const dock::SizeLimits b = dock::subtree_size_limits(*node.second, node.axis, panes);
        const float denom = std::max(s, 1.0f);
        const auto fitted = [&] { return (dock::size_based_first_extent(s, a, b) + 2) / denom; };
        float candidate = k;
        switch (mode) {
        case FitMode::Fit: candidate = fitted(); break;
        // A split that the user happened to leave at the middle cannot be told from a new one and
        // is sized as well.
        case FitMode::FitNew: candidate = std::abs(k - 0.5f) <= dock::kRatioEpsilon ? fitted() : k; break;
        case FitMode::Resize: {
            // If the second side ranks higher, the first keeps its pixels: at ratio 0.25 of 1000
            // it had 248, so at 1200 the ratio becomes 250 / 1200, about 0.208. Equal priorities
            // keep the ratio, and both sides scale.
            const float p = prev ? std::max(dock::extent_along(*prev, node.axis), 1.0f) : denom;
            if (a.priority > b.priority) candidate = 1 - (std::max((1 - k) * p - 2, 0.0f) + 2) / denom;
            else if (b.priority > a.priority) candidate = (std::max(k * p - 2, 0.0f) + 2) / denom;
            break;
        }
        case FitMode::Keep: break;
        }
        // Applies to every mode, so even Keep moves a ratio that breaks the limits.
        const float ratio = dock::clamp_split_ratio(candidate, s, a.min, a.max, b.min, b.max);
        // A stored ratio that is not a number is replaced as well.
        if (!(std::abs(ratio - node.ratio) <= dock::kRatioEpsilon)) changes.emplace_back(node.split, ratio);
        const auto [first, second] = dock::child_sizes(area, node.axis, ratio);
        std::optional<ui::Size> prev_first, prev_second;
        // The previous areas follow the old ratio k, not the new one, since they describe the
        // layout before this change.
        if (prev) std::tie(prev_first, prev_second) = dock::child_sizes(*prev, node.axis, k);
        self(self, *node.first, first, prev_first);
        self(self, *node.second, second, prev_second);
    };
    walk(walk, grid.layout().root(), {width, height}, previous);
    for (const auto& [split, ratio] : changes) grid.resize(split, ratio);
}

// Only computes the ratio a drag may take; the tree is left as it is. For an unknown split there
// are no limits to apply, so just the general ratio clamp remains.
float DockState::split_ratio_for_drag(SplitId split, float ratio, float width, float height) const {
    const ui::PaneNode* node = grid.layout().find_split(split);
    const auto area = dock::split_area(grid.layout(), split, width, height);
    if (!node || !area) return ui::clamp_ratio(ratio);
    const dock::SizeLimits a = dock::subtree_size_limits(*node->first, node->axis, grid.panes());
    const dock::SizeLimits b = dock::subtree_size_limits(*node->second, node->axis, grid.panes());
    return dock::clamp_split_ratio(ratio, dock::extent_along(*area, node->axis), a.min, a.max, b.min, b.max);
}

namespace dock {

void refit_keeping_drags(DockState& dock, ui::Size size, ui::Size previous) {
    if (!(size.width > 0) || !(size.height > 0)) return;
    std::vector<std::pair<SplitId, float>> changes;
    const auto& panes = dock.grid.panes();
    // `fresh` is the split's area in the tree fitted afresh for the previous
    // size, where every split the user left alone still has its fit.
    const auto walk = [&](const auto& self, const ui::PaneNode& node, ui::Size area, ui::Size fresh) -> void {
        if (!node.is_split) return;
        const float s = extent_along(area, node.axis);
        const float p = extent_along(fresh, node.axis);
        const float k = ui::clamp_ratio(node.ratio);
        const SizeLimits a = subtree_size_limits(*node.first, node.axis, panes);
        const SizeLimits b = subtree_size_limits(*node.second, node.axis, panes);
        const auto fitted = [&](float extent) {
            return clamp_split_ratio((size_based_first_extent(extent, a, b) + 2) / std::max(extent, 1.0f), extent,
                                     a.min, a.max, b.min, b.max);
        };
        // The limits are applied to this fit too, so that it can be compared with a stored ratio
        // that went through the same clamp.
        const float fresh_ratio = fitted(p);
        // Half a pixel or more off that fit: the user placed it. It keeps
        // its ratio where both sides still have their least size.
        const bool placed = std::abs(k - fresh_ratio) * std::max(p, 1.0f) >= 0.5f;
        // The clamp covers the maxima too, so a placed split that would push a side over its max
        // is fitted again.
        const bool fits = std::abs(clamp_split_ratio(k, s, a.min, a.max, b.min, b.max) - k) <= kRatioEpsilon;
        const float ratio = placed && fits ? k : fitted(s);
        if (!(std::abs(ratio - node.ratio) <= kRatioEpsilon)) changes.emplace_back(node.split, ratio);
        const auto [first, second] = child_sizes(area, node.axis, ratio);
        // Descends with the fitted ratio instead of k, so a split the user moved does not change
        // the sizes against which the splits below it are judged.
        const auto [fresh_first, fresh_second] = child_sizes(fresh, node.axis, fresh_ratio);
        self(self, *node.first, first, fresh_first);
        self(self, *node.second, second, fresh_second);
    };
    walk(walk, dock.grid.layout().root(), size, previous);
    for (const auto& [split, ratio] : changes) dock.grid.resize(split, ratio);
}

}  // namespace dock

}  // namespace mesk::ordra_gui
