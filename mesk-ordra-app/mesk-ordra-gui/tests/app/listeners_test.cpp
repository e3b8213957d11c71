// The keyboard shortcut table and the other listeners, fed with the toolkit's
// own events, and which listeners the application installs in which state.
#include "app/app.hpp"
#include "app/listeners.hpp"
#include "document/document_tab.hpp"
#include "menus/menu_test_support.hpp"
#include "messages/all.hpp"

#include <mesk/ui/subscription.hpp>
#include <mesk/ui/task.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

using namespace mesk::ordra_gui;
using namespace mesk::ui;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;

namespace {

// These bits are joined with | in the tables and wrapped in Modifiers only at the call, so a row
// can write C | S for Ctrl+Shift and 0 for a bare key.
constexpr std::uint32_t S = Modifiers::Shift, C = Modifiers::Control, A = Modifiers::Alt, L = Modifiers::Logo;

// The text goes in as written, with no change of case: ch("b") and ch("B") are different inputs,
// and the first table expects different answers for them.
Key ch(std::string c) { return Key::from_character(std::move(c)); }
Key named(NamedKey k) { return Key::from_named(k); }

using Check = std::function<bool(const std::optional<Msg>&)>;
// Checks the type alone and leaves the payload unread, so a row whose message carries a value
// needs one of the checks below or its own lambda. An empty optional fails before as is called.
template <class M>
Check is() {
    return [](const std::optional<Msg>& m) { return m && m->as<M>(); };
}
// Passes only when the key gave no message at all; a message of an unexpected type fails the row
// too.
Check nothing() {
    return [](const std::optional<Msg>& m) { return !m; };
}
// The pointer is null both for no message and for a message of another type, so either one fails
// the row without being dereferenced. The comparison takes in the whole Tool.
Check tool(ToolKind kind) {
    return [kind](const std::optional<Msg>& m) {
        const auto* t = m ? m->as<msg::ToolShortcut>() : nullptr;
        return t && t->tool == Tool{kind};
    };
}
// Compares the kind of the action only; anything else the action carries is not looked at.
Check menu(MenuAction::Kind kind) {
    return [kind](const std::optional<Msg>& m) {
        const auto* c = m ? m->as<msg::MenuCommand>() : nullptr;
        return c && c->action.kind() == kind;
    };
}
// The comparison is exact, with no tolerance. The zoom-out rows expect 0.90909088f, which is what
// 1.0f / 1.1f rounds to; a shorter literal such as 0.909f would fail.
Check zoom_by(float factor) {
    return [factor](const std::optional<Msg>& m) {
        const auto* z = m ? m->as<msg::ZoomBy>() : nullptr;
        return z && z->factor == factor;
    };
}
// The sign is part of the check: "[" must give -2 and "]" must give +2, so swapped directions
// fail.
Check brush_step(float step) {
    return [step](const std::optional<Msg>& m) {
        const auto* b = m ? m->as<msg::AdjustBrushSize>() : nullptr;
        return b && b->step == step;
    };
}

// A copy of the message a listener gave, when it is an M.
template <class M>
std::optional<M> as(const std::optional<Msg>& m) {
    // Returning a copy matters because callers pass the listener's result straight in. A pointer
    // from as would point into that temporary and dangle once the statement ends.
    if (!m || !m->as<M>()) return std::nullopt;
    return *m->as<M>();
}

// One row of a shortcut table: a key with its modifiers and what it gives.
struct KeyCase {
    // Printed when the row fails. The loops use EXPECT, so one bad row does not hide the ones
    // after it.
    const char* what;
    Key key;
    std::uint32_t mods;
    // A predicate rather than an expected message, so one table can hold rows that check a type, a
    // payload or the absence of a message.
    Check expect;
};

// Wraps the key press twice, first as a keyboard event and then as the general event the listeners
// take. The text member stays empty, so a listener has only the key and the modifiers to go by.
Event key_press(Key key, std::uint32_t mods = 0) {
    return Event(keyboard::Event(keyboard::KeyPressed{std::move(key), Modifiers{mods}, ""}));
}

}  // namespace

