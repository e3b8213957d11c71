#pragma once
// The plain functions the event listeners run: each turns one event into an
// optional message without seeing the application state.

#include <mesk/ui/message.hpp>
#include <mesk/ui/event.hpp>

#include <optional>

namespace mesk::ordra_gui {

std::uint32_t modifier_bits(ui::Modifiers m);
// Modifier changes and window size changes.
std::optional<ui::Msg> window_event_message(const ui::Event& event, ui::Status status);
// Space pressed and released, captured or not.
std::optional<ui::Msg> space_key_message(const ui::Event& event, ui::Status status);
// Undo, redo and view zoom shortcuts not taken by a focused widget:
// Ctrl+Z, Shift+Ctrl+Z and Ctrl+Y, Ctrl+0, Ctrl+= (or +) and Ctrl+-.
std::optional<ui::Msg> edit_shortcut_message(const ui::Event& event, ui::Status status);

}  // namespace mesk::ordra_gui
