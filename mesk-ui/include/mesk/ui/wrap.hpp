#pragma once
// Children side by side that start a new line when the next one would not
// fit the width: a row of buttons that stays whole in a narrow pane. Each
// child takes its own width (at most the line's), lines are as tall as
// their tallest child, and children are centred vertically in their line.
// A spread wrap shares each line's free width between its gaps, so a line of
// two keeps one child at the start and the other at the end.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

namespace mesk::ui {

class Wrap final : public Widget {
public:
    Wrap() = default;
    explicit Wrap(std::vector<Element> children) : children_(std::move(children)) {}
    Wrap& push(Element e) & { children_.push_back(std::move(e)); return *this; }
    Wrap&& push(Element e) && { children_.push_back(std::move(e)); return std::move(*this); }
    MESK_UI_SETTER(Wrap, spacing, float, spacing_)
    MESK_UI_SETTER(Wrap, line_spacing, float, line_spacing_)
    MESK_UI_SETTER(Wrap, spread, bool, spread_)

    Sizing size() const override { return {Length::fill(), Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    std::span<const Element> child_elements() const override { return children_; }

private:
    std::vector<Element> children_;
    float spacing_ = 4;
    float line_spacing_ = 4;
    bool spread_ = false;
};

template <class... E>
Wrap wrap(E&&... children) {
    std::vector<Element> v;
    (v.emplace_back(std::forward<E>(children)), ...);
    return Wrap(std::move(v));
}

}  // namespace mesk::ui