// The rows that expect nothing matter as much as the others, since they pin where a modifier stops
// a shortcut. Ctrl+Y is Redo but Ctrl+Shift+Y is nothing, and Alt+B still picks the brush while
// Shift+B does not. Case is not treated alike either: upper-case D works with Ctrl and upper-case
// S picks a tool, but upper-case B gives nothing.
TEST(KeyboardShortcuts, TheTable) {
    const KeyCase cases[] = {
        {"Ctrl+Z", ch("z"), C, is<msg::Undo>()},
        {"Logo+Z", ch("z"), L, is<msg::Undo>()},
        {"Ctrl+Shift+Z (arrives lower-case)", ch("z"), C | S, is<msg::Redo>()},
        {"Ctrl+Y", ch("y"), C, is<msg::Redo>()},
        {"Ctrl+Shift+Y", ch("y"), C | S, nothing()},
        {"Ctrl+Alt+S", ch("s"), C | A, is<msg::Save>()},
        {"Ctrl+Shift+S", ch("s"), C | S, is<msg::SaveAs>()},
        {"Ctrl+Alt+C", ch("c"), C | A, menu(MenuAction::Kind::CanvasSize)},
        {"Ctrl+C", ch("c"), C, is<msg::Copy>()},
        {"Ctrl+Alt+Shift+I", ch("i"), C | A | S, menu(MenuAction::Kind::ImageSize)},
        {"Ctrl+Shift+I", ch("i"), C | S, is<msg::InvertSelection>()},
        {"Ctrl+Alt+V", ch("v"), C | A, is<msg::Paste>()},
        {"Ctrl+Shift+V", ch("v"), C | S, is<msg::PasteAsNewLayer>()},
        {"Ctrl+Shift+Alt+V", ch("v"), C | S | A, nothing()},
        {"Ctrl+N", ch("n"), C,
         [](const std::optional<Msg>& m) {
             // The order of the tests is needed: first that there is a message, then its type, and
             // only then the dialog read through the pointer.
             return m && m->as<msg::OpenDialog>() && m->as<msg::OpenDialog>()->dialog == DialogKind::NewImage;
         }},
        {"Ctrl+O", ch("o"), C, is<msg::ShowOpenDialog>()},
        {"Ctrl+X", ch("x"), C, is<msg::Cut>()},
        {"Ctrl+A", ch("a"), C, is<msg::SelectAll>()},
        {"Ctrl+D upper-case", ch("D"), C, is<msg::Deselect>()},
        {"Ctrl+=", ch("="), C, zoom_by(1.1f)},
        {"Ctrl++", ch("+"), C, zoom_by(1.1f)},
        {"Ctrl+Shift++ (plus above the equals sign)", ch("+"), C | S, zoom_by(1.1f)},
        {"Ctrl+-", ch("-"), C, zoom_by(0.90909088f)},
        {"Ctrl+0 fits", ch("0"), C, is<msg::ZoomToFit>()},
        {"Ctrl+1 is 100%", ch("1"), C,
         [](const std::optional<Msg>& m) { return m && m->as<msg::SetZoom>() && m->as<msg::SetZoom>()->zoom == 1.0f; }},
        {"Tab", named(NamedKey::Tab), 0, is<msg::OpenDockProfiles>()},
        {"Shift+Tab", named(NamedKey::Tab), S, is<msg::ToggleSidebar>()},
        {"Ctrl+Shift+Tab", named(NamedKey::Tab), C | S, is<msg::OpenDockProfiles>()},
        {"Enter", named(NamedKey::Enter), 0, is<msg::EnterPressed>()},
        {"Left", named(NamedKey::ArrowLeft), 0, is<msg::ViewerPreviousImage>()},
        {"Right", named(NamedKey::ArrowRight), 0, is<msg::ViewerNextImage>()},
        {"Delete", named(NamedKey::Delete), 0, is<msg::ClearSelectedPixels>()},
        {"F11 with modifiers", named(NamedKey::F11), C | A | S, is<msg::WindowToggleMaximize>()},
        {"F12", named(NamedKey::F12), S, is<msg::CaptureScreenshot>()},
        {"Escape is no shortcut", named(NamedKey::Escape), 0, nothing()},
        {"Space is no shortcut", named(NamedKey::Space), 0, nothing()},
        {"B", ch("b"), 0, tool(ToolKind::Brush)},
        {"Alt+B", ch("b"), A, tool(ToolKind::Brush)},
        {"Shift+B", ch("b"), S, nothing()},
        {"upper-case B", ch("B"), 0, nothing()},
        {"upper-case S", ch("S"), 0, tool(ToolKind::CloneStamp)},
        {"E", ch("e"), 0, tool(ToolKind::Eraser)},
        {"C", ch("c"), 0, tool(ToolKind::Crop)},
        {"I", ch("i"), 0, tool(ToolKind::Eyedropper)},
        {"V", ch("v"), 0, tool(ToolKind::Move)},
        {"U", ch("u"), 0, tool(ToolKind::VectorRect)},
        {"X", ch("x"), 0, is<msg::SwapColors>()},
        {"[", ch("["), 0, brush_step(-2.0f)},
        {"]", ch("]"), A, brush_step(2.0f)},
        {"Ctrl+B", ch("b"), C, nothing()},
        {"Ctrl+G", ch("g"), C, menu(MenuAction::Kind::GroupLayers)},
        {"Ctrl+Alt+G", ch("g"), C | A, menu(MenuAction::Kind::Grow)},
        {"Ctrl+E", ch("e"), C, menu(MenuAction::Kind::MergeDown)},
        {"Ctrl+K", ch("k"), C, menu(MenuAction::Kind::Preferences)},
        {"Ctrl+Alt+F", ch("f"), C | A, menu(MenuAction::Kind::Feather)},
        {"Ctrl+Alt+T", ch("t"), C | A, menu(MenuAction::Kind::FreeTransform)},
        {"Shift+F5", named(NamedKey::F5), S, menu(MenuAction::Kind::Fill)},
        {"F5", named(NamedKey::F5), 0, nothing()},
        {"two-byte key text", ch("\xC3\xA9"), 0, nothing()},
        {"unknown letter", ch("q"), 0, nothing()},
    };
    // The message is a temporary that lives until the end of this full expression, so the checks
    // may look into it through pointers.
    for (const KeyCase& c : cases) EXPECT_TRUE(c.expect(keyboard_shortcut_message(c.key, Modifiers{c.mods}))) << c.what;
}

