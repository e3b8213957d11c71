#pragma once
// One of two arrangements of the same children, chosen by the width offered:
// the wide one (a label and its control side by side) where the width is at
// least `least_wide_width`, else the narrow one (the control under its
// label). Both must hold the same children in the same nesting, so their
// state carries over when the width changes; the children are the wide
// arrangement's, there to inspect before any layout. It fills the width and
// takes the height of the arrangement chosen.

#include <mesk/ui/widget.hpp>

namespace mesk::ui {

class BesideOrBelow final : public Widget {
public:
    BesideOrBelow(Element wide, Element narrow, float least_wide_width)
        : wide_(std::move(wide)), narrow_(std::move(narrow)), least_wide_width_(least_wide_width) {}

    Sizing size() const override { return {Length::fill(), Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return wide_.widget().tag(); }
    std::any state() const override { return wide_.widget().state(); }
    std::vector<Tree> children() const override { return wide_.widget().children(); }
    void diff(Tree& tree) const override { wide_.widget().diff(tree); }
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return wide_.widget().child_elements(); }

    // Whether the last layout chose the wide arrangement.
    bool is_wide() const { return wide_chosen_; }

private:
    Widget& chosen() const { return wide_chosen_ ? wide_.widget() : narrow_.widget(); }

    Element wide_;
    Element narrow_;
    float least_wide_width_;
    bool wide_chosen_ = true;
};

inline BesideOrBelow beside_or_below(Element wide, Element narrow, float least_wide_width) {
    return BesideOrBelow(std::move(wide), std::move(narrow), least_wide_width);
}

}  // namespace mesk::ui
