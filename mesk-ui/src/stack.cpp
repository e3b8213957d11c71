/*
 * Layers child widgets on top of one another, the first at the bottom and the last on top. Child 0
 * settles the size of the whole stack, and later children are laid out within it. Drawing runs
 * bottom to top, while events and cursor queries run top to bottom, so that an upper layer can
 * lift the cursor away from those below. Child i is paired with tree.children[i] and, once laid
 * out, with layout.child(i).
 */
#include <mesk/ui/stack.hpp>

namespace mesk::ui {

Sizing Stack::size() const {
    if (width_.kind != Length::Kind::Shrink || height_.kind != Length::Kind::Shrink || children_.empty())
        return {width_, height_};
    // A shrinking stack follows its base layer.
    Sizing base = children_[0].widget().size_hint();
    return {base.width.fluid(), base.height.fluid()};
}

Node Stack::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    Limits l = limits.width(width_).height(height_);
    if (children_.empty()) return Node(l.resolve(width_, height_, {}));
    std::vector<Node> nodes;
    nodes.reserve(children_.size());
    // The base layer gets the stack's own limits. Its result feeds resolve below, so it has to be
    // laid out before the other layers.
    nodes.push_back(children_[0].widget().layout(tree.children[0], renderer, l));
    Size size = l.resolve(width_, height_, nodes[0].size);
    // Upper layers get a zero minimum and the settled size as maximum: they may be smaller than
    // the stack, but have no say in its size.
    Limits layer_limits{{}, size};
    for (std::size_t i = 1; i < children_.size(); ++i)
        nodes.push_back(children_[i].widget().layout(tree.children[i], renderer, layer_limits));
    Node node(size, std::move(nodes));
    node.flags |= LayersChildren;
    return node;
}

namespace {
// Whether a layer holds the pointer: it is under it and asks for a mouse
// cursor of its own.
bool holds_pointer(const Element& child, const Tree& tree, Layout layout, Cursor c, const Rect& viewport,
                   Renderer& renderer) {
    return c.is_over(layout.bounds()) &&
           child.widget().mouse_interaction(tree, layout, c, viewport, renderer) != Interaction::None;
}
}  // namespace

// The cursor each layer sees: layers below one that holds the pointer see it
// levitating.
std::vector<Cursor> Stack::layer_cursors(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                         Renderer& renderer) const {
    std::vector<Cursor> out(children_.size(), cursor);
    Cursor c = cursor;
    for (std::size_t i = children_.size(); i-- > 0;) {
        // The entry is stored before its own layer is tested, so a layer does not levitate the
        // cursor for itself. If only the middle one of three layers holds the pointer, out[2] and
        // out[1] get the plain cursor and out[0] the levitated one.
        out[i] = c;
        if (!see_through(i) && holds_pointer(children_[i], tree.children[i], layout.child(i), c, viewport, renderer))
            c = c.levitate();
    }
    return out;
}

void Stack::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                 const Rect& viewport) const {
    // Worked out ahead of the loop because blocking is decided from the top down, while painting
    // has to go from the bottom up.
    auto cursors = layer_cursors(tree, layout, cursor, viewport, renderer);
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i].widget().draw(tree.children[i], renderer, style, layout.child(i), cursors[i], viewport);
}

Status Stack::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                       const Rect& viewport) {
    Status status = Status::Ignored;
    Cursor c = cursor;
    for (std::size_t i = children_.size(); i-- > 0;) {
        Status s = children_[i].widget().on_event(tree.children[i], event, layout.child(i), c, renderer, shell, viewport);
        status = merge(status, s);
        // A capture hides the pointer from the layers below even if this layer is see-through.
        // Those layers still receive the event, only with a levitated cursor, and their statuses
        // are merged into the result.
        if (s == Status::Captured ||
            (!see_through(i) && holds_pointer(children_[i], tree.children[i], layout.child(i), c, viewport, renderer)))
            c = c.levitate();
    }
    return status;
}

Interaction Stack::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                     Renderer& renderer) const {
    for (std::size_t i = children_.size(); i-- > 0;) {
        auto it = children_[i].widget().mouse_interaction(tree.children[i], layout.child(i), cursor, viewport, renderer);
        // The topmost layer with an answer wins, so the cursor needs no levitating here.
        if (it != Interaction::None) return it;
    }
    return Interaction::None;
}

std::unique_ptr<Overlay> Stack::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return children_overlay(children_, tree.children, layout, renderer, translation);
}

}  // namespace mesk::ui