// Walks the menu model and feeds the text of its shortcuts back through the keyboard table, so a
// shortcut changed in one place and not in the other is noticed here.
TEST(KeyboardShortcuts, EveryShortcutAMenuShowsDoesWhatItsEntryDoes) {
    // "Alt+Ctrl+G" and the like; Escape reaches the application through its own listener.
    for (const Menu& menu : test::build_model(test::recent_files(1), true, true, MenuLanguage::English))
        for (const MenuItem& item : menu.items) {
            // Entries without a shortcut or without a command have nothing to compare.
            if (item.shortcut.empty() || !item.command || item.shortcut.ends_with("Esc")) continue;
            // A view into the item's own text: cutting modifiers off the front leaves
            // item.shortcut whole for the failure messages below.
            std::string_view rest = item.shortcut;
            std::uint32_t mods = 0;
            // Takes one modifier off the front per round. "Alt+Ctrl+G" gives A and leaves
            // "Ctrl+G", then adds C and leaves "G"; that has no plus sign, so the loop ends with
            // "G" as the key.
            for (;;) {
                const auto plus = rest.find('+');
                // The second test keeps a plus sign that is itself the key. "Ctrl++" becomes "+"
                // after one round; its plus is the last character, so it stays as the key instead
                // of being cut away as a separator.
                if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
                const std::string_view mod = rest.substr(0, plus);
                // A modifier name not listed here adds no bit, so the key would then be looked up
                // without that modifier.
                mods |= mod == "Ctrl" ? C : mod == "Alt" ? A : mod == "Shift" ? S : 0;
                rest.remove_prefix(plus + 1);
            }
            std::string key(rest);
            // Menus write letters in upper case while the table is asked for lower-case ones. The
            // cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF.
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // F5 is the one named key this parser knows. Another key name shown in a menu would be
            // looked up as plain text, so it needs its own case here.
            const Key k = key == "f5" ? named(NamedKey::F5) : ch(key);
            const std::optional<Msg> m = keyboard_shortcut_message(k, Modifiers{mods});
            // An ASSERT, because the next line dereferences the message; the first shortcut that
            // gives nothing ends the whole test.
            ASSERT_TRUE(m) << item.label << " " << item.shortcut;
            // Shortcuts with a message type of their own, such as Copy or Undo, are checked only
            // for giving something. The kinds can be compared only when the key gives a
            // MenuCommand.
            if (const auto* command = m->as<msg::MenuCommand>()) {
                EXPECT_EQ(command->action.kind(), item.command->kind()) << item.label << " " << item.shortcut;
            }
        }
}

