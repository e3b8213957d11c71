/*
 * Wraps one content element in a box that publishes a message when a press on it is also released
 * on it. Layout builds a node with the content as its one child, and drawing, events, operations
 * and overlays reach that content through the matching pair layout.child(0) and tree.children[0].
 * The press in progress is kept in the tree's State, which event handling writes and status reads
 * to pick the style.
 */
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>

namespace mesk::ui {

// The first three states differ only in background; the disabled one halves the alpha of
// background and text.
ButtonStyle default_button_style(ButtonStatus status) {
    ButtonStyle s;
    s.border.radius = Radius(2);
    Color base = Color::rgb(0.29f, 0.62f, 1.0f);
    switch (status) {
        case ButtonStatus::Active: s.background = base; break;
        case ButtonStatus::Hovered: s.background = Color::rgb(0.40f, 0.68f, 1.0f); break;
        case ButtonStatus::Pressed: s.background = Color::rgb(0.25f, 0.53f, 0.85f); break;
        case ButtonStatus::Disabled:
            s.background = base.with_alpha(0.5f);
            s.text_color = Color::White.with_alpha(0.5f);
            break;
    }
    return s;
}

Button::Button(Element content) { content_.push_back(std::move(content)); }

Node Button::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    // The content is measured inside the padding, then the outer size is resolved from that
    // measurement with the padding added back.
    Limits l = limits.width(width_).height(height_);
    Node content = content_[0].widget().layout(tree.children[0], renderer, l.shrink(padding_));
    Padding pad = padding_.fit(content.size, l.max);
    Size size = l.resolve(width_, height_, content.size.expand(pad));
    content.move_to({pad.left, pad.top});
    std::vector<Node> kids;
    kids.push_back(std::move(content));
    Node node(size, std::move(kids));
    if (clip_) node.flags |= ClipsChildren;
    return node;
}

// The order decides: without a message the button is disabled whatever the pointer does, and a
// held press outranks hovering, so the button still looks pressed while the pointer is dragged off
// it.
ButtonStatus Button::status(const State& state, Layout layout, Cursor cursor) const {
    if (!on_press_) return ButtonStatus::Disabled;
    if (state.is_pressed) return ButtonStatus::Pressed;
    if (cursor.is_over(layout.bounds())) return ButtonStatus::Hovered;
    return ButtonStatus::Active;
}

void Button::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                  const Rect& viewport) const {
    Rect bounds = layout.bounds();
    if (!bounds.intersects(viewport)) return;
    ButtonStyle st = style_for(status(tree.state_as<State>(), layout, cursor));
    draw_box(renderer, bounds, BoxStyle{std::nullopt, st.background, st.border, st.shadow});
    DrawStyle inner{st.text_color};
    if (clip_) {
        // Returning before the push keeps pushes and pops paired. The content gets the clipped
        // rectangle as its viewport.
        auto c = bounds.intersection(viewport);
        if (!c) return;
        renderer.push_clip(*c);
        content_[0].widget().draw(tree.children[0], renderer, inner, layout.child(0), cursor, *c);
        renderer.pop_clip();
    } else {
        content_[0].widget().draw(tree.children[0], renderer, inner, layout.child(0), cursor, viewport);
    }
}

void Button::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    operation.container(nullptr, layout.bounds(), [&](Operation& op) {
        content_[0].widget().operate(tree.children[0], layout.child(0), renderer, op);
    });
}

Status Button::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                        const Rect& viewport) {
    // Content that captures the event ends it here, so a control inside the button does not press
    // the button as well.
    if (content_[0].widget().on_event(tree.children[0], event, layout.child(0), cursor, renderer, shell, viewport) ==
        Status::Captured)
        return Status::Captured;
    auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    if (is_button_press(event, MouseButton::Left)) {
        if (on_press_ && cursor.is_over(bounds)) {
            st.is_pressed = true;
            return Status::Captured;
        }
    } else if (is_button_release(event, MouseButton::Left)) {
        // The message waits for the release. A release elsewhere still clears the press and is
        // captured but publishes nothing, so dragging off the button cancels it.
        if (on_press_ && st.is_pressed) {
            st.is_pressed = false;
            if (cursor.is_over(bounds)) shell.publish(*on_press_);
            return Status::Captured;
        }
    } else if (auto* f = event_as<touch::FingerPressed>(event)) {
        // A finger is tested by its own position, and its id is kept so that lifting another
        // finger does not end this press.
        if (on_press_ && bounds.contains(f->position) && cursor.kind() != Cursor::Kind::Levitating) {
            st.is_pressed = true;
            st.finger = f->id;
            return Status::Captured;
        }
    } else if (auto* f = event_as<touch::FingerLifted>(event)) {
        if (on_press_ && st.is_pressed && st.finger == f->id) {
            st.is_pressed = false;
            st.finger.reset();
            if (bounds.contains(f->position)) shell.publish(*on_press_);
            return Status::Captured;
        }
    } else if (auto* f = event_as<touch::FingerLost>(event)) {
        // A lost finger cancels the press without publishing.
        if (st.finger == f->id) {
            st.is_pressed = false;
            st.finger.reset();
        }
    }
    return Status::Ignored;
}

Interaction Button::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                      Renderer& renderer) const {
    if (on_press_ && cursor.is_over(layout.bounds())) return Interaction::Pointer;
    return Interaction::None;
}

std::unique_ptr<Overlay> Button::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return content_[0].widget().overlay(tree.children[0], layout.child(0), renderer, translation);
}

}  // namespace mesk::ui
