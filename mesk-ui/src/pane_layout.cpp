/*
 * Holds a tiled pane arrangement as a binary tree, with panes as leaves and splits as inner nodes,
 * and turns that tree into rectangles. Edits find a node by id and rewrite it in place, drawing
 * new ids from one counter that panes and splits share. Rectangles are not stored in the tree:
 * walk_regions derives them from the ratios on each request. For dragging, one free function turns
 * a pointer position into a target and another gives the rectangle that target covers, while
 * PaneLayout::drop applies the target to the tree.
 */
#include <mesk/ui/pane_layout.hpp>

#include <cmath>
#include <functional>
#include <limits>

namespace mesk::ui {

// Copies the subtree recursively, so the two trees share no nodes.
PaneNode::PaneNode(const PaneNode& o)
    : is_split(o.is_split), pane(o.pane), split(o.split), axis(o.axis), ratio(o.ratio),
      first(o.first ? std::make_unique<PaneNode>(*o.first) : nullptr),
      second(o.second ? std::make_unique<PaneNode>(*o.second) : nullptr) {}

PaneNode& PaneNode::operator=(const PaneNode& o) {
    // The temporary selects move assignment, so this does not call itself, and the copy is
    // complete before any node here is replaced.
    if (this != &o) *this = PaneNode(o);
    return *this;
}

PaneNode PaneNode::leaf(PaneId id) {
    PaneNode n;
    n.pane = id;
    return n;
}

float clamp_ratio(float ratio) {
    // std::clamp would let NaN through, so non-finite ratios become an even split first.
    if (!std::isfinite(ratio)) return 0.5f;
    return std::clamp(ratio, 0.01f, 0.99f);
}

// Rounds the first side to a whole number and gives the second the remainder, so rounding opens no
// gap. Extent 101, ratio 0.5 and spacing 4 give 48.5, rounded to 49, then 101 - 49 - 4 = 48. Both
// sides stop at 0 when the spacing exceeds the extent.
std::pair<float, float> split_extents(float extent, float ratio, float spacing) {
    float first = std::round(std::max(clamp_ratio(ratio) * extent - spacing / 2, 0.0f));
    float second = std::max(extent - first - spacing, 0.0f);
    return {first, second};
}

PaneLayout::PaneLayout() : root_(PaneNode::leaf(1)), counter_(1) {}
// The counter must be at least the highest pane or split id in root, or next_id would hand out an
// id already in use.
PaneLayout::PaneLayout(PaneNode root, std::uint64_t counter) : root_(std::move(root)), counter_(counter) {}

std::uint64_t PaneLayout::next_id() { return ++counter_; }

namespace {

PaneNode* find_leaf(PaneNode& n, PaneId pane) {
    if (!n.is_split) return n.pane == pane ? &n : nullptr;
    if (auto* f = find_leaf(*n.first, pane)) return f;
    return find_leaf(*n.second, pane);
}

// Matches inner nodes only. Like the other walks, it dereferences both children unchecked, so a
// split must own two.
PaneNode* find_split_node(PaneNode& n, SplitId id) {
    if (!n.is_split) return nullptr;
    if (n.split == id) return &n;
    if (auto* f = find_split_node(*n.first, id)) return f;
    return find_split_node(*n.second, id);
}

// The split whose direct child is the leaf of `pane`.
PaneNode* parent_of(PaneNode& n, PaneId pane) {
    if (!n.is_split) return nullptr;
    for (auto* c : {n.first.get(), n.second.get()})
        if (!c->is_split && c->pane == pane) return &n;
    if (auto* f = parent_of(*n.first, pane)) return f;
    return parent_of(*n.second, pane);
}

// Visits first before second, so panes come out left to right or top to bottom within each split.
void collect(const PaneNode& n, std::vector<PaneId>& out) {
    if (!n.is_split) {
        out.push_back(n.pane);
        return;
    }
    collect(*n.first, out);
    collect(*n.second, out);
}

// Divides area down the tree and fills whichever map is non-null, so one walk serves both regions
// and split_regions.
void walk_regions(const PaneNode& n, Rect area, float spacing, std::map<PaneId, Rect>* panes,
                  std::map<SplitId, SplitRegion>* splits) {
    if (!n.is_split) {
        if (panes) (*panes)[n.pane] = area;
        return;
    }
    // resize stores ratios unchecked, so they are clamped here, and SplitRegion reports the
    // clamped value.
    float r = clamp_ratio(n.ratio);
    Rect a = area, b = area;
    float divider;
    if (n.axis == SplitAxis::Vertical) {
        auto [f, s] = split_extents(area.width, r, spacing);
        a.width = f;
        b.x = area.x + f + spacing;
        b.width = s;
        // The divider is the centre line of the gap, not the edge of either pane.
        divider = area.x + f + spacing / 2;
    } else {
        auto [f, s] = split_extents(area.height, r, spacing);
        a.height = f;
        b.y = area.y + f + spacing;
        b.height = s;
        divider = area.y + f + spacing / 2;
    }
    if (splits) (*splits)[n.split] = SplitRegion{n.axis, area, r, divider};
    walk_regions(*n.first, a, spacing, panes, splits);
    walk_regions(*n.second, b, spacing, panes, splits);
}

}  // namespace

// The const_cast only lets the mutable search helper be reused; nothing is written through it.
bool PaneLayout::contains(PaneId pane) const { return find_leaf(const_cast<PaneNode&>(root_), pane) != nullptr; }

const PaneNode* PaneLayout::find_split(SplitId split) const {
    return find_split_node(const_cast<PaneNode&>(root_), split);
}

std::vector<PaneId> PaneLayout::panes() const {
    std::vector<PaneId> out;
    collect(root_, out);
    return out;
}

std::optional<PaneId> PaneLayout::split(PaneId pane, SplitAxis axis) {
    PaneNode* leaf = find_leaf(root_, pane);
    // Two ids are taken below, so the counter must have room for both before the tree is touched.
    if (!leaf || counter_ > std::numeric_limits<std::uint64_t>::max() - 2) return std::nullopt;
    // Starting from the default layout, the new pane gets id 2 and its split gets id 3.
    PaneId new_pane = next_id();
    SplitId split_id = next_id();
    // The leaf is moved out first because its node is then overwritten with the split, which keeps
    // the parent's pointer to it valid.
    PaneNode old = std::move(*leaf);
    PaneNode s;
    s.is_split = true;
    s.split = split_id;
    s.axis = axis;
    s.ratio = 0.5f;
    s.first = std::make_unique<PaneNode>(std::move(old));
    s.second = std::make_unique<PaneNode>(PaneNode::leaf(new_pane));
    *leaf = std::move(s);
    maximized_.reset();
    return new_pane;
}

// Replaces the parent split with the surviving sibling. A lone root leaf has no parent, so the
// last pane cannot be closed.
bool PaneLayout::close(PaneId pane) {
    PaneNode* parent = parent_of(root_, pane);
    if (!parent) return false;
    bool first_is_pane = !parent->first->is_split && parent->first->pane == pane;
    // The sibling must be moved out before the parent is overwritten, since that assignment
    // destroys both old children.
    PaneNode keep = std::move(first_is_pane ? *parent->second : *parent->first);
    *parent = std::move(keep);
    if (maximized_ == pane) maximized_.reset();
    return true;
}

// Exchanges ids between the two leaves, leaving tree shape, split ids and ratios as they were.
bool PaneLayout::swap(PaneId a, PaneId b) {
    PaneNode* la = find_leaf(root_, a);
    PaneNode* lb = find_leaf(root_, b);
    if (!la || !lb) return false;
    std::swap(la->pane, lb->pane);
    return true;
}

bool PaneLayout::resize(SplitId split, float ratio) {
    PaneNode* s = find_split_node(root_, split);
    if (!s) return false;
    s->ratio = ratio;
    return true;
}

// Returns the id under which the pane now lives: unchanged after a centre drop, new after any
// other. Callers must rekey what they hold under the old id.
std::optional<PaneId> PaneLayout::drop(PaneId pane, const PaneTarget& target) {
    if (!contains(pane)) return std::nullopt;
    if (auto* on = std::get_if<PaneTarget::OnPane>(&target.where)) {
        // Checked before close, so a bad target leaves the tree untouched.
        if (on->pane == pane || !contains(on->pane)) return std::nullopt;
        if (on->region == Region::Center) {
            swap(pane, on->pane);
            return pane;
        }
    }
    // Fails when the pane is the only one, as there is nothing to place it beside.
    if (!close(pane)) return std::nullopt;
    PaneId moved = next_id();
    auto make_split = [&](PaneNode other, SplitAxis axis, bool moved_first) {
        PaneNode s;
        s.is_split = true;
        s.split = next_id();
        s.axis = axis;
        s.ratio = 0.5f;
        auto m = std::make_unique<PaneNode>(PaneNode::leaf(moved));
        auto o = std::make_unique<PaneNode>(std::move(other));
        s.first = moved_first ? std::move(m) : std::move(o);
        s.second = moved_first ? std::move(o) : std::move(m);
        return s;
    };
    auto layout_of = [](auto side) -> std::pair<SplitAxis, bool> {
        // Top and Left put the moved pane first; Top/Bottom split horizontally.
        switch (side) {
            case 0: return {SplitAxis::Horizontal, true};   // top
            case 1: return {SplitAxis::Vertical, true};     // left
            case 2: return {SplitAxis::Vertical, false};    // right
            default: return {SplitAxis::Horizontal, false}; // bottom
        }
    };
    // An edge drop wraps the whole remaining tree in a new root split, so the moved pane spans
    // that full side.
    if (auto* e = std::get_if<PaneTarget::OnEdge>(&target.where)) {
        // The cast relies on Edge counting top, left, right, bottom from 0, matching the cases
        // above.
        auto [axis, first] = layout_of(static_cast<int>(e->edge));
        root_ = make_split(std::move(root_), axis, first);
    } else {
        auto& on = std::get<PaneTarget::OnPane>(target.where);
        // Looked up only after close, which moves the sibling into its parent's node and would
        // leave an earlier pointer stale.
        PaneNode* leaf = find_leaf(root_, on.pane);
        int side = on.region == Region::Top ? 0 : on.region == Region::Left ? 1 : on.region == Region::Right ? 2 : 3;
        auto [axis, first] = layout_of(side);
        *leaf = make_split(std::move(*leaf), axis, first);
    }
    maximized_.reset();
    return moved;
}

std::map<PaneId, Rect> PaneLayout::regions(Size size, float spacing) const {
    std::map<PaneId, Rect> out;
    walk_regions(root_, Rect::from({}, size), spacing, &out, nullptr);
    return out;
}

std::map<SplitId, SplitRegion> PaneLayout::split_regions(Size size, float spacing) const {
    std::map<SplitId, SplitRegion> out;
    walk_regions(root_, Rect::from({}, size), spacing, nullptr, &out);
    return out;
}

// Outer edges win over panes, and a point in the gap between panes gives no target. The regions
// are relative to the grid's origin, while p and grid share one coordinate space.
std::optional<PaneTarget> pane_drop_target(const std::map<PaneId, Rect>& regions, const Rect& grid, Point p) {
    if (!grid.contains(p)) return std::nullopt;
    // A 1000 by 500 grid gets edge bands 20 wide.
    float band = std::min(grid.width, grid.height) / 25;
    float rx = p.x - grid.x, ry = p.y - grid.y;
    // Left and right are tested before top and bottom, so they claim the corners.
    if (rx > 0 && rx < band) return PaneTarget{PaneTarget::OnEdge{Edge::Left}};
    if (rx > grid.width - band && rx < grid.width) return PaneTarget{PaneTarget::OnEdge{Edge::Right}};
    if (ry > 0 && ry < band) return PaneTarget{PaneTarget::OnEdge{Edge::Top}};
    if (ry > grid.height - band && ry < grid.height) return PaneTarget{PaneTarget::OnEdge{Edge::Bottom}};
    for (const auto& [id, r0] : regions) {
        Rect r = r0.translated({grid.x, grid.y});
        if (p.x < r.x || p.x > r.right() || p.y < r.y || p.y > r.bottom()) continue;
        Region region = Region::Center;
        // The side thirds run the pane's full height, so top and bottom apply only in the middle
        // column. In a 300 by 300 pane at the origin, (50, 50) is Left and (150, 50) is Top.
        if (p.x < r.x + r.width / 3) region = Region::Left;
        else if (p.x > r.x + 2 * r.width / 3) region = Region::Right;
        else if (p.y < r.y + r.height / 3) region = Region::Top;
        else if (p.y > r.y + 2 * r.height / 3) region = Region::Bottom;
        return PaneTarget{PaneTarget::OnPane{id, region}};
    }
    return std::nullopt;
}

Rect pane_target_rect(const std::map<PaneId, Rect>& regions, const Rect& grid, const PaneTarget& target) {
    auto halves = [](Rect r, int side) {
        switch (side) {
            case 0: return Rect{r.x, r.y, r.width, r.height / 2};
            case 1: return Rect{r.x, r.y, r.width / 2, r.height};
            case 2: return Rect{r.x + r.width / 2, r.y, r.width / 2, r.height};
            case 3: return Rect{r.x, r.y + r.height / 2, r.width, r.height / 2};
            default: return r;
        }
    };
    if (auto* e = std::get_if<PaneTarget::OnEdge>(&target.where)) return halves(grid, static_cast<int>(e->edge));
    const auto& on = std::get<PaneTarget::OnPane>(target.where);
    auto it = regions.find(on.pane);
    // The pane may have gone since the target was computed; an empty rectangle is returned then.
    if (it == regions.end()) return {};
    Rect r = it->second.translated({grid.x, grid.y});
    // Center maps to 4, which falls to the default case and covers the whole pane.
    int side = on.region == Region::Top ? 0 : on.region == Region::Left ? 1 : on.region == Region::Right ? 2
               : on.region == Region::Bottom ? 3 : 4;
    return halves(r, side);
}

}  // namespace mesk::ui
