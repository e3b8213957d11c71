/*
 * Describes a switch that the view builds from the application's current on/off value, configures
 * through chained calls and hands over as a widget. The switch holds that value only as a copy; a
 * flip is expressed as a message built from the opposite value, which the application can apply
 * before building the next switch.
 */
#pragma once
// An on/off switch with an optional label before it.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>
#include <string>

namespace mesk::ui {

struct TogglerStyle {
    Color background = Color::rgb(0.3f, 0.3f, 0.3f);
    Color toggled_background = Color::rgb(0.29f, 0.62f, 1.0f);
    Color foreground = Color::White;
    std::optional<Color> text_color;
};

class Toggler final : public Widget {
public:
    using StyleFn = std::function<TogglerStyle(bool hovered, bool toggled)>;

    explicit Toggler(bool toggled) : toggled_(toggled) {}
    // Callable only on a temporary or moved switch; the returned reference is to that same object,
    // so keep the result by value.
    template <class F>
    Toggler&& on_toggle(F f) && { on_toggle_ = erase_message<bool>(std::move(f)); return std::move(*this); }
    MESK_UI_SETTER(Toggler, label, std::string, label_)
    MESK_UI_SETTER(Toggler, size, float, size_)
    MESK_UI_SETTER(Toggler, spacing, float, spacing_)
    MESK_UI_SETTER(Toggler, text_size, std::optional<float>, text_size_)
    MESK_UI_SETTER(Toggler, width, Length, width_)
    Toggler&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    bool is_toggled() const { return toggled_; }
    const std::string& label() const { return label_; }
    // A switch built with false yields the callback's message for true, and the reverse; toggled_
    // itself stays as it was. The check comes first because calling an empty std::function throws.
    std::optional<Msg> toggle_message() const {
        if (!on_toggle_) return std::nullopt;
        return on_toggle_(!toggled_);
    }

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
    bool toggled_;
    std::function<Msg(bool)> on_toggle_;
    std::string label_;
    float size_ = 16;
    float spacing_ = 8;
    std::optional<float> text_size_;
    Length width_ = Length::shrink();
    // Empty until style() is called, so test it before calling.
    StyleFn style_;
};

inline Toggler toggler(bool toggled) { return Toggler(toggled); }

}  // namespace mesk::ui