// Ctrl or Logo is not enough by itself to let a key through: Ctrl+Delete gives nothing here, just
// like Delete alone.
TEST(KeyboardShortcuts, TheTextToolKeepsTheCommandRowsAndTheFunctionKeys) {
    // Its plain keys are typing; saving, undo and the clipboard still work.
    const KeyCase cases[] = {
        {"Ctrl+Z", ch("z"), C, is<msg::Undo>()},
        {"Ctrl+Shift+Z", ch("z"), C | S, is<msg::Redo>()},
        {"Logo+S", ch("s"), L, is<msg::Save>()},
        {"Ctrl+Alt+C", ch("c"), C | A, menu(MenuAction::Kind::CanvasSize)},
        {"Ctrl+V", ch("v"), C, is<msg::Paste>()},
        {"F12", named(NamedKey::F12), 0, is<msg::CaptureScreenshot>()},
        {"B", ch("b"), 0, nothing()},
        {"Alt+B", ch("b"), A, nothing()},
        {"X", ch("x"), 0, nothing()},
        {"[", ch("["), 0, nothing()},
        {"Delete", named(NamedKey::Delete), 0, nothing()},
        {"Ctrl+Delete", named(NamedKey::Delete), C, nothing()},
        {"Enter", named(NamedKey::Enter), 0, nothing()},
        {"Tab", named(NamedKey::Tab), 0, nothing()},
        {"Left", named(NamedKey::ArrowLeft), 0, nothing()},
    };
    // The function called differs from the first table's, so the same key may answer differently:
    // B picks the brush there and must give nothing here.
    for (const KeyCase& c : cases) EXPECT_TRUE(c.expect(command_shortcut_message(c.key, Modifiers{c.mods}))) << c.what;
}

// This set is narrower than the Text tool's own: Ctrl+V is Paste in the table above but nothing
// here.
TEST(KeyboardShortcuts, WhileATextIsTypedSavingUndoRedoAndZoomStillWork) {
    // Saving, undo and redo end the edit as its own step first; the zoom
    // keys change the view only; the editor keeps its own clipboard keys and
    // Select All, and no other command changes the document under the edit.
    const KeyCase cases[] = {
        {"Ctrl+S", ch("s"), C, is<msg::Save>()},
        {"Ctrl+Shift+S", ch("s"), C | S, is<msg::SaveAs>()},
        {"Ctrl+Z", ch("z"), C, is<msg::Undo>()},
        {"Ctrl+Shift+Z", ch("z"), C | S, is<msg::Redo>()},
        {"Ctrl+Y", ch("y"), C, is<msg::Redo>()},
        {"Ctrl+=", ch("="), C, zoom_by(1.1f)},
        {"Ctrl++", ch("+"), C, zoom_by(1.1f)},
        {"Ctrl+Shift++ (plus above the equals sign)", ch("+"), C | S, zoom_by(1.1f)},
        {"Ctrl+-", ch("-"), C, zoom_by(0.90909088f)},
        {"Ctrl+0 fits", ch("0"), C, is<msg::ZoomToFit>()},
        {"Ctrl+1 is 100%", ch("1"), C,
         [](const std::optional<Msg>& m) { return m && m->as<msg::SetZoom>() && m->as<msg::SetZoom>()->zoom == 1.0f; }},
        {"Ctrl+A", ch("a"), C, nothing()},
        {"Ctrl+C", ch("c"), C, nothing()},
        {"Ctrl+V", ch("v"), C, nothing()},
        {"Ctrl+X", ch("x"), C, nothing()},
        {"Ctrl+E", ch("e"), C, nothing()},
        {"Ctrl+J", ch("j"), C, nothing()},
        {"Ctrl+N", ch("n"), C, nothing()},
        {"S", ch("s"), 0, nothing()},
        {"Left", named(NamedKey::ArrowLeft), 0, nothing()},
    };
    for (const KeyCase& c : cases) EXPECT_TRUE(c.expect(text_edit_command_message(c.key, Modifiers{c.mods}))) << c.what;
}

