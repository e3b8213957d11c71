#pragma once
// Children drawn on top of each other, the later above. The first child
// decides the stack's size. Events reach every child, top-most first; once a
// layer above holds the pointer, the layers below see it levitating. A
// see-through layer (push_see_through) shows its own mouse cursor but lets the
// pointer pass to the layers below unless it captures the event.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

namespace mesk::ui {

class Stack final : public Widget {
public:
    Stack() = default;
    explicit Stack(std::vector<Element> children) : children_(std::move(children)) {}
    Stack& push(Element e) & { children_.push_back(std::move(e)); return *this; }
    Stack&& push(Element e) && { children_.push_back(std::move(e)); return std::move(*this); }
    Stack& push_see_through(Element e) & {
        see_through_.resize(children_.size() + 1, false);
        see_through_.back() = true;
        children_.push_back(std::move(e));
        return *this;
    }
    Stack&& push_see_through(Element e) && { return std::move(push_see_through(std::move(e))); }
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
    bool see_through(std::size_t i) const { return i < see_through_.size() && see_through_[i]; }
    std::vector<Cursor> layer_cursors(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                      Renderer& renderer) const;

    std::vector<Element> children_;
    std::vector<bool> see_through_;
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
