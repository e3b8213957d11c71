/*
 * Decides what a key press means while text is typed on the canvas. One function gives the editor
 * its binding; the other turns input no widget captured into a message, and asks the first whether
 * the press means anything to the editor.
 */
#include "widget_messages/inline_text_keys.hpp"

#include "messages/text_edit.hpp"

namespace mesk::ordra_gui::widget_messages {

std::optional<ui::Binding> inline_text_key_binding(const ui::KeyPress& press) {
    // In another status Enter and Escape get the standard handling too.
    if (press.status == ui::KeyPress::Status::Focused) {
        if (press.key.is(ui::NamedKey::Enter) && !press.modifiers.shift()) return ui::Binding::custom(msg::AcceptTextEdit{});
        if (press.key.is(ui::NamedKey::Escape)) return ui::Binding::custom(msg::CancelTextEdit{});
    }
    return ui::Binding::from_key_press(press);
}

std::optional<ui::Msg> inline_text_key_message(const ui::Event& event, ui::Status status) {
    // A captured event has already been handled by a widget; passing it on could enter its text
    // twice.
    if (status == ui::Status::Captured) return std::nullopt;
    if (const auto* commit = ui::event_as<ui::input_method::Commit>(event)) {
        if (commit->text.empty()) return std::nullopt;
        // A commit has no key press behind it, so key and modifiers stay at their defaults and
        // only the text counts.
        return msg::InlineTextKeyPressed{ui::Key{}, ui::Modifiers{}, commit->text};
    }
    const auto* press = ui::event_as<ui::keyboard::KeyPressed>(event);
    if (!press || press->key.is(ui::NamedKey::Escape)) return std::nullopt;
    // Used only as a yes or no: the binding is discarded and the raw press is sent.
    if (!inline_text_key_binding(ui::KeyPress{press->key, press->modifiers, press->text})) return std::nullopt;
    return msg::InlineTextKeyPressed{press->key, press->modifiers, press->text};
}

}  // namespace mesk::ordra_gui::widget_messages
