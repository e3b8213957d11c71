/*
 * Lays out a row of tabs beside a trailing element, first shrinking the tabs and then scrolling
 * them sideways when they don't fit. Layout takes the decisions: it measures, shares out the
 * width, brings the active tab into view and stores the clamped offset in the tree state. Drawing,
 * events and cursor queries read the outcome back from the node it built. The trailing element is
 * the last entry of children_, but its node sits beside the viewport node, not among the tabs.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/tab_strip.hpp>

#include <numeric>

namespace mesk::ui {

namespace {

constexpr float kWheelLine = 40;
// Child positions in the node that layout() returns. The order of the list at its end must match
// these values.
enum Part { Viewport = 0, Trailing = 1, LeftArrow = 2, RightArrow = 3 };

// Shares of `room` for tabs of these natural widths: a tab narrower than an
// equal share keeps its width, the others split what is left, and none goes
// below `least` (nor above its own width).
std::vector<float> shares(const std::vector<float>& natural, float room, float least) {
    std::vector<float> out = natural;
    std::vector<bool> capped(natural.size(), false);
    float share = natural.empty() ? 0 : room / static_cast<float>(natural.size());
    // Tabs narrower than the share leave a surplus, which raises the share for the others until it
    // settles. With widths 50, 100 and 300 in a room of 300, the share starts at 100; the first
    // two keep 150 together, so the next share is (300 - 150) / 1 = 150. The next round gives 150
    // again and stops, and the result is 50, 100, 150.
    for (std::size_t round = 0; round < natural.size(); ++round) {
        float kept = 0;
        std::size_t open = 0;
        for (std::size_t i = 0; i < natural.size(); ++i) {
            if (natural[i] <= share) kept += natural[i];
            else ++open;
        }
        // Every tab fits within the share, and going on would divide by zero.
        if (open == 0) break;
        float next = (room - kept) / static_cast<float>(open);
        if (std::abs(next - share) < 0.01f) break;
        share = next;
    }
    // With a share of 60 and a least of 80, a tab 200 wide gets 80 and one 50 wide keeps 50. The
    // sum can therefore exceed the room, and that is when layout() turns to scrolling.
    for (std::size_t i = 0; i < natural.size(); ++i) out[i] = std::min(natural[i], std::max(share, least));
    return out;
}

// A filled triangle centred in the rectangle. Its size follows the shorter side, so it keeps its
// proportions in a tall, narrow arrow area.
Path arrow(Rect r, bool left) {
    const Point c = r.center();
    const float h = std::min(r.width, r.height) * 0.22f;
    Path p;
    if (left) p.move_to({c.x - h * 0.6f, c.y}).line_to({c.x + h * 0.6f, c.y - h}).line_to({c.x + h * 0.6f, c.y + h});
    else p.move_to({c.x + h * 0.6f, c.y}).line_to({c.x - h * 0.6f, c.y - h}).line_to({c.x - h * 0.6f, c.y + h});
    p.close();
    return p;
}

}  // namespace

TabStrip::TabStrip(std::vector<Element> tabs, std::size_t active, Element trailing)
    : children_(std::move(tabs)), active_(active) {
    // Appending it last keeps tab i at children_[i] and leaves index tab_count() for the trailing
    // element.
    children_.push_back(std::move(trailing));
}

// Reads back the decision made in layout(), which gives the arrow nodes zero width unless the tabs
// overflow.
bool TabStrip::scrolls(Layout layout) { return layout.child(LeftArrow).bounds().width > 0; }

Rect TabStrip::tab_viewport(Layout layout) { return layout.child(Viewport).bounds(); }

// Maps an index in children_ to its node. Tabs lie one level deeper, inside the viewport node, so
// layout.child(i) would pick the wrong node.
Layout TabStrip::child_layout(Layout layout, std::size_t i) const {
    if (i == tab_count()) return layout.child(Trailing);
    return layout.child(Viewport).child(i);
}

Node TabStrip::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    auto& st = tree.state_as<State>();
    const std::size_t n = tab_count();
    const float max_h = limits.max.height;
    // Measured first, because its width is taken off the room left for the tabs.
    Node trailing = children_[n].widget().layout(tree.children[n], renderer, Limits{{}, limits.max});

    std::vector<Node> tabs(n);
    std::vector<float> natural(n);
    const float width = std::isfinite(limits.max.width) ? limits.max.width : Infinity;
    const float room = std::max(width - trailing.size.width, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        tabs[i] = children_[i].widget().layout(tree.children[i], renderer, Limits{{}, {room, max_h}});
        natural[i] = tabs[i].size.width;
    }
    float total = std::accumulate(natural.begin(), natural.end(), 0.0f);
    // The half unit of slack keeps float rounding in the sum from shrinking or scrolling tabs that
    // really fit.
    if (total > room + 0.5f) {
        const auto widths = shares(natural, room, min_tab_);
        total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Only tabs that lose width are laid out again, with equal minimum and maximum width
            // to pin them. The total is then summed from the sizes they returned rather than from
            // the shares.
            if (widths[i] < natural[i])
                tabs[i] = children_[i].widget().layout(tree.children[i], renderer, Limits{{widths[i], 0}, {widths[i], max_h}});
            total += tabs[i].size.width;
        }
    }
    const bool scrolling = total > room + 0.5f;
    const float arrow_w = scrolling ? arrow_width_ : 0.0f;
    // Both arrows take their space from the tabs: a room of 400 with arrows 24 wide leaves 352
    // visible.
    const float visible = std::max(room - 2 * arrow_w, 0.0f);

    // Where each tab starts along the row of tabs.
    std::vector<float> starts(n);
    float x = 0, height = trailing.size.height;
    for (std::size_t i = 0; i < n; ++i) {
        starts[i] = x;
        x += tabs[i].size.width;
        height = std::max(height, tabs[i].size.height);
    }
    const float max_offset = std::max(total - visible, 0.0f);
    // The active tab is brought into view only after the selection, the tab count or the width has
    // changed. Doing so on each layout would undo the user's scrolling, since a scroll itself asks
    // for a new layout.
    const bool changed = st.seen_active != active_ || st.seen_count != n || st.seen_width != width;
    if (changed && active_ < n) {
        // Scrolls by the least amount that shows the tab. With 300 visible and an offset of 0, a
        // tab from 350 to 450 moves the offset to 450 - 300 = 150.
        const float a = starts[active_], b = a + tabs[active_].size.width;
        if (a < st.offset) st.offset = a;
        else if (b > st.offset + visible) st.offset = b - visible;
    }
    // Clamping comes after the adjustment above and before the tabs are placed. It also trims an
    // offset that scroll_by pushed past the far end, and returns to 0 once the tabs fit again.
    st.offset = scrolling ? std::clamp(st.offset, 0.0f, max_offset) : 0.0f;
    st.seen_active = active_;
    st.seen_count = n;
    st.seen_width = width;

    // The offset goes into the tab positions themselves, so a changed offset shows only after
    // another layout.
    for (std::size_t i = 0; i < n; ++i) tabs[i].move_to({starts[i] - st.offset, 0});
    Node viewport(Size{scrolling ? visible : total, height}, std::move(tabs));
    viewport.move_to({arrow_w, 0});
    viewport.flags |= ClipsChildren | ScrollsSideways;
    const float tabs_end = arrow_w + viewport.size.width + arrow_w;
    // The arrow nodes exist even when nothing scrolls, with no size, so that the Part indices stay
    // valid.
    Node left(Size{arrow_w, scrolling ? height : 0.0f});
    Node right(Size{arrow_w, scrolling ? height : 0.0f});
    right.move_to({arrow_w + visible, 0});
    trailing.move_to({tabs_end, 0});
    trailing.align(Alignment::Start, Alignment::Center, {0, height});
    // Under a finite width the strip takes all of it; under an unbounded one it is as wide as its
    // contents.
    const float strip_w = std::isfinite(width) ? width : tabs_end + trailing.size.width;
    return Node(Size{strip_w, std::min(height, max_h)},
                {std::move(viewport), std::move(trailing), std::move(left), std::move(right)});
}

// Tabs scrolled out of view keep bounds that can lie beneath an arrow or the trailing element.
// Levitating the cursor outside the viewport keeps them from reacting there.
Cursor TabStrip::tab_cursor(Layout layout, Cursor cursor) const {
    return cursor.is_over(tab_viewport(layout)) ? cursor : cursor.levitate();
}

void TabStrip::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                    const Rect& viewport) const {
    const auto& st = tree.state_as<State>();
    const std::size_t n = tab_count();
    if (auto shown = tab_viewport(layout).intersection(viewport)) {
        // Tabs may stick out of the viewport on both sides. The clip cuts them off and is popped
        // before the trailing element and the arrows are drawn.
        renderer.push_clip(*shown);
        const Cursor c = tab_cursor(layout, cursor);
        for (std::size_t i = 0; i < n; ++i) {
            Layout tab = child_layout(layout, i);
            if (tab.bounds().intersects(*shown))
                children_[i].widget().draw(tree.children[i], renderer, style, tab, c, *shown);
        }
        renderer.pop_clip();
    }
    children_[n].widget().draw(tree.children[n], renderer, style, child_layout(layout, n), cursor, viewport);
    if (!scrolls(layout)) return;
    TabStripStyle s = style_ ? style_() : TabStripStyle{};
    const Layout tabs = layout.child(Viewport);
    float max_offset = 0;
    if (tabs.child_count() > 0) {
        const Rect last = tabs.child(tabs.child_count() - 1).bounds();
        max_offset = st.offset + (last.right() - tabs.bounds().right());
    }
    for (int part : {LeftArrow, RightArrow}) {
        const Rect r = layout.child(static_cast<std::size_t>(part)).bounds();
        const bool can = part == LeftArrow ? st.offset > 0.5f : max_offset > 0.5f;
        if (can && s.arrow_hover_background && cursor.is_over(r))
            renderer.fill_quad(Quad{r, {}, {}}, *s.arrow_hover_background);
        renderer.fill_path(arrow(r, part == LeftArrow), can ? s.arrow : s.arrow_disabled, FillRule::NonZero);
    }
}

void TabStrip::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    // Tabs scrolled out of view are visited as well, so an operation can reach the widgets inside
    // them.
    operation.container(nullptr, layout.bounds(), [&](Operation& op) {
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i].widget().operate(tree.children[i], child_layout(layout, i), renderer, op);
    });
}

Status TabStrip::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                          Shell& shell, const Rect& viewport) {
    auto& st = tree.state_as<State>();
    const std::size_t n = tab_count();
    if (scrolls(layout)) {
        auto scroll_by = [&](float dx) {
            const float before = st.offset;
            st.offset = std::max(st.offset + dx, 0.0f);  // the next layout clamps the far end
            // At the near end the offset can't drop further, so no layout or redraw is requested,
            // though the input still counts as captured.
            if (st.offset != before) {
                shell.invalidate_layout();
                shell.request_redraw();
            }
            return Status::Captured;
        };
        if (auto* w = event_as<mouse::WheelScrolled>(event); w && cursor.is_over(layout.bounds())) {
            // The stronger axis decides, so a plain vertical wheel scrolls the row too. A delta of
            // -1 line on y gives an offset change of +40.
            const float d = std::abs(w->delta.x) > std::abs(w->delta.y) ? w->delta.x : w->delta.y;
            return scroll_by(-d * (w->unit == mouse::WheelScrolled::Unit::Lines ? kWheelLine : 1.0f));
        }
        if (is_button_press(event, MouseButton::Left)) {
            // One click moves half the visible width, but at least one minimum tab width, so that
            // a narrow strip still moves noticeably.
            const float step = std::max(tab_viewport(layout).width * 0.5f, min_tab_);
            if (cursor.is_over(layout.child(LeftArrow).bounds())) return scroll_by(-step);
            if (cursor.is_over(layout.child(RightArrow).bounds())) return scroll_by(step);
        }
    }
    Status status = Status::Ignored;
    const Cursor c = tab_cursor(layout, cursor);
    const Rect tabs = tab_viewport(layout);
    // Each tab gets the event even if an earlier one captured it. Tabs see the restricted cursor
    // and the tab viewport, while the trailing element below gets the cursor and viewport as
    // passed in.
    for (std::size_t i = 0; i < n; ++i)
        status = merge(status, children_[i].widget().on_event(tree.children[i], event, child_layout(layout, i), c, renderer,
                                                              shell, tabs));
    return merge(status, children_[n].widget().on_event(tree.children[n], event, child_layout(layout, n), cursor,
                                                        renderer, shell, viewport));
}

Interaction TabStrip::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                        Renderer& renderer) const {
    // The arrows are tested before the children, as in on_event, where a press on an arrow doesn't
    // reach the tabs.
    if (scrolls(layout) &&
        (cursor.is_over(layout.child(LeftArrow).bounds()) || cursor.is_over(layout.child(RightArrow).bounds())))
        return Interaction::Pointer;
    const std::size_t n = tab_count();
    auto it = children_[n].widget().mouse_interaction(tree.children[n], child_layout(layout, n), cursor, viewport, renderer);
    if (it != Interaction::None) return it;
    const Cursor c = tab_cursor(layout, cursor);
    for (std::size_t i = 0; i < n; ++i) {
        it = children_[i].widget().mouse_interaction(tree.children[i], child_layout(layout, i), c, tab_viewport(layout),
                                                     renderer);
        if (it != Interaction::None) return it;
    }
    return Interaction::None;
}

std::unique_ptr<Overlay> TabStrip::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    std::vector<std::unique_ptr<Overlay>> found;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (auto o = children_[i].widget().overlay(tree.children[i], child_layout(layout, i), renderer, translation))
            found.push_back(std::move(o));
    // No overlay gives null and a single one is passed on as it is; only two or more need a group
    // around them.
    if (found.empty()) return nullptr;
    if (found.size() == 1) return std::move(found[0]);
    return std::make_unique<OverlayGroup>(std::move(found));
}

}  // namespace mesk::ui
