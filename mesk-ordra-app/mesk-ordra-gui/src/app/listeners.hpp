#pragma once
// The plain functions the event listeners run: each turns one event into an
// optional message without seeing the application state. Which of them
// listen is decided from the state by active_listeners (App::subscription).

#include "dialogs/dialog_kind.hpp"

#include <mesk/ui/event.hpp>
#include <mesk/ui/keyboard.hpp>
#include <mesk/ui/message.hpp>

#include <cstdint>
#include <optional>

namespace mesk::ordra_gui {

// The modifier bits messages carry: Shift 0x4, Control 0x20, Alt 0x100, Logo 0x800.
std::uint32_t modifier_bits(ui::Modifiers m);

// Key presses no widget took.
// The keyboard shortcut table: file, edit and view commands with Command
// (Control or Logo), tools and brush size on plain keys, and the named keys
// Enter, Tab, the arrows, Delete, F11 and F12.
std::optional<ui::Msg> keyboard_shortcut_message(const ui::Key& key, ui::Modifiers modifiers);
// The rows of that table held with Command, and F11 and F12: what the Text
// tool keeps, since its plain keys are typing.
std::optional<ui::Msg> command_shortcut_message(const ui::Key& key, ui::Modifiers modifiers);
// The shortcut table over the welcome card: the keys of commands that need a
// document (save, undo, clipboard, selection, layer) do nothing there, as
// their menu entries are disabled; new, open, tools and the window remain.
std::optional<ui::Msg> welcome_shortcut_message(const ui::Key& key, ui::Modifiers modifiers);
// What the Text tool keeps of that table over the welcome card.
std::optional<ui::Msg> welcome_command_shortcut_message(const ui::Key& key, ui::Modifiers modifiers);
// While a text is typed on the canvas: Save, Save As, Undo and Redo, which
// end the edit as its own step first, and the zoom keys, which leave it open.
// Other commands wait for its end.
std::optional<ui::Msg> text_edit_command_message(const ui::Key& key, ui::Modifiers modifiers);
// The keys of the image viewer, which covers the editor: the arrows page
// through its pictures, Enter opens the one on show for editing, F11 and F12
// act on the window. Nothing else reaches the documents hidden behind it.
std::optional<ui::Msg> viewer_shortcut_message(const ui::Key& key, ui::Modifiers modifiers);
// Escape.
std::optional<ui::Msg> escape_key_message(const ui::Key& key, ui::Modifiers modifiers);

// Any event, with whether a widget captured it.
// The command palette's keys: the arrows move its highlight, Escape closes it.
std::optional<ui::Msg> palette_key_message(const ui::Event& event, ui::Status status);
// Modifiers, pointer moves and left button for the dock and the menus, window
// sizes and touches; an Enter a widget took refreshes a waiting preview.
std::optional<ui::Msg> global_event_message(const ui::Event& event, ui::Status status);
// Space pressed and released, captured or not.
std::optional<ui::Msg> space_key_message(const ui::Event& event, ui::Status status);
// Pointer moves a widget captured, while a dock drag runs.
std::optional<ui::Msg> dock_drag_motion_message(const ui::Event& event, ui::Status status);
// Every pointer move, while a dialog is open.
std::optional<ui::Msg> dialog_cursor_message(const ui::Event& event, ui::Status status);

// What decides which listeners run.
struct ListenerConditions {
    bool text_tool = false;
    // An inline text edit runs in the active document.
    bool text_editing = false;
    bool palette_open = false;
    DialogKind::Kind dialog = DialogKind::None;
    bool dock_profiles_open = false;
    // A dock drag is pending or a panel or divider is being dragged.
    bool dock_drag = false;
    // The image viewer covers the editor: only its own keys work, whatever
    // tool the editor has.
    bool viewer_open = false;
};

struct ActiveListeners {
    bool keyboard_shortcuts = false;
    bool command_shortcuts = false;
    // Keys no widget took go into the text typed on the canvas.
    bool inline_text_keys = false;
    bool text_edit_commands = false;
    bool viewer_keys = false;
    bool palette_keys = false;
    bool escape_key = false;
    bool space_key = false;
    bool dock_drag_motion = false;
    bool dialog_cursor = false;
    // global_event_message always listens.
    friend bool operator==(const ActiveListeners&, const ActiveListeners&) = default;
};

// While the command palette is open only its keys reach the application; the
// shortcuts also stay away from the dialogs whose sliders take the keys
// (Brightness / Contrast, Hue / Saturation, adjustment-layer editing). The
// Text tool keeps only the Command shortcuts (saving, undo, the clipboard),
// and none while a text is being typed on the canvas: then the keys the
// editor did not take (it has no focus yet) go into the text. Over the image viewer
// only its own keys work: the editor's shortcuts would change a document
// the user cannot see.
ActiveListeners active_listeners(const ListenerConditions& conditions);

}  // namespace mesk::ordra_gui
