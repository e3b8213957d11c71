/*
 * Wraps a child element, an optional message and an optional style function in the Widget
 * interface. The setters fill these in, and the presence of a message is what is_enabled reports.
 * The press in progress is kept outside the button, in a State that state() creates and the Tree
 * holds under tag(). The private status() works from that state, the layout and the cursor, and
 * style_for turns a status into background, text colour, border and shadow.
 */
#pragma once
// A pressable box around one element. Without a message it is disabled.
// The style is chosen by status: active, hovered, pressed, disabled.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

enum class ButtonStatus : unsigned char { Active, Hovered, Pressed, Disabled };

struct ButtonStyle {
    std::optional<Color> background;
    Color text_color = Color::White;
    Border border;
    Shadow shadow;
};

ButtonStyle default_button_style(ButtonStatus status);

class Button final : public Widget {
public:
    using StyleFn = std::function<ButtonStyle(ButtonStatus)>;
    struct State {
        bool is_pressed = false;
        std::optional<std::uint64_t> finger;
    };

    explicit Button(Element content);
    template <class M>
    Button& on_press(M message) & { on_press_ = Msg(std::move(message)); return *this; }
    // Returns a reference to the same temporary, not a new button, so a chain must end by being
    // moved into a value before the full expression ends.
    template <class M>
    Button&& on_press(M message) && { on_press_ = Msg(std::move(message)); return std::move(*this); }
    // An empty optional clears a message set earlier, so the last call decides whether the button
    // is enabled.
    template <class M>
    Button& on_press_maybe(std::optional<M> message) & {
        if (message) on_press_ = Msg(std::move(*message)); else on_press_.reset();
        return *this;
    }
    // Inside this body the button is an lvalue, so the call picks the & overload above and does
    // not recurse.
    template <class M>
    Button&& on_press_maybe(std::optional<M> message) && { on_press_maybe(std::move(message)); return std::move(*this); }
    MESK_UI_SETTER(Button, padding, Padding, padding_)
    MESK_UI_SETTER(Button, width, Length, width_)
    MESK_UI_SETTER(Button, height, Length, height_)
    MESK_UI_SETTER(Button, clip, bool, clip_)
    Button& style(StyleFn f) & { style_ = std::move(f); return *this; }
    Button&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    // Inspection: the message a press sends, none when disabled.
    const Msg* message() const { return on_press_ ? &*on_press_ : nullptr; }
    bool is_enabled() const { return on_press_.has_value(); }
    // An empty std::function throws when called, hence the test before falling back to the default
    // style.
    ButtonStyle style_for(ButtonStatus s) const { return style_ ? style_(s) : default_button_style(s); }

    Sizing size() const override { return {width_, height_}; }
    // The content is asked only when the width is Shrink; with any other width the answer is false
    // whatever the content says.
    bool yields_width() const override {
        return width_.kind == Length::Kind::Shrink && content_[0].widget().yields_width();
    }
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
    std::span<const Element> child_elements() const override { return content_; }

private:
    ButtonStatus status(const State& state, Layout layout, Cursor cursor) const;
    // A vector so that child_elements can return it as a span; yields_width reads index 0, so it
    // must never be empty.
    std::vector<Element> content_;
    std::optional<Msg> on_press_;
    Padding padding_{5, 10};
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
    bool clip_ = false;
    StyleFn style_;
};

inline Button button(Element content) { return Button(std::move(content)); }

}  // namespace mesk::ui