// Calls the listener functions directly, without an application. The status passed with an event
// says whether a widget already took it, and several listeners answer differently for the two
// values.
TEST(Listeners, GeneralEventsAndTheirCaptureStatus) {
    // Two different coordinates, so that swapped axes would show in the checks below.
    const Event move = Event(mouse::Event(mouse::CursorMoved{{12, 34}}));
    const Event left_press = Event(mouse::Event(mouse::ButtonPressed{MouseButton::Left}));
    const Event right_press = Event(mouse::Event(mouse::ButtonPressed{MouseButton::Right}));
    const Event left_release = Event(mouse::Event(mouse::ButtonReleased{MouseButton::Left}));

    // A left press a button captured does not close the menus; its release
    // still ends a floating drag.
    EXPECT_TRUE(global_event_message(left_press, Status::Ignored)->as<msg::DismissPopups>());
    EXPECT_FALSE(global_event_message(left_press, Status::Captured));
    // The button counts too: a right press that no widget took still leaves the menus open.
    EXPECT_FALSE(global_event_message(right_press, Status::Ignored));
    EXPECT_TRUE(global_event_message(left_release, Status::Captured)->as<msg::DockFloatingDropped>());
    // Pointer moves reach the dock: uncaptured ones here, captured ones through
    // the drag listener.
    const auto dragged = as<msg::DockFloatingDragged>(global_event_message(move, Status::Ignored));
    // The checks after this dereference the optional, so the test has to stop here if the message
    // is missing.
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->x, 12);
    EXPECT_EQ(dragged->y, 34);
    EXPECT_FALSE(global_event_message(move, Status::Captured));
    // With the lines around it, this shows that the two listeners split the moves by status. A
    // captured move comes only from the drag listener and an uncaptured one only from the general
    // listener, so a single move is not reported twice while both are installed.
    EXPECT_TRUE(dock_drag_motion_message(move, Status::Captured)->as<msg::DockFloatingDragged>());
    EXPECT_FALSE(dock_drag_motion_message(move, Status::Ignored));
    // A dialog needs the pointer even while one of its widgets holds it, so a captured move must
    // still give a message.
    ASSERT_TRUE(as<msg::CursorMoved>(dialog_cursor_message(move, Status::Captured)));
    EXPECT_EQ(as<msg::CursorMoved>(dialog_cursor_message(move, Status::Captured))->x, 12);

    // The system's close request takes the title bar's road.
    EXPECT_TRUE(global_event_message(Event(window::Event(window::CloseRequested{})), Status::Ignored)
                    ->as<msg::CloseWindow>());
    const auto resized =
        as<msg::WindowResized>(global_event_message(Event(window::Event(window::Resized{{800, 600}})), Status::Ignored));
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->width, 800);
    // A finger that moves counts as down, and being captured does not hold the message back.
    const auto down =
        as<msg::TouchInput>(global_event_message(Event(touch::Event(touch::FingerMoved{1, {5, 6}})), Status::Captured));
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->down);
    EXPECT_EQ(down->x, 5);
    const auto up =
        as<msg::TouchInput>(global_event_message(Event(touch::Event(touch::FingerLifted{1, {5, 6}})), Status::Ignored));
    ASSERT_TRUE(up);
    EXPECT_FALSE(up->down);
    // The finger was lifted at 5, yet the message says 0: a release carries no position, so its
    // coordinates must not be taken for the place of the lift.
    EXPECT_EQ(up->x, 0);
    // Key presses are left to the key listeners; an answer here as well would make one press count
    // twice.
    EXPECT_FALSE(global_event_message(key_press(ch("a")), Status::Ignored));

    // The palette's keys, captured or not.
    const auto down_key = as<msg::PaletteMoveSelection>(palette_key_message(key_press(named(NamedKey::ArrowDown)), Status::Captured));
    const auto up_key = as<msg::PaletteMoveSelection>(palette_key_message(key_press(named(NamedKey::ArrowUp)), Status::Ignored));
    ASSERT_TRUE(down_key && up_key);
    // Down is +1 and up is -1, so the step can be added to an index that grows down the list.
    EXPECT_EQ(down_key->step, 1);
    EXPECT_EQ(up_key->step, -1);
    EXPECT_TRUE(palette_key_message(key_press(named(NamedKey::Escape)), Status::Ignored)->as<msg::ClosePalette>());
    // Enter is not among the keys this listener answers, so the palette cannot count on it for
    // running the selected entry.
    EXPECT_FALSE(palette_key_message(key_press(named(NamedKey::Enter)), Status::Ignored));
    // Held modifiers do not matter: Ctrl+Escape counts as Escape.
    EXPECT_TRUE(escape_key_message(named(NamedKey::Escape), Modifiers{C})->as<msg::EscapePressed>());
    EXPECT_FALSE(escape_key_message(ch("q"), Modifiers{}));
}

