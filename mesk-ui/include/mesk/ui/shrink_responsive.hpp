#pragma once
// Builds its content from the size offered, like a responsive element, but
// takes only the size the content uses: it fills the width and shrinks in
// height, so what follows it starts right below the content. The view runs
// again only when a different size is offered; the content's state tree is
// kept in the widget state across those runs.

#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

struct ShrinkResponsiveState {
    Tree content;
};

class ShrinkResponsive final : public Widget {
public:
    explicit ShrinkResponsive(std::function<Element(Size)> view);

    Sizing size() const override { return {Length::fill(), Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<ShrinkResponsiveState>(); }
    std::any state() const override { return ShrinkResponsiveState{}; }
    std::vector<Tree> children() const override { return {}; }
    void diff(Tree&) const override {}
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    // The content built for the last size (a placeholder before the first layout).
    std::span<const Element> child_elements() const override { return {&element_, 1}; }

private:
    // Runs the view again when `size` differs from the last one.
    void refresh(Tree& content_tree, Size size);
    // Lays the content out within the last size unless a layout is cached.
    const Node& ensure_layout(Tree& content_tree, Renderer& renderer) const;
    // The cached node seen at the wrapper's position.
    Layout shifted(Layout wrapper) const;

    std::function<Element(Size)> view_;
    Size size_;
    Element element_;
    mutable std::optional<Node> layout_;
};

inline ShrinkResponsive shrink_responsive(std::function<Element(Size)> view) {
    return ShrinkResponsive(std::move(view));
}

}  // namespace mesk::ui
