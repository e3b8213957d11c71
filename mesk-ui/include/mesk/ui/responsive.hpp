#pragma once
// An element built from the size it is given. It fills the space offered;
// the view runs again only when that size changes, and the content's state
// is kept across those runs.

#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

class Responsive final : public Widget {
public:
    explicit Responsive(std::function<Element(Size)> view) : view_(std::move(view)) {}

    Sizing size() const override { return {Length::fill(), Length::fill()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    std::vector<Tree> children() const override;
    void diff(Tree& tree) const override {}
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    // The content built for the last size, once laid out.
    std::span<const Element> child_elements() const override;

private:
    std::function<Element(Size)> view_;
    std::optional<Size> built_for_;
    std::vector<Element> content_;
};

inline Responsive responsive(std::function<Element(Size)> view) { return Responsive(std::move(view)); }

}  // namespace mesk::ui
