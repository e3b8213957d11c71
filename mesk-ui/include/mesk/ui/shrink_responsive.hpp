#pragma once
// An element built from the largest size its parent allows, which then takes
// only the size of what was built (unlike Responsive, which fills). The
// builder runs on the first layout and whenever that size changes; otherwise
// the element built before is reused, with its state.

#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

class ShrinkResponsive final : public Widget {
public:
    explicit ShrinkResponsive(std::function<Element(Size)> view) : view_(std::move(view)) {}

    Sizing size() const override { return {Length::shrink(), Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    std::vector<Tree> children() const override { return {Tree()}; }
    void diff(Tree&) const override {}
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    // The content built for the last size; before any layout, for an
    // unbounded size.
    std::span<const Element> child_elements() const override;
    // Builds the content for a size (tests inspect it without a layout).
    Element build(Size size) const { return view_(size); }

private:
    std::function<Element(Size)> view_;
    std::optional<Size> built_for_;
    std::vector<Element> content_;
};

inline ShrinkResponsive shrink_responsive(std::function<Element(Size)> view) {
    return ShrinkResponsive(std::move(view));
}

}  // namespace mesk::ui
