/*
 * Lays children out in a row or a column and draws them. flex_resolve first measures the children
 * that do not fill the main axis, then shares what is left among those that do, and places them
 * all once the cross size is final. Flex supplies its own sizes, limits and padding to that
 * function, and takes on a filling size when a child fills. AxisOps lets one body of code serve
 * both directions by speaking of main and cross instead of width and height.
 */
#include <mesk/ui/flex.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ui {
namespace {

struct AxisOps {
    Axis axis;
    float main(Size s) const { return axis == Axis::Horizontal ? s.width : s.height; }
    float cross(Size s) const { return axis == Axis::Horizontal ? s.height : s.width; }
    // (main, cross) -> (width, height)
    std::pair<float, float> pack(float main, float cross) const {
        return axis == Axis::Horizontal ? std::pair{main, cross} : std::pair{cross, main};
    }
};

}  // namespace

Node flex_resolve(Axis axis, Renderer& renderer, const Limits& outer, Length width, Length height,
                  const Padding& padding, float spacing, Alignment align_items, std::span<const Element> children,
                  std::span<Tree> trees) {
    AxisOps ax{axis};
    // From here on sizes exclude the padding; it comes back as an offset when children are placed
    // and in the final size.
    Limits limits = outer.width(width).height(height).shrink(padding);
    std::size_t n = children.size();
    // Three children 8 apart need 16. The test also keeps n - 1 from wrapping round when there are
    // no children.
    float total_spacing = n > 1 ? spacing * static_cast<float>(n - 1) : 0.0f;
    float max_cross = ax.cross(limits.max);
    Length cross_length = axis == Axis::Horizontal ? height : width;
    Length main_length = axis == Axis::Horizontal ? width : height;

    // A shrinking cross size starts at nothing and grows with the children; otherwise it starts at
    // the full room.
    float cross = cross_length.kind == Length::Kind::Shrink ? 0.0f : max_cross;
    // May go below zero when children run past the end, so its users clamp it.
    float available = ax.main(limits.max) - total_spacing;
    std::uint32_t fill_main_sum = 0;
    std::vector<Node> nodes(n);

    auto factors = [&](std::size_t i) {
        Sizing s = children[i].widget().size();
        std::uint16_t fw = s.width.fill_factor(), fh = s.height.fill_factor();
        return axis == Axis::Horizontal ? std::pair{fw, fh} : std::pair{fh, fw};
    };
    // The main-axis room of a child that does not fill. Children are not
    // squeezed below what they ask for: a column's children keep their
    // heights and a row's fixed-width children their widths, and run past
    // the end when there is too little room (a scroll area above then
    // scrolls, the layout audit reports it). Other children of a row get
    // what is left, so that texts wrap or elide in it; so do the children
    // of a column that yield height.
    auto yields = [&](std::size_t i) {
        return axis == Axis::Horizontal ? children[i].widget().yields_width() : children[i].widget().yields_height();
    };
    // With 100 left in a row, a child fixed at 150 still gets 150, one fixed at 60 may use up to
    // 100, and a text gets 100.
    auto main_room = [&](std::size_t i) {
        if (axis == Axis::Vertical) return yields(i) ? std::max(available, 0.0f) : Infinity;
        Length w = children[i].widget().size().width;
        float room = std::max(available, 0.0f);
        return w.kind == Length::Kind::Fixed ? std::max(room, w.value) : room;
    };

    // Children that do not fill along the main axis, those that neither fill
    // across first: their cross extent decides the cross size for the rest.
    // The children that yield come after the others.
    for (int pass = 0; pass < 4; ++pass) {
        const bool cross_pass = pass % 2 == 0;
        const bool yielding_pass = pass >= 2;
        for (std::size_t i = 0; i < n; ++i) {
            auto [fill_main, fill_cross] = factors(i);
            // Filling children wait for the loop below. Their factors are summed in the first pass
            // alone, or they would count four times.
            if (fill_main != 0) {
                if (pass == 0) fill_main_sum += fill_main;
                continue;
            }
            if (cross_pass != (fill_cross == 0) || yields(i) != yielding_pass) continue;
            // A child that fills across is limited to the cross size reached so far, so in a
            // shrinking column it gets the width of its widest earlier sibling, not the whole
            // window.
            float max_c = cross_pass ? max_cross : cross;
            auto [mw, mh] = ax.pack(main_room(i), max_c);
            Limits child_limits{{}, {mw, mh}};
            nodes[i] = children[i].widget().layout(trees[i], renderer, child_limits);
            available -= ax.main(nodes[i].size);
            cross = std::max(cross, ax.cross(nodes[i].size));
        }
    }

    // A main axis set to shrink has no spare room to share, so filling children get a maximum of
    // zero there.
    float remaining = main_length.kind == Length::Kind::Shrink ? 0.0f : std::max(available, 0.0f);
    // With 300 left and factors 1 and 2 the unit is 100, and the children get 100 and 200.
    float unit = fill_main_sum > 0 ? remaining / static_cast<float>(fill_main_sum) : 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        auto [fill_main, fill_cross] = factors(i);
        if (fill_main == 0) continue;
        float max_main = unit * fill_main;
        // Minimum equal to maximum makes the child take its exact share. Without a bound, as in a
        // scrolled column, the share is infinite and cannot serve as a minimum.
        float min_main = std::isinf(max_main) ? 0.0f : max_main;
        auto [minw, minh] = ax.pack(min_main, 0.0f);
        auto [maxw, maxh] = ax.pack(max_main, fill_cross == 0 ? max_cross : cross);
        Limits child_limits{{minw, minh}, {maxw, maxh}};
        nodes[i] = children[i].widget().layout(trees[i], renderer, child_limits);
        cross = std::max(cross, ax.cross(nodes[i].size));
    }

    float pad_main = axis == Axis::Horizontal ? padding.left : padding.top;
    float pad_cross = axis == Axis::Horizontal ? padding.top : padding.left;
    float main = pad_main;
    // Placing waits until here because a filling child may still have raised the cross size, and
    // alignment needs its final value.
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) main += spacing;
        auto [x, y] = ax.pack(main, pad_cross);
        nodes[i].move_to({x, y});
        if (axis == Axis::Horizontal)
            nodes[i].align(Alignment::Start, align_items, {0, cross});
        else
            nodes[i].align(align_items, Alignment::Start, {cross, 0});
        main += ax.main(nodes[i].size);
    }
    auto [iw, ih] = ax.pack(main - pad_main, cross);
    Size size = limits.resolve(width, height, {iw, ih});
    return Node(size.expand(padding), std::move(nodes));
}

