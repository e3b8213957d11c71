#pragma once
// Passes everything to its child; a right-button press inside the wrapper
// that the child leaves unhandled publishes a message built from the press
// position (window coordinates). Used to open context menus at the pointer.

#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

struct ContextClickState {
    std::optional<Point> window_position;  // the last pointer position in the window
};

class ContextClick final : public Widget {
public:
    template <class F>
    ContextClick(Element child, F on_right_press)
        : child_{std::move(child)}, on_right_press_(erase_message<Point>(std::move(on_right_press))) {}

    Sizing size() const override { return child_[0].widget().size(); }
    bool yields_width() const override { return child_[0].widget().yields_width(); }
    bool yields_height() const override { return child_[0].widget().yields_height(); }
    Sizing size_hint() const override { return child_[0].widget().size_hint(); }
    Tag tag() const override { return Tag::of<ContextClickState>(); }
    std::any state() const override { return ContextClickState{}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return child_; }

    const Element& child() const { return child_[0]; }
    // The message a right press at `p` would publish.
    Msg message_at(Point p) const { return on_right_press_(p); }

private:
    Element child_[1];
    std::function<Msg(Point)> on_right_press_;
};

template <class F>
ContextClick context_click(Element child, F on_right_press) {
    return ContextClick(std::move(child), std::move(on_right_press));
}

}  // namespace mesk::ui
