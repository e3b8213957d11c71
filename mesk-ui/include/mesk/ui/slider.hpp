/*
 * Declares a draggable control that picks a float between min and max. The element holds the
 * range, value, step and look, while the drag flag sits apart in State, which is reached through
 * the widget tree. A pointer position becomes a value in value_at, and message_for turns a value
 * into the program's message through the stored on_change.
 */
#pragma once
// A horizontal slider over a range with a step. Pressing on the rail jumps to
// that value and dragging follows the pointer (also outside the widget);
// on_release is published when the drag ends.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

struct SliderStyle {
    Color rail = Color::rgb(0.3f, 0.3f, 0.3f);
    Color rail_filled = Color::rgb(0.29f, 0.62f, 1.0f);
    float rail_width = 4;
    Color handle = Color::rgb(0.9f, 0.9f, 0.9f);
    float handle_radius = 7;
    Border handle_border;
};

class Slider final : public Widget {
public:
    using StyleFn = std::function<SliderStyle(bool hovered, bool dragging)>;
    // Kept in the tree rather than in the element, so a drag under way does not depend on one
    // Slider object staying alive.
    struct State {
        bool dragging = false;
    };

    template <class F>
    Slider(float min, float max, float value, F on_change)
        : min_(min), max_(max), value_(value), on_change_(erase_message<float>(std::move(on_change))) {}
    // Callable only on a temporary or moved slider. The message is fixed here and carries no
    // value; without this call on_release_ stays empty.
    template <class M>
    Slider&& on_release(M m) && { on_release_ = Msg(std::move(m)); return std::move(*this); }
    MESK_UI_SETTER(Slider, step, float, step_)
    MESK_UI_SETTER(Slider, width, Length, width_)
    MESK_UI_SETTER(Slider, height, float, height_)
    Slider&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    float value() const { return value_; }
    // The value at a horizontal position within bounds (snapped, clamped).
    float value_at(const Rect& bounds, float x) const;
    Msg message_for(float v) const { return on_change_(v); }

    Sizing size() const override { return {width_, Length::fixed(height_)}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;

private:
    float min_, max_, value_;
    std::function<Msg(float)> on_change_;
    std::optional<Msg> on_release_;
    // In the units of min and max: a 0 to 1 range is just one default step wide.
    float step_ = 1;
    Length width_ = Length::fill();
    // A handle of the default radius 7 is 14 px across and fits within 16; a radius above 8 needs
    // a larger height.
    float height_ = 16;
    // Empty until style() is called, and calling an empty std::function throws, so test it first.
    StyleFn style_;
};

template <class F>
Slider slider(float min, float max, float value, F on_change) {
    return Slider(min, max, value, std::move(on_change));
}

}  // namespace mesk::ui
