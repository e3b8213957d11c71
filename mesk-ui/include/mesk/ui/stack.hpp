#pragma once
// Children drawn on top of each other, the later above. The first child
// decides the stack's size. Events reach every child, top-most first; once a
// layer above holds the pointer, the layers below see it levitating.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

namespace mesk::ui {

class Stack final : public Widget {
public:
    Stack() = default;
    explicit Stack(std::vector<Element> children) : children_(std::move(children)) {}
    Stack& push(Element e) & { children_.push_back(std::move(e)); return *this; }
    Stack&& push(Element e) && { children_.push_back(std::move(e)); return std::move(*this); }
    MESK_UI_SETTER(Stack, width, Length, width_)
    MESK_UI_SETTER(Stack, height, Length, height_)

    Sizing size() const override;
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return children_; }

private:
    std::vector<Element> children_;
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
};

template <class... E>
Stack stack(E&&... children) {
    std::vector<Element> v;
    (v.emplace_back(std::forward<E>(children)), ...);
    return Stack(std::move(v));
}

}  // namespace mesk::ui
