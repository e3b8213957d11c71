/*
 * Holds the options as plain labels and the choice as an index, so the widget needs no knowledge
 * of the caller's value type. The pick_list() helper builds the labels from typed values and wraps
 * the callback so that an index leads back to its value; message_for() runs that callback. Label,
 * index and value therefore have to keep the same order throughout. What must outlast a rebuild
 * sits in State, apart from the widget's own fields.
 */
#pragma once
// A drop-down choice among texts. A press opens the menu as an overlay
// (below the field, or above when there is no room); choosing an option
// publishes its message and closes the menu. Whether the menu is open is
// widget state: it survives rebuilds.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ui {

enum class PickListStatus : unsigned char { Active, Hovered, Opened };

struct PickListStyle {
    Color text_color = Color::rgb(0.9f, 0.9f, 0.9f);
    Color placeholder_color = Color::rgb(0.5f, 0.5f, 0.5f);
    Color handle_color = Color::rgb(0.7f, 0.7f, 0.7f);
    Color background = Color::rgb(0.18f, 0.18f, 0.18f);
    Border border{Color::rgb(0.3f, 0.3f, 0.3f), 1, Radius(2)};
};

struct MenuStyle {
    Color background = Color::rgb(0.16f, 0.16f, 0.16f);
    Border border{Color::rgb(0.3f, 0.3f, 0.3f), 1, Radius(2)};
    Color text_color = Color::rgb(0.9f, 0.9f, 0.9f);
    Color selected_text_color = Color::White;
    Color selected_background = Color::rgb(0.29f, 0.62f, 1.0f);
};

class PickList final : public Widget {
public:
    using StyleFn = std::function<PickListStyle(PickListStatus)>;

    struct State {
        bool is_open = false;
        // An option index; empty means none, since 0 is a valid option.
        std::optional<std::size_t> hovered;
        float menu_offset = 0;  // scroll of a long menu
    };

    template <class F>
    PickList(std::vector<std::string> options, std::optional<std::size_t> selected, F on_select)
        : options_(std::move(options)), selected_(selected), on_select_(erase_message<std::size_t>(std::move(on_select))) {}

    MESK_UI_SETTER(PickList, placeholder, std::string, placeholder_)
    MESK_UI_SETTER(PickList, width, Length, width_)
    MESK_UI_SETTER(PickList, padding, Padding, padding_)
    MESK_UI_SETTER(PickList, text_size, std::optional<float>, text_size_)
    MESK_UI_SETTER(PickList, font, std::optional<Font>, font_)
    PickList&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }
    // A single value, unlike style(), which takes a function so that the field can look different
    // for each status.
    PickList&& menu_style(MenuStyle s) && { menu_style_ = s; return std::move(*this); }

    const std::vector<std::string>& options() const { return options_; }
    std::optional<std::size_t> selected() const { return selected_; }
    const std::string& placeholder() const { return placeholder_; }
    // The index must be below options().size(): the callback made by pick_list() uses it directly
    // as a vector subscript.
    Msg message_for(std::size_t index) const { return on_select_(index); }

    Sizing size() const override { return {width_, Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    // Has to name the same type that state() puts in the std::any, as the two together describe
    // one stored value.
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;

    TextSpec text_spec(const Renderer& renderer, std::string_view s) const;
    float option_height(const Renderer& renderer) const;
    const MenuStyle& current_menu_style() const { return menu_style_; }

private:
    std::vector<std::string> options_;
    // Empty when nothing is chosen. The constructor stores it as given, without comparing it with
    // the number of options.
    std::optional<std::size_t> selected_;
    std::function<Msg(std::size_t)> on_select_;
    std::string placeholder_;
    Length width_ = Length::shrink();
    Padding padding_{5, 10};
    std::optional<float> text_size_;
    std::optional<Font> font_;
    // Empty until style() is called. Calling an empty std::function throws, so test it before use.
    StyleFn style_;
    MenuStyle menu_style_;
};

// Options from any values with a text form.
template <class T, class ToText, class F>
PickList pick_list(const std::vector<T>& values, const std::optional<T>& selected, ToText to_text, F on_select) {
    std::vector<std::string> labels;
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // One label for each value, none skipped, so that position i means the same in both lists.
        labels.push_back(to_text(values[i]));
        // The loop runs on after a match, so the last of several equal values wins: with {a, b, a}
        // and a selected, index is 2. It stays empty when nothing is selected or no value matches.
        if (selected && values[i] == *selected) index = i;
    }
    // The values are captured by copy because the callback lives on in the widget, after the
    // caller's vector may be gone.
    return PickList(std::move(labels), index, [values, on_select](std::size_t i) { return on_select(values[i]); });
}

}  // namespace mesk::ui
