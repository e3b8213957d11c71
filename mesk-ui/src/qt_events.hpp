#pragma once
// Conversion of Qt input events into toolkit events (private).

#include <mesk/ui/event.hpp>
#include <mesk/ui/interaction.hpp>

#include <QKeyEvent>
#include <Qt>

namespace mesk::ui {

Modifiers to_modifiers(Qt::KeyboardModifiers m);
Key to_key(const QKeyEvent& e);
MouseButton to_button(Qt::MouseButton b);
Qt::CursorShape to_cursor_shape(Interaction i);

}  // namespace mesk::ui
