/*
 * Wraps a content element and shows a second element in a floating bubble while the pointer is
 * over the content. Layout, drawing and events go straight to the content, and on_event also
 * records the pointer position in the tree state. The overlay step reads that position and creates
 * a Bubble, which lays out and draws the second element near the content and within the window.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/tooltip.hpp>

namespace mesk::ui {

// Places the text box first, then grows it by the padding on each side, which is why the padding
// is also part of the distance. For Top with content at (100, 100) sized 80x20, text 40x10, gap 5
// and padding 4, the text lands at (120, 81) and the bubble at (116, 77) sized 48x18. Its bottom
// is 95, exactly the gap above the content.
Rect tooltip_bubble(const Rect& c, Size t, TooltipPosition position, float gap, float padding, bool snap, Point cursor,
                    Size window) {
    float x = 0, y = 0;
    switch (position) {
        case TooltipPosition::Top:
            x = c.x + (c.width - t.width) / 2;
            y = c.y - t.height - gap - padding;
            break;
        case TooltipPosition::Bottom:
            x = c.x + (c.width - t.width) / 2;
            y = c.y + c.height + gap + padding;
            break;
        case TooltipPosition::Left:
            x = c.x - t.width - gap - padding;
            y = c.y + (c.height - t.height) / 2;
            break;
        case TooltipPosition::Right:
            x = c.x + c.width + gap + padding;
            y = c.y + (c.height - t.height) / 2;
            break;
        case TooltipPosition::FollowCursor:
            x = cursor.x;
            y = cursor.y - t.height - gap - padding;
            break;
    }
    Rect bubble{x - padding, y - padding, t.width + 2 * padding, t.height + 2 * padding};
    // Pushes the bubble back inside, one edge per axis: at x 280 with width 48 in a window 300
    // wide, it moves to 252. This relies on the bubble being no larger than the window.
    if (snap) {
        if (bubble.x < 0) bubble.x = 0;
        else if (bubble.right() > window.width) bubble.x = window.width - bubble.width;
        if (bubble.y < 0) bubble.y = 0;
        else if (bubble.bottom() > window.height) bubble.y = window.height - bubble.height;
    }
    return bubble;
}

namespace {

// Keeps references to the tooltip and to the bubble's tree, so both must outlive the overlay.
class Bubble final : public Overlay {
public:
    Bubble(const Tooltip& tip, Tree& tree, Rect content, Point cursor) : tip_(tip), tree_(tree), content_(content), cursor_(cursor) {}

    Node layout(Renderer& renderer, Size window) override {
        float pad = tip_.padding_value();
        // Takes the padding off both sides before measuring, so that text which keeps to these
        // limits still fits the window once padded. The floor of zero covers a window smaller than
        // the padding.
        Limits limits{{}, {std::max(window.width - 2 * pad, 0.0f), std::max(window.height - 2 * pad, 0.0f)}};
        Node text = tip_.bubble().widget().layout(tree_, renderer, limits);
        Rect b = tooltip_bubble(content_, text.size, tip_.position(), tip_.gap_value(), pad, true, cursor_, window);
        text.move_to({pad, pad});
        std::vector<Node> kids;
        kids.push_back(std::move(text));
        // The node covers the whole padded bubble, with the text as child 0, where draw looks for
        // it.
        return Node(b.size(), std::move(kids)).move_to(b.position());
    }
    void draw(Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor) override {
        BoxStyle s = tip_.current_style();
        draw_box(renderer, layout.bounds(), s);
        DrawStyle inner = style;
        if (s.text_color) inner.text_color = *s.text_color;
        // An unavailable cursor keeps the bubble's content from looking hovered. The hugely
        // expanded viewport keeps that content from being skipped as out of view.
        tip_.bubble().widget().draw(tree_, renderer, inner, layout.child(0), Cursor::unavailable(),
                                    layout.bounds().expand(1e6f));
    }
    // The pointer never counts as over the bubble, even where the bubble covers the content.
    bool is_over(Layout, Renderer&, Point) const override { return false; }

private:
    const Tooltip& tip_;
    Tree& tree_;
    Rect content_;
    Point cursor_;
};

}  // namespace

// The order is fixed: child 0 is the content and child 1 the bubble. The state trees follow the
// same order, and the other methods index both by it.
Tooltip::Tooltip(Element content, Element tooltip, TooltipPosition position) : position_(position) {
    children_.push_back(std::move(content));
    children_.push_back(std::move(tooltip));
}

std::vector<Tree> Tooltip::children() const { return {Tree(children_[0]), Tree(children_[1])}; }

void Tooltip::diff(Tree& tree) const { tree.diff_children(children_); }

// Returns the content's own node without a wrapper, so the same layout can be passed on to the
// content unchanged. The bubble takes no space here.
Node Tooltip::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    return children_[0].widget().layout(tree.children[0], renderer, limits);
}

void Tooltip::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                   const Rect& viewport) const {
    children_[0].widget().draw(tree.children[0], renderer, style, layout, cursor, viewport);
}

void Tooltip::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    children_[0].widget().operate(tree.children[0], layout, renderer, operation);
}

Status Tooltip::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                         const Rect& viewport) {
    auto& st = tree.state_as<State>();
    if (event_as<mouse::CursorMoved>(event) || event_as<mouse::CursorLeft>(event)) {
        auto was = st.cursor.has_value();
        st.cursor = cursor.position_over(layout.bounds());
        // A redraw is needed when the pointer enters or leaves, since the bubble appears or goes.
        // Movement inside the content matters only for FollowCursor.
        if (was != st.cursor.has_value() || (st.cursor && position_ == TooltipPosition::FollowCursor))
            shell.request_redraw();
    }
    // The content gets every event, including the pointer moves used above.
    return children_[0].widget().on_event(tree.children[0], event, layout, cursor, renderer, shell, viewport);
}

Interaction Tooltip::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                       Renderer& renderer) const {
    return children_[0].widget().mouse_interaction(tree.children[0], layout, cursor, viewport, renderer);
}

namespace {
// Searches the node itself and then everything below it, stopping at the first one flagged as cut.
bool holds_cut_text(const Node& node) {
    if (node.flags & ElidedText) return true;
    for (const auto& c : node.children)
        if (holds_cut_text(c)) return true;
    return false;
}
}  // namespace

std::unique_ptr<Overlay> Tooltip::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    auto& st = tree.state_as<State>();
    auto inner = children_[0].widget().overlay(tree.children[0], layout, renderer, translation);
    // An overlay opened by the content takes precedence over the bubble. Without one, and with the
    // pointer away, the result is null and nothing floats.
    if (inner || !st.cursor) return inner;
    // With when_elided_ set, the bubble appears only if some text in the content was cut short in
    // layout.
    if (when_elided_ && !holds_cut_text(layout.node())) return nullptr;
    Rect content = layout.bounds().translated(translation);
    // Bounds and pointer are both shifted by the translation, so the bubble is placed in one
    // common coordinate space.
    return std::make_unique<Bubble>(*this, tree.children[1], content, *st.cursor + translation);
}

}  // namespace mesk::ui
