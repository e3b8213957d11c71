#pragma once
// A multi-line text editor. The application owns the content and applies
// the editor's actions to it in update (content.perform(action)); the key
// binding that turns key presses into actions can be replaced, so an
// application can add its own shortcuts or send messages of its own.
//
// The element refers to the content it was built from; the runtime drops
// elements before it calls update, so the content may change there. While
// the content is empty the editor shows its placeholder, if it has one.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/editor_action.hpp>
#include <mesk/ui/text_editor_content.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/widget.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mesk::ui {

struct KeyPress {
    enum class Status : unsigned char { Focused, Active };
    Key key;
    Modifiers modifiers;
    std::string text;
    Status status = Status::Focused;
};

struct Binding {
    struct Unfocus {};
    struct Copy {};
    struct Cut {};
    struct Paste {};
    struct Custom { Msg message; };
    struct Sequence { std::vector<Binding> bindings; };
    std::variant<Unfocus, Copy, Cut, Paste, EditorAction, Custom, Sequence> kind;

    static Binding action(EditorAction a) { return Binding{std::move(a)}; }
    template <class M>
    static Binding custom(M m) { return Binding{Custom{Msg(std::move(m))}}; }
    // The standard bindings: arrows (with Shift to select, Control by word),
    // Home/End, Enter, Backspace, Delete, Escape, Control+A/C/X/V, typing.
    static std::optional<Binding> from_key_press(const KeyPress& press);
};

class TextEditor final : public Widget {
public:
    using StyleFn = std::function<TextInputStyle(TextInputStatus)>;

    struct State : Focusable {
        bool focused = false;
        bool dragging = false;
        float scroll_y = 0;
        std::chrono::steady_clock::time_point last_click{};
        int click_count = 0;
        Point last_click_pos;
        bool is_focused() const override { return focused; }
        void focus() override { focused = true; }
        void unfocus() override { focused = false; dragging = false; }
    };

    explicit TextEditor(const TextEditorContent& content) : content_(&content) {}
    template <class F>
    TextEditor&& on_action(F f) && { on_action_ = erase_message<EditorAction>(std::move(f)); return std::move(*this); }
    TextEditor&& key_binding(std::function<std::optional<Binding>(const KeyPress&)> f) && {
        key_binding_ = std::move(f);
        return std::move(*this);
    }
    MESK_UI_SETTER(TextEditor, id, std::optional<WidgetId>, id_)
    // Shown in the placeholder colour while the content is empty.
    MESK_UI_SETTER(TextEditor, placeholder, std::string, placeholder_)
    MESK_UI_SETTER(TextEditor, font, std::optional<Font>, font_)
    MESK_UI_SETTER(TextEditor, size, std::optional<float>, size_)
    MESK_UI_SETTER(TextEditor, line_height, LineHeight, line_height_)
    MESK_UI_SETTER(TextEditor, padding, Padding, padding_)
    MESK_UI_SETTER(TextEditor, height, Length, height_)
    MESK_UI_SETTER(TextEditor, width, Length, width_)
    TextEditor&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    const std::string& placeholder() const { return placeholder_; }
    const TextEditorContent& content() const { return *content_; }

    Sizing size() const override { return {width_, height_}; }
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

private:
    TextSpec text_spec(const Renderer& renderer, std::string_view line) const;
    float line_height(const Renderer& renderer) const;
    std::size_t hit(Renderer& renderer, const State& st, Layout layout, Point p) const;
    void apply(const Binding& b, State& st, Shell& shell) const;

    const TextEditorContent* content_;
    std::function<Msg(EditorAction)> on_action_;
    std::function<std::optional<Binding>(const KeyPress&)> key_binding_;
    std::optional<WidgetId> id_;
    std::string placeholder_;
    std::optional<Font> font_;
    std::optional<float> size_;
    LineHeight line_height_;
    Padding padding_{5};
    Length width_ = Length::fill();
    Length height_ = Length::shrink();
    StyleFn style_;
};

inline TextEditor text_editor(const TextEditorContent& content) { return TextEditor(content); }

}  // namespace mesk::ui