TEST(Listeners, ActivationFollowsTheState) {
    struct Case {
        const char* what;
        // Rows name only the conditions that differ from the defaults, so an empty pair of braces
        // is the idle state.
        ListenerConditions when;
        // Compared as a whole, so a listener that is on by mistake fails the row just as a missing
        // one does.
        ActiveListeners active;
    };
    const ActiveListeners idle{.keyboard_shortcuts = true, .escape_key = true, .space_key = true};
    const ActiveListeners command_shortcuts{.command_shortcuts = true, .escape_key = true, .space_key = true};
    const ActiveListeners viewer{.viewer_keys = true, .escape_key = true, .space_key = true};
    // The rows also fix which state wins. An open palette leaves only its own keys, even over the
    // viewer and without Escape and Space. The viewer comes before the Text tool and a running
    // text edit. Among the dialogs, New Image keeps the ordinary shortcuts when no text is being
    // typed, while those that adjust or edit content switch them off.
    const Case cases[] = {
        {"idle", {}, idle},
        {"Text tool", {.text_tool = true}, command_shortcuts},
        // Keys the editor did not take go into the text.
        {"Text tool, typing on the canvas",
         {.text_tool = true, .text_editing = true},
         {.inline_text_keys = true, .text_edit_commands = true, .escape_key = true, .space_key = true}},
        {"Text tool, typing, New Image",
         {.text_tool = true, .text_editing = true, .dialog = DialogKind::NewImage},
         {.escape_key = true, .space_key = true, .dialog_cursor = true}},
        // Over the viewer only its own keys: the editor's would change a
        // document no one sees.
        {"viewer open", {.viewer_open = true}, viewer},
        {"Text tool, viewer open", {.text_tool = true, .viewer_open = true}, viewer},
        {"Text tool, typing, viewer open", {.text_tool = true, .text_editing = true, .viewer_open = true}, viewer},
        {"Text tool, viewer open, palette open",
         {.text_tool = true, .palette_open = true, .viewer_open = true},
         {.palette_keys = true}},
        {"Text tool, palette open", {.text_tool = true, .palette_open = true}, {.palette_keys = true}},
        {"Text tool, Hue / Saturation",
         {.text_tool = true, .dialog = DialogKind::HueSaturation},
         {.escape_key = true, .space_key = true, .dialog_cursor = true}},
        {"palette open", {.palette_open = true}, {.palette_keys = true}},
        {"Brightness / Contrast",
         {.dialog = DialogKind::BrightnessContrast},
         {.escape_key = true, .space_key = true, .dialog_cursor = true}},
        {"Hue / Saturation",
         {.dialog = DialogKind::HueSaturation},
         {.escape_key = true, .space_key = true, .dialog_cursor = true}},
        {"adjustment layer",
         {.dialog = DialogKind::AdjustmentLayer},
         {.escape_key = true, .space_key = true, .dialog_cursor = true}},
        {"Layer Style",
         {.dialog = DialogKind::LayerStyle},
         {.escape_key = true, .space_key = true, .dialog_cursor = true}},
        // The node editor writes its nodes into the shape as they move.
        {"SVG node editor",
         {.dialog = DialogKind::SvgEditor},
         {.escape_key = true, .space_key = true, .dialog_cursor = true}},
        {"New Image",
         {.dialog = DialogKind::NewImage},
         {.keyboard_shortcuts = true, .escape_key = true, .space_key = true, .dialog_cursor = true}},
        {"dock profiles",
         {.dock_profiles_open = true},
         {.keyboard_shortcuts = true, .escape_key = true, .space_key = true, .dialog_cursor = true}},
        {"dock drag",
         {.dock_drag = true},
         {.keyboard_shortcuts = true, .escape_key = true, .space_key = true, .dock_drag_motion = true}},
    };
    for (const Case& c : cases) EXPECT_EQ(active_listeners(c.when), c.active) << c.what;
}

