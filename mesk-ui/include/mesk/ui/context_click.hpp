#pragma once
// Wraps an element and turns a right-button press on it into a message made
// from the pointer position in window coordinates (not relative to the
// element, and not shifted by scrolling), for context menus. Every event
// reaches the wrapped element first; a press it captures sends nothing.

#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

class ContextClick final : public Widget {
public:
    struct State {
        // The last pointer position in window coordinates.
        std::optional<Point> window_position;
    };

    template <class F>
    ContextClick(Element content, F on_right_click) : on_right_click_(erase_message<Point>(std::move(on_right_click))) {
        content_.push_back(std::move(content));
    }

    // Inspection: the message a right click at a window point sends.
    Msg message_at(Point window_point) const { return on_right_click_(window_point); }

    Sizing size() const override { return content_[0].widget().size(); }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return content_; }

private:
    std::vector<Element> content_;
    std::function<Msg(Point)> on_right_click_;
};

template <class F>
ContextClick context_click(Element content, F on_right_click) {
    return ContextClick(std::move(content), std::move(on_right_click));
}

}  // namespace mesk::ui