Flex::Flex(Axis axis, std::vector<Element> children) : axis_(axis), children_(std::move(children)) {
    for (const auto& c : children_) enclose(c);
}

// Without this a filling child in a shrinking parent would be given no room. Just the automatic
// size changes; a width or height set explicitly still wins in size().
void Flex::enclose(const Element& child) {
    Sizing s = child.widget().size_hint();
    if (auto_width_.kind == Length::Kind::Shrink && s.width.is_fill()) auto_width_ = Length::fill();
    if (auto_height_.kind == Length::Kind::Shrink && s.height.is_fill()) auto_height_ = Length::fill();
}

// An explicit size other than shrink settles the matter; otherwise one yielding child is enough.
bool Flex::yields_width() const {
    if (width_ && width_->kind != Length::Kind::Shrink) return false;
    for (const auto& c : children_)
        if (c.widget().yields_width()) return true;
    return false;
}

bool Flex::yields_height() const {
    if (height_ && height_->kind != Length::Kind::Shrink) return false;
    for (const auto& c : children_)
        if (c.widget().yields_height()) return true;
    return false;
}

Sizing Flex::size() const { return {width_.value_or(auto_width_), height_.value_or(auto_height_)}; }

Node Flex::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    // The extra limit works across the axis: on a column's width or a row's height.
    Limits l = axis_ == Axis::Vertical ? limits.max_width(max_extent_) : limits.max_height(max_extent_);
    Sizing s = size();
    Node node = flex_resolve(axis_, renderer, l, s.width, s.height, padding_, spacing_, align_, children_, tree.children);
    if (clip_) node.flags |= ClipsChildren;
    return node;
}

void Flex::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                const Rect& viewport) const {
    Rect bounds = layout.bounds();
    // Empty when clipping leaves nothing visible, and then nothing is drawn. Without clipping the
    // children simply get the caller's viewport.
    std::optional<Rect> clipped = clip_ ? bounds.intersection(viewport) : std::optional<Rect>(viewport);
    if (!clipped) return;
    if (clip_) renderer.push_clip(*clipped);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Layout child = layout.child(i);
        // Skips children wholly outside the visible part. One with no width or no height is drawn
        // regardless, since its bounds cannot tell whether it shows.
        if (!child.bounds().intersects(*clipped) && child.bounds().width > 0 && child.bounds().height > 0) continue;
        children_[i].widget().draw(tree.children[i], renderer, style, child, cursor, *clipped);
    }
    if (clip_) renderer.pop_clip();
}

std::unique_ptr<Overlay> Flex::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return children_overlay(children_, tree.children, layout, renderer, translation);
}

}  // namespace mesk::ui
