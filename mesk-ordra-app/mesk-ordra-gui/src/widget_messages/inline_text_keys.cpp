#include "widget_messages/inline_text_keys.hpp"

#include "messages/text_edit.hpp"

namespace mesk::ordra_gui::widget_messages {

std::optional<ui::Binding> inline_text_key_binding(const ui::KeyPress& press) {
    if (press.status == ui::KeyPress::Status::Focused) {
        if (press.key.is(ui::NamedKey::Enter) && !press.modifiers.shift()) return ui::Binding::custom(msg::AcceptTextEdit{});
        if (press.key.is(ui::NamedKey::Escape)) return ui::Binding::custom(msg::CancelTextEdit{});
    }
    return ui::Binding::from_key_press(press);
}

}  // namespace mesk::ordra_gui::widget_messages
