#pragma once
// A slider bar for one numeric setting: the label and the value are written
// inside the bar ("Size: 12 px"), the part up to the value is tinted, a narrow
// stepper with an up and a down arrow sits at the right end, and a value can
// be typed while the pointer is over the bar. It never changes a value
// itself: each new value goes out as the caller's message.
//
// Ranges whose max/min ratio is at least 20 (min > 0) are logarithmic: the
// track maps positions exponentially and each stepper step multiplies by
// 1 + step. Linear ranges snap to a step grid that starts at min.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/text_spec.hpp>
#include <mesk/ui/widget.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mesk::ui {

// Colours, font and sizes of the bar.
struct ValueSliderStyle {
    Color accent;      // halo and border while hovered, the tinted value part
    Color background;  // darkened for the bar
    Color border;      // border while not hovered
    Color separator;   // between track and stepper
    Color text;
    Color arrows;
    bool light = false;  // a light theme: less darkening, stronger tint
    Font font;
    float text_size = 13;     // the value text, before fitting
    float min_text_size = 12; // the smallest size fitting may shrink to
    float stepper_size = 25;  // the stepper is max(this, 24) wide
    float height = 25;
};

// What the widget keeps between events.
struct ValueSliderState {
    std::optional<std::uint64_t> finger;  // the finger that pressed the slider
    std::string text;                     // the typed entry
    bool dragging = false;
    bool editing = false;
    // The value text as fitted to the track by the last layout, and its size.
    std::string shown;
    float shown_size = 0;
};

class ValueSlider final : public Widget {
public:
    template <class F>
    ValueSlider(std::string label, float value, std::pair<float, float> range, float step, std::string unit,
                std::uint16_t decimals, ValueSliderStyle style, F on_change)
        : ValueSlider(std::move(label), value, range, step, std::move(unit), decimals, std::move(style),
                      std::make_shared<const std::function<Msg(float)>>(erase_message<float>(std::move(on_change)))) {}
    ValueSlider(std::string label, float value, std::pair<float, float> range, float step, std::string unit,
                std::uint16_t decimals, ValueSliderStyle style, std::shared_ptr<const std::function<Msg(float)>> on_change);

    // Published when a change ends: a drag is let go, a stepper arrow is
    // clicked or a typed value is entered (so that each is one step).
    template <class M>
    ValueSlider&& on_release(M m) && {
        on_release_ = Msg(std::move(m));
        return std::move(*this);
    }

    // A disabled bar is drawn faded and takes no input: no drag, step or
    // typed value reaches its message.
    ValueSlider&& disabled(bool off = true) && {
        disabled_ = off;
        return std::move(*this);
    }
    bool is_disabled() const { return disabled_; }

    // Value rules (pure; the widget uses nothing else to compute values).
    float snap_value(float x) const;
    float step_value(int n) const;
    float value_at_position(float x, float width) const;
    std::optional<float> parse_input(std::string_view text) const;
    float fill_fraction() const;
    std::string value_text() const;
    float stepper_width() const;
    // Fits a text into a width: first shrinks by half pixels down to
    // min_size, then shortens the part before the first ": " with an
    // ellipsis. The value and unit are never cut. `width` gives a text's
    // width at a size; without it, 0.56 x size per character.
    using TextWidth = std::function<float(std::string_view text, float size)>;
    static std::pair<std::string, float> fit_label_size(std::string_view text, float max_width, float size,
                                                         float min_size, const TextWidth& width = {});

    const std::string& label() const { return label_; }
    const std::string& unit() const { return unit_; }
    float value() const { return value_; }
    float min() const { return min_; }
    float max() const { return max_; }
    float step() const { return step_; }
    std::uint16_t decimals() const { return decimals_; }
    bool logarithmic() const { return logarithmic_; }
    const ValueSliderStyle& style() const { return style_; }
    Msg message_for(float v) const { return (*on_change_)(v); }
    const std::optional<Msg>& release_message() const { return on_release_; }

    Sizing size() const override { return {Length::fill(), Length::fixed(style_.height)}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<ValueSliderState>(); }
    std::any state() const override { return ValueSliderState{}; }
    std::vector<Tree> children() const override { return {}; }
    void diff(Tree&) const override {}
    void operate(Tree&, Layout, Renderer&, Operation&) override {}
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;

private:
    TextSpec text_spec(std::string_view content, float size) const;
    float value_at_track_x(float x, float width) const;
    // A press at a local position: a stepper step or the start of a drag.
    void press_at(ValueSliderState& st, Point local, float width, float height, Shell& shell) const;
    void release(Shell& shell) const;

    std::string label_;
    std::string unit_;
    std::shared_ptr<const std::function<Msg(float)>> on_change_;
    std::optional<Msg> on_release_;
    std::uint16_t decimals_;
    float min_;
    float max_;
    ValueSliderStyle style_;
    float value_;
    float step_;
    bool logarithmic_;
    bool disabled_ = false;
};

}  // namespace mesk::ui
