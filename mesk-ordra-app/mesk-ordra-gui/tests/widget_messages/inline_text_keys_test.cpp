/*
 * Checks which key presses in the inline text field are turned into messages of the program's own.
 * Enter and Escape must give a custom binding that carries the accept or cancel message, Escape
 * even with Control held, while other presses fall through to the editor.
 */
#include "widget_messages/inline_text_keys.hpp"

#include "messages/text_edit.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using namespace mesk::ui;

namespace {

KeyPress press(NamedKey key, std::uint32_t mods = 0) { return KeyPress{Key::from_named(key), Modifiers{mods}, ""}; }

// Null both for no binding and for one of another kind. The pointer leads into the argument, so
// the binding must outlive it.
const Msg* custom_message(const std::optional<Binding>& b) {
    const auto* custom = b ? std::get_if<Binding::Custom>(&b->kind) : nullptr;
    return custom ? &custom->message : nullptr;
}

}  // namespace

TEST(InlineTextKeys, EnterCommitsEscapeCancelsShiftEnterIsANewLine) {
    const auto enter = widget_messages::inline_text_key_binding(press(NamedKey::Enter));
    ASSERT_TRUE(custom_message(enter));
    EXPECT_TRUE(custom_message(enter)->as<msg::AcceptTextEdit>());
    const auto escape = widget_messages::inline_text_key_binding(press(NamedKey::Escape, Modifiers::Control));
    ASSERT_TRUE(custom_message(escape));
    EXPECT_TRUE(custom_message(escape)->as<msg::CancelTextEdit>());

    // Shift+Enter and other keys get the editor's own handling.
    const auto shift_enter = widget_messages::inline_text_key_binding(press(NamedKey::Enter, Modifiers::Shift));
    ASSERT_TRUE(shift_enter);
    EXPECT_FALSE(custom_message(shift_enter));
    // Only the kind of binding is compared, not its contents.
    EXPECT_EQ(shift_enter->kind.index(), Binding::from_key_press(press(NamedKey::Enter, Modifiers::Shift))->kind.index());
    const KeyPress typed{Key::from_character("a"), {}, "a"};
    EXPECT_FALSE(custom_message(widget_messages::inline_text_key_binding(typed)));
}
