/*
 * Draws boxes and places one element inside them, and draws separator lines. A container derives
 * its sizing from its content where none was set, lays the content out within its padding, then
 * aligns it in the resolved size; drawing and operations later find the content as child 0 of both
 * layout and tree. The box painting is a free function that takes its style as a value, so other
 * widgets can use it too.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/space.hpp>

namespace mesk::ui {

void draw_box(Renderer& renderer, const Rect& bounds, const BoxStyle& style) {
    bool has_border = style.border.width > 0 && style.border.color.a > 0;
    bool has_shadow = style.shadow.color.a > 0;
    // With no background, visible border or visible shadow there is nothing to paint. A box with
    // only a border or shadow still needs the quad, which is then filled with transparent.
    if (!style.background && !has_border && !has_shadow) return;
    renderer.fill_quad(Quad{bounds, style.border, style.shadow},
                       style.background.value_or(Color::Transparent));
}

Container::Container(Element content) { content_.push_back(std::move(content)); }

Sizing Container::size() const {
    Sizing hint = content_[0].widget().size_hint();
    // An axis without a set length follows the content's size hint through fluid(). layout calls
    // this as well, so the size a parent is told and the one resolved here come from the same
    // rule.
    return {width_.value_or(hint.width.fluid()), height_.value_or(hint.height.fluid())};
}

Node Container::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    Sizing s = size();
    Limits l = limits.width(s.width).height(s.height).max_width(max_width_).max_height(max_height_);
    // The content is laid out within loose limits: a container of fixed size
    // around a smaller element places it by its alignment instead of
    // stretching it. Content that does not fill keeps its own height, even
    // past a box too low for it, unless it yields height (scrolls in less).
    Limits inner = l.shrink(padding_).loosen();
    const Widget& held = content_[0].widget();
    if (!held.size().height.is_fill() && !held.yields_height()) inner.max.height = Infinity;
    Node content = content_[0].widget().layout(tree.children[0], renderer, inner);
    Padding pad = padding_.fit(content.size, l.max);
    Size size = l.resolve(s.width, s.height, content.size.expand(pad));
    content.move_to({pad.left, pad.top});
    // Alignment needs the final size, so it comes after resolve; it works in the room inside the
    // padding, starting from the padded corner set just before.
    content.align(align_x_, align_y_, size.shrink(pad));
    std::vector<Node> kids;
    kids.push_back(std::move(content));
    Node node(size, std::move(kids));
    if (clip_) node.flags |= ClipsChildren;
    if (crop_) node.flags |= CropsChildren;
    return node;
}

void Container::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                     const Rect& viewport) const {
    Rect bounds = layout.bounds();
    BoxStyle st = current_style();
    // A shadow can reach beyond the bounds, so a box outside the viewport is still painted when it
    // has one.
    if (bounds.intersects(viewport) || st.shadow.color.a > 0) draw_box(renderer, bounds, st);
    DrawStyle inner = style;
    // A text colour set here replaces the inherited one for the content; otherwise the parent's
    // passes through.
    if (st.text_color) inner.text_color = *st.text_color;
    if (clip_) {
        auto clipped = bounds.intersection(viewport);
        if (!clipped) return;
        renderer.push_clip(*clipped);
        content_[0].widget().draw(tree.children[0], renderer, inner, layout.child(0), cursor, *clipped);
        renderer.pop_clip();
    } else {
        content_[0].widget().draw(tree.children[0], renderer, inner, layout.child(0), cursor, viewport);
    }
}

void Container::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    // The operation gets a pointer to the id, or null when the container has none.
    operation.container(id_ ? &*id_ : nullptr, layout.bounds(), [&](Operation& op) {
        content_[0].widget().operate(tree.children[0], layout.child(0), renderer, op);
    });
}

std::unique_ptr<Overlay> Container::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return content_[0].widget().overlay(tree.children[0], layout.child(0), renderer, translation);
}

// ---- Rule ----------------------------------------------------------------

Sizing Rule::size() const {
    if (horizontal_) return {Length::fill(), Length::fixed(extent_)};
    return {Length::fixed(extent_), Length::fill()};
}

Node Rule::layout(Tree&, Renderer&, const Limits& limits) {
    Sizing s = size();
    // Both lengths are fill or fixed, so there is no content size to measure and an empty one is
    // passed.
    return Node(limits.width(s.width).height(s.height).resolve(s.width, s.height, {}));
}

void Rule::draw(const Tree&, Renderer& renderer, const DrawStyle&, Layout layout, Cursor, const Rect&) const {
    RuleStyle st = style_ ? style_() : RuleStyle{};
    Rect b = layout.bounds();
    Rect line;
    if (horizontal_) {
        // The line is never thicker than the rule's box and is centred across it: a width of 2 in
        // a height of 10 starts 4 below the top.
        float h = std::min(st.width, b.height);
        line = {b.x, b.y + (b.height - h) / 2, b.width, h};
    } else {
        float w = std::min(st.width, b.width);
        line = {b.x + (b.width - w) / 2, b.y, w, b.height};
    }
    renderer.fill_quad(Quad{line, Border{Color::Transparent, 0, st.radius}, {}}, st.color);
}

}  // namespace mesk::ui
