#pragma once
// What a multi-line text editor edits: the text, the cursor and the
// selection. Kept apart from the widget so that application state can hold
// it without the widget machinery.

#include <mesk/ui/editor_action.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mesk::ui {

class TextEditorContent {
public:
    explicit TextEditorContent(std::string text = {}) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    std::optional<std::size_t> anchor() const { return anchor_; }
    // Selected text, none when the selection is empty.
    std::optional<std::string> selection() const;
    std::size_t line_count() const;
    // Line and column (in characters) of the cursor.
    std::pair<std::size_t, std::size_t> cursor_position() const;
    void perform(const EditorAction& action);

private:
    std::size_t target(Motion m) const;
    void replace_selection(std::string_view with);
    std::string text_;
    std::size_t cursor_ = 0;
    std::optional<std::size_t> anchor_;
};

}  // namespace mesk::ui
