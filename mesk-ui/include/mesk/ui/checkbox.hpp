/*
 * Pairs a label with a checked value given at construction, which no setter here changes. A toggle
 * is expressed as a message: toggle_message passes the opposite of the current value to the
 * handler, and the caller gets back what the handler made of it. Unlike the button, the class
 * declares no state type of its own and overrides neither tag nor state.
 */
#pragma once
// A box with a check mark and a label; a press anywhere on it toggles.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>
#include <string>

namespace mesk::ui {

// The checked value is no status but a second argument of the style function, so a custom style
// has six combinations to cover.
enum class ToggleStatus : unsigned char { Active, Hovered, Disabled };

struct CheckboxStyle {
    Color background = Color::rgb(0.15f, 0.15f, 0.15f);
    Color checked_background = Color::rgb(0.29f, 0.62f, 1.0f);
    Color icon_color = Color::White;
    Border border{Color::rgb(0.4f, 0.4f, 0.4f), 1, Radius(2)};
    std::optional<Color> text_color;
};

class Checkbox final : public Widget {
public:
    using StyleFn = std::function<CheckboxStyle(ToggleStatus, bool checked)>;

    Checkbox(std::string label, bool checked) : label_(std::move(label)), checked_(checked) {}
    // Callable only on a temporary or a moved checkbox, as is style; the handler takes the new
    // value, not the old one.
    template <class F>
    Checkbox&& on_toggle(F f) && { on_toggle_ = erase_message<bool>(std::move(f)); return std::move(*this); }
    MESK_UI_SETTER(Checkbox, size, float, box_size_)
    MESK_UI_SETTER(Checkbox, spacing, float, spacing_)
    MESK_UI_SETTER(Checkbox, text_size, std::optional<float>, text_size_)
    MESK_UI_SETTER(Checkbox, font, std::optional<Font>, font_)
    MESK_UI_SETTER(Checkbox, width, Length, width_)
    Checkbox&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    const std::string& label() const { return label_; }
    bool is_checked() const { return checked_; }
    // With checked_ true the handler receives false. It runs on every call, even one made just to
    // inspect the message, so it should have no side effects.
    std::optional<Msg> toggle_message() const {
        if (!on_toggle_) return std::nullopt;
        return on_toggle_(!checked_);
    }

    // Only the width can be set; the height always shrinks to fit.
    Sizing size() const override { return {width_, Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;

private:
    TextSpec text_spec(const Renderer& r) const;
    std::string label_;
    bool checked_;
    std::function<Msg(bool)> on_toggle_;
    float box_size_ = 16;
    float spacing_ = 8;
    std::optional<float> text_size_;
    std::optional<Font> font_;
    Length width_ = Length::shrink();
    StyleFn style_;
};

inline Checkbox checkbox(std::string label, bool checked) { return Checkbox(std::move(label), checked); }

}  // namespace mesk::ui
