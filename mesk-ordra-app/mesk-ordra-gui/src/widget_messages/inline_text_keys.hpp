#pragma once
// The key binding of the inline text editor on the canvas: while it has
// focus, Enter without Shift commits the text and Escape cancels it; every
// other key (Shift+Enter, a new line, included) gets the editor's standard
// handling.

#include <mesk/ui/text_editor.hpp>

#include <optional>

namespace mesk::ordra_gui::widget_messages {

std::optional<ui::Binding> inline_text_key_binding(const ui::KeyPress& press);

}  // namespace mesk::ordra_gui::widget_messages
