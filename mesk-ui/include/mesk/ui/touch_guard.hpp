#pragma once
// Passes everything to its child except finger events outside its own
// bounds, which it drops: a finger drag that starts on a control and leaves
// the guard stops reaching the control. Mouse events pass unchanged.

#include <mesk/ui/widget.hpp>

namespace mesk::ui {

class TouchGuard final : public Widget {
public:
    explicit TouchGuard(Element child) : child_{std::move(child)} {}

    Sizing size() const override { return child_[0].widget().size(); }
    bool yields_width() const override { return child_[0].widget().yields_width(); }
    bool yields_height() const override { return child_[0].widget().yields_height(); }
    Sizing size_hint() const override { return child_[0].widget().size_hint(); }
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

private:
    Element child_[1];
};

inline TouchGuard touch_guard(Element child) { return TouchGuard(std::move(child)); }

}  // namespace mesk::ui