// Over the welcome card the keys of document commands reach nothing; the
// others work as ever.
TEST(Listeners, TheWelcomeCardTakesOnlyTheKeysThatNeedNoDocument) {
    struct Case {
        Key key;
        std::uint32_t mods;
        // Whether the key still gives a message while the welcome card is shown.
        bool passes;
    };
    const Case cases[] = {
        {ch("z"), C, false},          {ch("z"), C | S, false}, {ch("s"), C, false}, {ch("s"), C | S, false},
        {ch("v"), C, false},          {ch("v"), C | S, false}, {ch("c"), C, false}, {ch("x"), C, false},
        {ch("a"), C, false},          {ch("d"), C, false},     {ch("i"), C | S, false},
        {named(NamedKey::Delete), 0, false},                  {ch("g"), C, false}, {ch("e"), C, false},
        {ch("i"), C | A, false},      {ch("t"), C | A, false}, {named(NamedKey::F5), S, false},
        {ch("n"), C, true},           {ch("o"), C, true},      {ch("k"), C, true},  {ch("b"), 0, true},
        {ch("x"), 0, true},           {named(NamedKey::F11), 0, true},
    };
    for (const Case& c : cases) {
        // Names the failing row by its text and the number of its named key, since a key such as
        // Delete is told apart by the number and not by a character.
        SCOPED_TRACE(c.key.character + " " + std::to_string(static_cast<int>(c.key.named)));
        // Without this, a row that expects false would also pass for a key that is no shortcut at
        // all, and would prove nothing about the welcome card.
        ASSERT_TRUE(keyboard_shortcut_message(c.key, Modifiers{c.mods}));
        EXPECT_EQ(welcome_shortcut_message(c.key, Modifiers{c.mods}).has_value(), c.passes);
    }
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    // Asks the application for its subscription anew at each call, so the answer follows the state
    // set on the line before. Listeners are found by name: after a rename, the checks that expect
    // false would still pass without testing anything, so the strings here must be changed along
    // with it.
    auto listens = [&](const std::string& name) {
        const Subscription sub = app.subscription();
        return std::ranges::any_of(sub.recipes(), [&](const auto& r) { return r.identity == "listen:" + name; });
    };
    // The two shortcut listeners replace each other. Both are checked on both sides of the switch,
    // because with both installed a key such as Ctrl+N would give its message twice.
    app.show_welcome = true;
    EXPECT_TRUE(listens("welcome_shortcut_message"));
    EXPECT_FALSE(listens("keyboard_shortcut_message"));
    app.show_welcome = false;
    EXPECT_FALSE(listens("welcome_shortcut_message"));
    EXPECT_TRUE(listens("keyboard_shortcut_message"));
}

