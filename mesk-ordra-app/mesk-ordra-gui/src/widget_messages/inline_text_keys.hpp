#pragma once
// The key binding of the inline text editor on the canvas: while it has
// focus, Enter without Shift commits the text and Escape cancels it; every
// other key (Shift+Enter, a new line, included) gets the editor's standard
// handling.

#include <mesk/ui/event.hpp>
#include <mesk/ui/text_editor.hpp>

#include <optional>

namespace mesk::ordra_gui::widget_messages {

std::optional<ui::Binding> inline_text_key_binding(const ui::KeyPress& press);

// While a text is typed on the canvas: a key press (or an input method's
// text) no widget took, as the editor would take it. The press that starts a
// text and the keys typed right after it come before the editor has the
// focus; they go into the text all the same, in order. Escape is left to
// its own listener, which ends the edit.
std::optional<ui::Msg> inline_text_key_message(const ui::Event& event, ui::Status status);

}  // namespace mesk::ordra_gui::widget_messages
