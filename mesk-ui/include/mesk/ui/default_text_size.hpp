#pragma once
// Gives the texts of its content that set no size of their own (texts, text
// inputs, text editors, pick lists and their menus, checkboxes, togglers) the
// size given, in place of the window's default text size. A view wraps a part
// of the window in it so that part follows a text size setting of its own.

#include <mesk/ui/widget.hpp>

namespace mesk::ui {

class DefaultTextSize final : public Widget {
public:
    DefaultTextSize(float size, Element child) : size_(size), child_{std::move(child)} {}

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

    float text_size() const { return size_; }
    const Element& child() const { return child_[0]; }

private:
    float size_;
    Element child_[1];
};

inline DefaultTextSize default_text_size(float size, Element child) { return DefaultTextSize(size, std::move(child)); }

}  // namespace mesk::ui
