/*
 * Translates keyboard, pointer, window and touch events into messages, and works out which of
 * these translations should listen. Most key handling rests on one table,
 * keyboard_shortcut_message; the Text tool, text editing and welcome card variants call it and
 * narrow its answer, by key before the lookup or by message type after it. The viewer and the
 * palette have small tables of their own. The functions keep no state between events, and nullopt
 * means that an event gives no message. A new shortcut therefore has to be checked against each
 * narrowing function as well as the table.
 */
#include "app/listeners.hpp"

#include "menus/menu_action.hpp"
#include "messages/brushes.hpp"
#include "messages/canvas_view.hpp"
#include "messages/clipboard.hpp"
#include "messages/colours.hpp"
#include "messages/dialogs.hpp"
#include "messages/dock.hpp"
#include "messages/dock_profiles.hpp"
#include "messages/escape_touch.hpp"
#include "messages/files.hpp"
#include "messages/history.hpp"
#include "messages/live_filters.hpp"
#include "messages/menus.hpp"
#include "messages/selection.hpp"
#include "messages/ticks.hpp"
#include "messages/tool_choice.hpp"
#include "messages/viewer.hpp"
#include "messages/window.hpp"

namespace mesk::ordra_gui {

namespace {

using protocol::Tool;
using protocol::ToolKind;

// Modifiers matter only for Tab and F5; the other keys give the same message whatever is held, so
// Control+Delete acts as Delete. The command flag stands for Control or Logo.
std::optional<ui::Msg> named_key_message(ui::NamedKey key, bool shift, bool command) {
    switch (key) {
        case ui::NamedKey::Enter: return msg::EnterPressed{};
        case ui::NamedKey::Tab:
            // Only Shift without Command toggles the sidebar. Plain Tab, Control+Tab and
            // Control+Shift+Tab all go on to the dock profiles.
            if (shift && !command) return msg::ToggleSidebar{};
            return msg::OpenDockProfiles{};
        case ui::NamedKey::ArrowLeft: return msg::ViewerPreviousImage{};
        case ui::NamedKey::ArrowRight: return msg::ViewerNextImage{};
        case ui::NamedKey::Delete: return msg::ClearSelectedPixels{};
        case ui::NamedKey::F11: return msg::WindowToggleMaximize{};
        case ui::NamedKey::F12: return msg::CaptureScreenshot{};
        case ui::NamedKey::F5:
            if (shift && !command) return msg::MenuCommand{MenuAction(MenuAction::Kind::Fill)};
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Changes only the ASCII letters A to Z, whatever the locale; other bytes come back as they are,
// including those above 127.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

ui::Msg tool(ToolKind kind) { return msg::ToolShortcut{Tool{kind}}; }

}  // namespace

// Each held modifier adds its own bit, so Shift with Control gives 0x4 | 0x20 = 0x24, and no
// modifier gives 0.
std::uint32_t modifier_bits(ui::Modifiers m) {
    std::uint32_t bits = 0;
    if (m.shift()) bits |= kModShift;
    if (m.control()) bits |= kModControl;
    if (m.alt()) bits |= kModAlt;
    if (m.logo()) bits |= kModLogo;
    return bits;
}

std::optional<ui::Msg> command_shortcut_message(const ui::Key& key, ui::Modifiers modifiers) {
    const bool function_key = key.named == ui::NamedKey::F11 || key.named == ui::NamedKey::F12;
    const bool command = modifiers.control() || modifiers.logo();
    // F11 and F12 pass with or without Command. Other named keys are turned away even with it, so
    // Control+Tab and Control+Delete give nothing here although the full table has rows for them.
    if (!function_key && (!command || key.named != ui::NamedKey::Unidentified)) return std::nullopt;
    return keyboard_shortcut_message(key, modifiers);
}

// Filters by the message the table answers, not by the key, so another key bound to one of these
// messages is let through without a change here.
std::optional<ui::Msg> text_edit_command_message(const ui::Key& key, ui::Modifiers modifiers) {
    auto m = command_shortcut_message(key, modifiers);
    if (m && (m->as<msg::Save>() || m->as<msg::SaveAs>() || m->as<msg::Undo>() || m->as<msg::Redo>())) return m;
    // The zoom keys change only the view: the edit stays open, its caret in place.
    if (m && (m->as<msg::ZoomBy>() || m->as<msg::ZoomToFit>() || m->as<msg::SetZoom>())) return m;
    // Copy, Paste, the menu commands and also F11 and F12 end here, since their messages are not
    // among those let through above.
    return std::nullopt;
}

std::optional<ui::Msg> keyboard_shortcut_message(const ui::Key& key, ui::Modifiers modifiers) {
    const bool command = modifiers.control() || modifiers.logo();
    const bool shift = modifiers.shift();
    const bool alt = modifiers.alt();
    // Named keys are settled here for good: one without a row returns nullopt and is not tried as
    // a character.
    if (key.named != ui::NamedKey::Unidentified) return named_key_message(key.named, shift, command);
    // Only single-byte characters: dead keys and composed characters match nothing.
    if (key.character.size() != 1) return std::nullopt;
    const char c = key.character[0];
    // Rows that test any_case match both cases of a letter, such as 'd' and 'D'. Rows that test c
    // need exactly the character written there.
    const char any_case = fold(c);

    if (command && alt && any_case == 'c') return msg::MenuCommand{MenuAction(MenuAction::Kind::CanvasSize)};
    if (command && alt && any_case == 'i') return msg::MenuCommand{MenuAction(MenuAction::Kind::ImageSize)};
    // The other shortcuts the menus show beside their entries.
    if (command && alt && !shift) {
        // Has to be tested before the Command switch below, which ignores Alt for 'g' and would
        // group layers instead.
        if (c == 'g') return msg::MenuCommand{MenuAction(MenuAction::Kind::Grow)};
        if (c == 'f') return msg::MenuCommand{MenuAction(MenuAction::Kind::Feather)};
        if (c == 't') return msg::MenuCommand{MenuAction(MenuAction::Kind::FreeTransform)};
    }
    // Each path through this block returns, so a key held with Command never falls through to the
    // tools: Control+B gives nothing rather than the Brush.
    if (command) {
        if (!shift) {
            switch (c) {
                case 'z': return msg::Undo{};
                case 'y': return msg::Redo{};
                case 's': return msg::Save{};
                case 'n': return msg::OpenDialog{DialogKind::NewImage};
                case 'o': return msg::ShowOpenDialog{};
                case 'c':
                    if (!alt) return msg::Copy{};
                    break;
                case 'v': return msg::Paste{};
                case 'x': return msg::Cut{};
                case 'a': return msg::SelectAll{};
                case '=':
                case '+': return msg::ZoomBy{1.1f};
                // The exact reciprocal of the zoom-in factor, so one step in and one step out
                // multiply to 1, apart from rounding. A factor of 0.9 would leave 0.99.
                case '-': return msg::ZoomBy{1.0f / 1.1f};
                case '0': return msg::ZoomToFit{};
                case '1': return msg::SetZoom{1.0f};
                case 'g': return msg::MenuCommand{MenuAction(MenuAction::Kind::GroupLayers)};
                case 'e': return msg::MenuCommand{MenuAction(MenuAction::Kind::MergeDown)};
                case 'k': return msg::MenuCommand{MenuAction(MenuAction::Kind::Preferences)};
                default: break;
            }
            // Stands outside the switch because that compares c, while this row takes either case.
            if (any_case == 'd') return msg::Deselect{};
            return std::nullopt;
        }
        switch (c) {
            case 'z': return msg::Redo{};
            case 's': return msg::SaveAs{};
            // "+" where the keyboard needs Shift for it, as above the "=".
            case '+': return msg::ZoomBy{1.1f};
            case 'v':
                // With Alt also held the row is skipped and the key ends in nullopt below.
                if (!alt) return msg::PasteAsNewLayer{};
                break;
            case 'i': return msg::InvertSelection{};
            default: break;
        }
        return std::nullopt;
    }
    if (shift) return std::nullopt;
    // Tools and brush size: neither Command nor Shift; Alt may be held.
    if (any_case == 's') return tool(ToolKind::CloneStamp);
    // The same letters can mean other things here than with Command: plain 'c' is Crop and plain
    // 'v' is Move, because Copy and Paste have already returned above.
    switch (c) {
        case 'b': return tool(ToolKind::Brush);
        case 'e': return tool(ToolKind::Eraser);
        case 'r': return tool(ToolKind::Recolor);
        case 'v': return tool(ToolKind::Move);
        case 'm': return tool(ToolKind::Select);
        case 'l': return tool(ToolKind::Lasso);
        case 'w': return tool(ToolKind::MagicWand);
        case 't': return tool(ToolKind::Text);
        case 'u': return tool(ToolKind::VectorRect);
        case 'p': return tool(ToolKind::Pen);
        case 'f': return tool(ToolKind::FloodFill);
        case 'g': return tool(ToolKind::Gradient);
        case 'c': return tool(ToolKind::Crop);
        case 'i': return tool(ToolKind::Eyedropper);
        case 'x': return msg::SwapColors{};
        case '[': return msg::AdjustBrushSize{-2.0f};
        case ']': return msg::AdjustBrushSize{2.0f};
        default: return std::nullopt;
    }
}

std::optional<ui::Msg> welcome_shortcut_message(const ui::Key& key, ui::Modifiers modifiers) {
    std::optional<ui::Msg> m = keyboard_shortcut_message(key, modifiers);
    if (!m) return m;
    // A menu command carries its action, which knows itself whether it needs a document, so new
    // menu shortcuts need no entry in the list below.
    if (const auto* command = m->as<msg::MenuCommand>())
        return command->action.needs_document() ? std::nullopt : std::move(m);
    // Messages not named here pass through. A new shortcut that works on a document and is not a
    // MenuCommand has to be added, or it will fire over the welcome card.
    const bool needs_document =
        m->as<msg::Undo>() || m->as<msg::Redo>() || m->as<msg::Save>() || m->as<msg::SaveAs>() || m->as<msg::Copy>() ||
        m->as<msg::Cut>() || m->as<msg::Paste>() || m->as<msg::PasteAsNewLayer>() || m->as<msg::SelectAll>() ||
        m->as<msg::Deselect>() || m->as<msg::InvertSelection>() || m->as<msg::ClearSelectedPixels>() ||
        m->as<msg::ZoomBy>() || m->as<msg::ZoomToFit>() || m->as<msg::SetZoom>();
    if (needs_document) return std::nullopt;
    return m;
}

std::optional<ui::Msg> welcome_command_shortcut_message(const ui::Key& key, ui::Modifiers modifiers) {
    // Serves only as a gate, its message being dropped; the second lookup supplies the answer.
    // Plain 'b' stops here, Control+S passes but is held back by the welcome filter, and Control+N
    // passes both.
    if (!command_shortcut_message(key, modifiers)) return std::nullopt;
    return welcome_shortcut_message(key, modifiers);
}

// Modifiers are ignored, so Shift+F11 acts as F11. Character keys reach the default case and give
// nothing.
std::optional<ui::Msg> viewer_shortcut_message(const ui::Key& key, ui::Modifiers) {
    switch (key.named) {
        case ui::NamedKey::ArrowLeft: return msg::ViewerPreviousImage{};
        case ui::NamedKey::ArrowRight: return msg::ViewerNextImage{};
        // Not EnterPressed: that would first finish a crop or a transform
        // waiting in the hidden document.
        case ui::NamedKey::Enter: return msg::ViewerEditCurrent{};
        case ui::NamedKey::F11: return msg::WindowToggleMaximize{};
        case ui::NamedKey::F12: return msg::CaptureScreenshot{};
        default: return std::nullopt;
    }
}

// Modifiers are ignored, so Shift+Escape counts as Escape too.
std::optional<ui::Msg> escape_key_message(const ui::Key& key, ui::Modifiers) {
    if (key.is(ui::NamedKey::Escape)) return msg::EscapePressed{};
    return std::nullopt;
}

// The capture status is ignored on purpose of the arrows and Escape working even when a widget has
// taken the key press.
std::optional<ui::Msg> palette_key_message(const ui::Event& event, ui::Status) {
    const auto* press = ui::event_as<ui::keyboard::KeyPressed>(event);
    if (!press) return std::nullopt;
    if (press->key.is(ui::NamedKey::ArrowDown)) return msg::PaletteMoveSelection{1};
    if (press->key.is(ui::NamedKey::ArrowUp)) return msg::PaletteMoveSelection{-1};
    if (press->key.is(ui::NamedKey::Escape)) return msg::ClosePalette{};
    return std::nullopt;
}

// An event has one type, so at most one of the tests below matches its type. Whether a widget
// captured the event counts only where a branch tests it.
std::optional<ui::Msg> global_event_message(const ui::Event& event, ui::Status status) {
    const bool captured = status == ui::Status::Captured;
    if (const auto* m = ui::event_as<ui::keyboard::ModifiersChanged>(event))
        return msg::ModifiersChanged{modifier_bits(m->modifiers)};
    if (const auto* moved = ui::event_as<ui::mouse::CursorMoved>(event)) {
        // Captured moves are left to dock_drag_motion_message, which takes exactly those. Together
        // the two send one DockFloatingDragged for a move during a drag, not two.
        if (captured) return std::nullopt;
        return msg::DockFloatingDragged{moved->position.x, moved->position.y};
    }
    if (const auto* press = ui::event_as<ui::mouse::ButtonPressed>(event)) {
        // A press that a widget took belongs to that widget and must not dismiss the popups as
        // well.
        if (captured || press->button != ui::MouseButton::Left) return std::nullopt;
        return msg::DismissPopups{};
    }
    if (const auto* release = ui::event_as<ui::mouse::ButtonReleased>(event)) {
        // Unlike the press, the release is not tested for capture: a drag has to end even when the
        // button comes up over a widget that takes the event.
        if (release->button != ui::MouseButton::Left) return std::nullopt;
        return msg::DockFloatingDropped{};
    }
    // A value typed into a slider lands with this Enter, and no release
    // follows to run the preview that waits for it.
    if (const auto* key = ui::event_as<ui::keyboard::KeyPressed>(event);
        key && captured && key->key.is(ui::NamedKey::Enter))
        return msg::RefreshLivePreview{};
    if (const auto* resized = ui::event_as<ui::window::Resized>(event))
        return msg::WindowResized{resized->size.width, resized->size.height};
    // The system's close request (Alt+F4, the task bar, a logout) asks about
    // unsaved documents as the title bar's close button does.
    if (ui::event_as<ui::window::CloseRequested>(event)) return msg::CloseWindow{};
    if (const auto* f = ui::event_as<ui::touch::FingerPressed>(event))
        return msg::TouchInput{f->position.x, f->position.y, true};
    if (const auto* f = ui::event_as<ui::touch::FingerMoved>(event))
        return msg::TouchInput{f->position.x, f->position.y, true};
    // A lost touch ends like a lifted finger. The false flag marks the end; the zeros are only
    // filler, not a position.
    if (ui::event_as<ui::touch::FingerLifted>(event) || ui::event_as<ui::touch::FingerLost>(event))
        return msg::TouchInput{0.0f, 0.0f, false};
    return std::nullopt;
}

std::optional<ui::Msg> space_key_message(const ui::Event& event, ui::Status) {
    if (auto* p = ui::event_as<ui::keyboard::KeyPressed>(event); p && p->key.is(ui::NamedKey::Space))
        return msg::SpaceHeld{true};
    if (auto* r = ui::event_as<ui::keyboard::KeyReleased>(event); r && r->key.is(ui::NamedKey::Space))
        return msg::SpaceHeld{false};
    return std::nullopt;
}

std::optional<ui::Msg> dock_drag_motion_message(const ui::Event& event, ui::Status status) {
    const auto* moved = ui::event_as<ui::mouse::CursorMoved>(event);
    // The reverse of the capture test in global_event_message; letting uncaptured moves through
    // here would report them twice.
    if (!moved || status != ui::Status::Captured) return std::nullopt;
    return msg::DockFloatingDragged{moved->position.x, moved->position.y};
}

std::optional<ui::Msg> dialog_cursor_message(const ui::Event& event, ui::Status) {
    const auto* moved = ui::event_as<ui::mouse::CursorMoved>(event);
    if (!moved) return std::nullopt;
    return msg::CursorMoved{moved->position.x, moved->position.y};
}

// Builds the set in layers: keys rules out the palette and the live dialogs, editor_keys also
// rules out the viewer, and the single listeners add their own conditions.
ActiveListeners active_listeners(const ListenerConditions& c) {
    // These dialogs show their changes on the document before OK records them:
    // an undo, redo or save under them would split the history from what
    // the document shows.
    const bool live_dialog = c.dialog == DialogKind::BrightnessContrast || c.dialog == DialogKind::HueSaturation ||
                             c.dialog == DialogKind::AdjustmentLayer || c.dialog == DialogKind::LayerStyle ||
                             c.dialog == DialogKind::SvgEditor;
    ActiveListeners a;
    const bool keys = !c.palette_open && !live_dialog;
    const bool editor_keys = keys && !c.viewer_open;
    // This and the next line test text_tool in opposite ways, so the full table and its Command
    // part never listen together and a shortcut is not sent twice.
    a.keyboard_shortcuts = editor_keys && !c.text_tool;
    a.command_shortcuts = editor_keys && c.text_tool && !c.text_editing;
    // An open dialog or the dock profiles stop typing from reaching the text on the canvas, even
    // though the edit is still running.
    a.inline_text_keys = editor_keys && c.text_editing && c.dialog == DialogKind::None && !c.dock_profiles_open;
    a.text_edit_commands = a.inline_text_keys;
    a.viewer_keys = keys && c.viewer_open;
    a.palette_keys = c.palette_open;
    // Depends on the palette alone, so Escape still works over the live dialogs and the viewer.
    // The palette answers Escape itself with ClosePalette.
    a.escape_key = !c.palette_open;
    a.space_key = !c.palette_open;
    a.dock_drag_motion = c.dock_drag;
    a.dialog_cursor = c.dialog != DialogKind::None || c.dock_profiles_open;
    return a;
}

}  // namespace mesk::ordra_gui