// The test above covers the rules as a plain function; this one changes the application's own
// fields and looks at what subscription really holds, so it also covers the step from state to
// conditions.
TEST(Listeners, TheApplicationInstallsThemByItsState) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto listens = [&](const std::string& name) {
        // Kept in a local variable so that the recipes stay alive while they are searched.
        const Subscription sub = app.subscription();
        return std::ranges::any_of(sub.recipes(), [&](const auto& r) { return r.identity == "listen:" + name; });
    };
    EXPECT_TRUE(listens("keyboard_shortcut_message"));
    EXPECT_TRUE(listens("global_event_message"));
    EXPECT_TRUE(listens("escape_key_message"));
    EXPECT_TRUE(listens("space_key_message"));
    EXPECT_FALSE(listens("palette_key_message"));
    EXPECT_FALSE(listens("dialog_cursor_message"));
    EXPECT_FALSE(listens("dock_drag_motion_message"));

    app.tool_state.tool = Tool{ToolKind::Text};
    EXPECT_FALSE(listens("keyboard_shortcut_message"));
    EXPECT_TRUE(listens("command_shortcut_message"));
    // An edit with no content is enough: that text_edit holds a value is what changes the
    // listeners, not what was typed.
    InlineTextEdit typing;
    app.active_tab().text_edit = std::move(typing);
    EXPECT_FALSE(listens("command_shortcut_message"));
    EXPECT_TRUE(listens("text_edit_command_message"));
    // Ends the edit so that the viewer checks below start from the Text tool alone.
    app.active_tab().text_edit.reset();
    // Over the viewer only its keys work, Text tool or not.
    app.viewer_open = true;
    EXPECT_TRUE(listens("viewer_shortcut_message"));
    EXPECT_FALSE(listens("keyboard_shortcut_message"));
    EXPECT_FALSE(listens("command_shortcut_message"));
    app.tool_state.tool = Tool{ToolKind::Brush};
    EXPECT_TRUE(listens("viewer_shortcut_message"));
    EXPECT_FALSE(listens("keyboard_shortcut_message"));
    // The viewer comes before the welcome card: with both flags set, the welcome keys must stay
    // uninstalled.
    app.show_welcome = true;
    EXPECT_FALSE(listens("welcome_shortcut_message"));
    app.show_welcome = false;
    app.viewer_open = false;
    EXPECT_FALSE(listens("viewer_shortcut_message"));
    app.tool_state.tool = Tool{ToolKind::Brush};
    // The dialog has to be one that holds the shortcuts back; New Image would leave them installed
    // and the next check would fail.
    app.open_dialog = DialogKind::HueSaturation;
    EXPECT_FALSE(listens("keyboard_shortcut_message"));
    EXPECT_TRUE(listens("dialog_cursor_message"));
    app.open_dialog = DialogKind::None;
    EXPECT_FALSE(listens("dialog_cursor_message"));
    app.dock_profiles_open = true;
    EXPECT_TRUE(listens("dialog_cursor_message"));
    app.dock_profiles_open = false;
    // A default drag will do, since only its presence counts.
    app.dock.floating_drag = FloatingDrag{};
    EXPECT_TRUE(listens("dock_drag_motion_message"));

    // The shortcut listener sees only key presses no widget took.
    app.dock.floating_drag.reset();
    // The iterator and the listener reference below point into this object, so it has to outlive
    // them.
    const Subscription sub = app.subscription();
    const auto it = std::ranges::find_if(sub.recipes(),
                                         [](const auto& r) { return r.identity == "listen:keyboard_shortcut_message"; });
    // Stops before the end iterator would be dereferenced.
    ASSERT_NE(it, sub.recipes().end());
    // If the recipe were of another kind, std::get would throw and the test would fail here.
    const auto& listener = std::get<Subscription::Listener>(it->kind);
    // keyboard_shortcut_message takes no status, so the filter has to sit in the installed
    // listener. That is why the same Ctrl+Z is sent through on_event twice, with only the status
    // changed.
    EXPECT_TRUE(listener.on_event(key_press(ch("z"), C), Status::Ignored));
    EXPECT_FALSE(listener.on_event(key_press(ch("z"), C), Status::Captured));
}
