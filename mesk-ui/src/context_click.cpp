/*
 * Two wrappers around one element: one turns a right click that its content leaves alone into a
 * message with the pointer's position, the other builds its content from the size available to it.
 * The first adds no node of its own, so it hands its layout on unchanged while still using
 * tree.children[0]. The second wraps the content in a node and goes through layout.child(0). Its
 * layout may replace the content, so it also has to bring the tree into step before anything else
 * uses the two together.
 */
#include <mesk/ui/context_click.hpp>
#include <mesk/ui/shrink_responsive.hpp>

namespace mesk::ui {

// ---- ContextClick ------------------------------------------------------------

Node ContextClick::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    // The content's node is returned as this widget's own, which is why the methods below pass
    // layout and not layout.child(0).
    return content_[0].widget().layout(tree.children[0], renderer, limits);
}

void ContextClick::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                        const Rect& viewport) const {
    content_[0].widget().draw(tree.children[0], renderer, style, layout, cursor, viewport);
}

void ContextClick::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    content_[0].widget().operate(tree.children[0], layout, renderer, operation);
}

Status ContextClick::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                              Shell& shell, const Rect& viewport) {
    auto& st = tree.state_as<State>();
    // Pointer moves carry window coordinates; the cursor handed down may be
    // shifted by scrolling.
    if (auto* moved = event_as<mouse::CursorMoved>(event)) st.window_position = moved->position;
    // The content is asked only after the move has been noted, so moves it captures still update
    // the position. A right click it captures publishes nothing here.
    if (content_[0].widget().on_event(tree.children[0], event, layout, cursor, renderer, shell, viewport) ==
        Status::Captured)
        return Status::Captured;
    if (!is_button_press(event, MouseButton::Right)) return Status::Ignored;
    // The hit test uses the cursor handed down, which is in the same coordinates as the layout;
    // the window position serves only for the message.
    const auto over = cursor.position_over(layout.bounds());
    if (!over) return Status::Ignored;
    // Until a first move has been seen there is no window position, and the cursor's own stands
    // in.
    shell.publish(on_right_click_(st.window_position.value_or(*over)));
    return Status::Captured;
}

Interaction ContextClick::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                            Renderer& renderer) const {
    return content_[0].widget().mouse_interaction(tree.children[0], layout, cursor, viewport, renderer);
}

std::unique_ptr<Overlay> ContextClick::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return content_[0].widget().overlay(tree.children[0], layout, renderer, translation);
}

// ---- ShrinkResponsive ----------------------------------------------------------

std::span<const Element> ShrinkResponsive::child_elements() const {
    // Before the first layout no size is known, so whoever asks for the children gets a view built
    // for unlimited room. built_for_ stays unset, so the first layout builds the view again for
    // the real size.
    if (content_.empty() && view_) {
        auto& self = const_cast<ShrinkResponsive&>(*this);
        self.content_.push_back(view_({Infinity, Infinity}));
    }
    return content_;
}

Node ShrinkResponsive::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    const Size size = limits.max;
    // The view is rebuilt only when the available size changes: two layouts at 300x200 share one
    // content, and a third at 301x200 builds a new one.
    if (!built_for_ || !(*built_for_ == size) || content_.empty()) {
        content_.clear();
        content_.push_back(view_(size));
        built_for_ = size;
        // The tree needs a child slot before it can be diffed, and the diff must come before the
        // content's layout, which reads its state from that slot.
        if (tree.children.empty()) tree.children.emplace_back();
        tree.children[0].diff(content_[0]);
    }
    Node inner = content_[0].widget().layout(tree.children[0], renderer, Limits{{}, size});
    // The content may use all the room offered, but this widget then takes only the size the
    // content came to.
    const Size own = limits.resolve(Length::shrink(), Length::shrink(), inner.size);
    std::vector<Node> kids;
    kids.push_back(std::move(inner));
    return Node(own, std::move(kids));
}

void ShrinkResponsive::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                            const Rect& viewport) const {
    // The content can be empty until it has been built, so this and the methods below do nothing
    // then instead of indexing into it.
    if (content_.empty()) return;
    content_[0].widget().draw(tree.children[0], renderer, style, layout.child(0), cursor, viewport);
}

void ShrinkResponsive::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    if (!content_.empty()) content_[0].widget().operate(tree.children[0], layout.child(0), renderer, operation);
}

Status ShrinkResponsive::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                                  Shell& shell, const Rect& viewport) {
    if (content_.empty()) return Status::Ignored;
    return content_[0].widget().on_event(tree.children[0], event, layout.child(0), cursor, renderer, shell, viewport);
}

Interaction ShrinkResponsive::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                                Renderer& renderer) const {
    if (content_.empty()) return Interaction::None;
    return content_[0].widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport, renderer);
}

std::unique_ptr<Overlay> ShrinkResponsive::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    if (content_.empty()) return nullptr;
    return content_[0].widget().overlay(tree.children[0], layout.child(0), renderer, translation);
}

}  // namespace mesk::ui
