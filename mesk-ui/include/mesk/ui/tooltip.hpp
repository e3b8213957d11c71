#pragma once
// Shows a bubble next to its content while the pointer is over the content:
// on a side (top, bottom, left, right) or following the cursor, `gap` px
// from the content, with `padding` around the bubble's element, and kept
// inside the window when asked. The bubble never takes the pointer.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>

namespace mesk::ui {

enum class TooltipPosition : unsigned char { Top = 0, Bottom = 1, Left = 2, Right = 3, FollowCursor = 4 };

// Where the bubble goes: the bubble rectangle for content bounds, bubble
// element size, cursor position and window size.
Rect tooltip_bubble(const Rect& content, Size text, TooltipPosition position, float gap, float padding,
                    bool snap_within_viewport, Point cursor, Size window);

class Tooltip final : public Widget {
public:
    using StyleFn = std::function<BoxStyle()>;
    struct State {
        std::optional<Point> cursor;  // while over the content
    };

    Tooltip(Element content, Element tooltip, TooltipPosition position);
    MESK_UI_SETTER(Tooltip, gap, float, gap_)
    MESK_UI_SETTER(Tooltip, padding, float, padding_)
    MESK_UI_SETTER(Tooltip, snap_within_viewport, bool, snap_)
    // Shows the bubble only while an elided text of the content is cut.
    MESK_UI_SETTER(Tooltip, when_elided, bool, when_elided_)
    Tooltip&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    const Element& content() const { return children_[0]; }
    const Element& bubble() const { return children_[1]; }
    TooltipPosition position() const { return position_; }
    float gap_value() const { return gap_; }
    float padding_value() const { return padding_; }
    BoxStyle current_style() const { return style_ ? style_() : BoxStyle{}; }

    Sizing size() const override { return children_[0].widget().size(); }
    bool yields_width() const override { return children_[0].widget().yields_width(); }
    bool yields_height() const override { return children_[0].widget().yields_height(); }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    // Only the content is a child for inspection; the bubble is reached by bubble().
    std::span<const Element> child_elements() const override { return {children_.data(), 1}; }
    std::vector<Tree> children() const override;
    void diff(Tree& tree) const override;

private:
    std::vector<Element> children_;  // content, bubble
    TooltipPosition position_;
    float gap_ = 0;
    float padding_ = 0;
    bool snap_ = true;
    bool when_elided_ = false;
    StyleFn style_;
};

inline Tooltip tooltip(Element content, Element bubble, TooltipPosition position) {
    return Tooltip(std::move(content), std::move(bubble), position);
}

}  // namespace mesk::ui
