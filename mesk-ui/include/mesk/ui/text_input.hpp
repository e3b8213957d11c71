#pragma once
// A single-line text field over a value the application owns: typing,
// selection with mouse and keys, clipboard keys and input-method commits
// publish the new value through on_input; the application stores it and
// rebuilds the field. Without on_input the field is read-only.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace mesk::ui {

enum class TextInputStatus : unsigned char { Active, Hovered, Focused, Disabled };

struct TextInputStyle {
    Color background = Color::rgb(0.15f, 0.15f, 0.15f);
    Border border{Color::rgb(0.3f, 0.3f, 0.3f), 1, Radius(2)};
    Color placeholder = Color::rgb(0.5f, 0.5f, 0.5f);
    Color value = Color::rgb(0.9f, 0.9f, 0.9f);
    Color selection = Color::rgba(0.29f, 0.62f, 1.0f, 0.45f);
};

TextInputStyle default_text_input_style(TextInputStatus status);

class TextInput final : public Widget {
public:
    using StyleFn = std::function<TextInputStyle(TextInputStatus)>;

    struct State : Focusable, TextInputOps {
        bool focused = false;
        std::size_t cursor = 0;
        std::optional<std::size_t> anchor;  // selection start when selecting
        bool dragging = false;
        std::chrono::steady_clock::time_point last_click{};
        int click_count = 0;
        Point last_click_pos;
        std::string preedit;
        bool shift = false;  // Shift held, for shift-click selection
        // The value this field last published, used for further edits until
        // the application's value arrives with the next rebuild, so that
        // several keys in one batch of events do not overwrite each other.
        std::optional<std::string> pending;
        std::size_t value_size = 0;  // value length seen last, for select_all / end

        bool is_focused() const override { return focused; }
        void focus() override { focused = true; }
        void unfocus() override { focused = false; anchor.reset(); preedit.clear(); dragging = false; }
        void move_cursor_to_front() override { cursor = 0; anchor.reset(); }
        void move_cursor_to_end() override { cursor = value_size; anchor.reset(); }
        void move_cursor_to(std::size_t i) override { cursor = i; anchor.reset(); }
        void select_all() override { anchor = 0; cursor = value_size; }
        // Selection as [begin, end) when non-empty.
        std::optional<std::pair<std::size_t, std::size_t>> selection() const {
            if (!anchor || *anchor == cursor) return std::nullopt;
            return std::pair{std::min(*anchor, cursor), std::max(*anchor, cursor)};
        }
    };

    TextInput(std::string placeholder, std::string value);
    template <class F>
    TextInput&& on_input(F f) && { on_input_ = erase_message<std::string>(std::move(f)); return std::move(*this); }
    template <class M>
    TextInput&& on_submit(M m) && { on_submit_ = Msg(std::move(m)); return std::move(*this); }
    MESK_UI_SETTER(TextInput, id, std::optional<WidgetId>, id_)
    MESK_UI_SETTER(TextInput, secure, bool, secure_)
    MESK_UI_SETTER(TextInput, font, std::optional<Font>, font_)
    MESK_UI_SETTER(TextInput, size, std::optional<float>, size_)
    MESK_UI_SETTER(TextInput, line_height, LineHeight, line_height_)
    MESK_UI_SETTER(TextInput, padding, Padding, padding_)
    MESK_UI_SETTER(TextInput, width, Length, width_)
    TextInput&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    const std::string& value() const { return value_; }
    const std::string& placeholder() const { return placeholder_; }
    const std::optional<WidgetId>& widget_id() const { return id_; }
    // Inspection: what typing `text` would publish, none when read-only.
    std::optional<Msg> message_for_input(const std::string& text) const {
        if (!on_input_) return std::nullopt;
        return on_input_(text);
    }
    const Msg* submit_message() const { return on_submit_ ? &*on_submit_ : nullptr; }

    Sizing size() const override { return {width_, Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    void diff(Tree& tree) const override { tree.state_as<State>().pending.reset(); }
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;

private:
    TextSpec text_spec(const Renderer& renderer, std::string_view content) const;
    std::string shown() const;  // the value, masked when secure
    float scroll_offset(Renderer& renderer, const State& st, float text_width) const;
    std::size_t hit(Renderer& renderer, const State& st, Layout layout, Point p) const;
    void replace_selection(State& st, Shell& shell, const std::string& value, std::string_view insert) const;

    std::string placeholder_;
    std::string value_;
    std::function<Msg(std::string)> on_input_;
    std::optional<Msg> on_submit_;
    std::optional<WidgetId> id_;
    bool secure_ = false;
    std::optional<Font> font_;
    std::optional<float> size_;
    LineHeight line_height_;
    Padding padding_{5};
    Length width_ = Length::fill();
    StyleFn style_;
};

inline TextInput text_input(std::string placeholder, std::string value) {
    return TextInput(std::move(placeholder), std::move(value));
}

}  // namespace mesk::ui
