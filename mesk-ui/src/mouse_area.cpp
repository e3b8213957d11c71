/*
 * Wraps one element and turns pointer and touch events over it into messages. The wrapper adds no
 * layout node of its own: it returns the content's node, so each method hands its layout on
 * unchanged, while the content's state is the first child of the wrapper's tree. An event goes to
 * the content first, and only one that is not captured there reaches the wrapper's handlers. A
 * hover flag in the tree state carries over between events, so entering and leaving are each
 * reported once.
 */
#include <mesk/ui/mouse_area.hpp>

namespace mesk::ui {

MouseArea::MouseArea(Element content) { content_.push_back(std::move(content)); }

Node MouseArea::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    return content_[0].widget().layout(tree.children[0], renderer, limits);
}

void MouseArea::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                     const Rect& viewport) const {
    content_[0].widget().draw(tree.children[0], renderer, style, layout, cursor, viewport);
}

Status MouseArea::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                           Shell& shell, const Rect& viewport) {
    // A capture by the content ends the event here, before hover tracking and the handlers below.
    if (content_[0].widget().on_event(tree.children[0], event, layout, cursor, renderer, shell, viewport) ==
        Status::Captured)
        return Status::Captured;
    auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    bool over = cursor.is_over(bounds);

    if (auto* moved = event_as<mouse::CursorMoved>(event)) {
        bool was = st.is_hovered;
        // Comparing the old flag with the new one finds the crossing. On entry the enter message
        // goes out before the move message.
        st.is_hovered = over;
        if (!was && over && on_enter_) shell.publish(*on_enter_);
        if (was && !over && on_exit_) shell.publish(*on_exit_);
        if (over && on_move_) shell.publish(on_move_(Point{moved->position.x - bounds.x, moved->position.y - bounds.y}));
        // Moves are reported but not captured, so other widgets can still follow the pointer.
        return Status::Ignored;
    }
    if (event_as<mouse::CursorLeft>(event)) {
        // A pointer that leaves the window may send no further move, so the exit is reported here,
        // and only if the area was hovered.
        if (st.is_hovered && on_exit_) shell.publish(*on_exit_);
        st.is_hovered = false;
        return Status::Ignored;
    }
    if (!over) return Status::Ignored;
    // An event is captured only if a message is set for it; otherwise it stays free for others.
    auto publish = [&](const std::optional<Msg>& m) {
        if (!m) return Status::Ignored;
        shell.publish(*m);
        return Status::Captured;
    };
    if (auto* p = event_as<mouse::ButtonPressed>(event)) {
        switch (p->button) {
            case MouseButton::Left:
                // The handler that takes a position wins over the plain press message. A press at
                // (130, 45) on an area at (100, 40) reports (30, 5).
                if (on_press_at_) {
                    const Point at = cursor.position().value_or(Point{bounds.x, bounds.y});
                    shell.publish(on_press_at_(Point{at.x - bounds.x, at.y - bounds.y}));
                    return Status::Captured;
                }
                return publish(on_press_);
            case MouseButton::Right: return publish(on_right_press_);
            case MouseButton::Middle: return publish(on_middle_press_);
            default: return Status::Ignored;
        }
    }
    if (auto* r = event_as<mouse::ButtonReleased>(event)) {
        if (r->button == MouseButton::Left) return publish(on_release_);
        if (r->button == MouseButton::Right) return publish(on_right_release_);
        return Status::Ignored;
    }
    if (auto* w = event_as<mouse::WheelScrolled>(event)) {
        if (!on_scroll_) return Status::Ignored;
        shell.publish(on_scroll_(w->delta));
        return Status::Captured;
    }
    // A finger acts like the left button, with the same order of handlers, but the position comes
    // from the touch event.
    if (auto* f = event_as<touch::FingerPressed>(event)) {
        if (on_press_at_) {
            shell.publish(on_press_at_(Point{f->position.x - bounds.x, f->position.y - bounds.y}));
            return Status::Captured;
        }
        return publish(on_press_);
    }
    if (event_as<touch::FingerLifted>(event)) return publish(on_release_);
    return Status::Ignored;
}

Interaction MouseArea::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                         Renderer& renderer) const {
    auto inner = content_[0].widget().mouse_interaction(tree.children[0], layout, cursor, viewport, renderer);
    // The content's own pointer shape wins over the one set on this area.
    if (inner != Interaction::None) return inner;
    if (!cursor.is_over(layout.bounds())) return Interaction::None;
    if (interaction_) return *interaction_;
    // An area that reacts to the pointer holds it: layers below see it levitating.
    bool handles = on_press_ || on_press_at_ || on_release_ || on_right_press_ || on_right_release_ || on_middle_press_ || on_move_ ||
                   on_scroll_ || on_enter_ || on_exit_;
    return handles ? Interaction::Idle : Interaction::None;
}

std::unique_ptr<Overlay> MouseArea::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return content_[0].widget().overlay(tree.children[0], layout, renderer, translation);
}

}  // namespace mesk::ui
