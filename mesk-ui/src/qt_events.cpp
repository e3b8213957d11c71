/*
 * Translates Qt's input enums and key events into the toolkit's own values, and the toolkit's
 * pointer interactions back into Qt cursor shapes. The functions hold no state and do not call
 * each other, so they can be used in any order. Values without a counterpart are either left out
 * or end in a fallback, such as an empty key, the Other button or the arrow cursor.
 */
#include "qt_events.hpp"

namespace mesk::ui {

// Qt flags that are not tested here, such as the keypad flag, leave no trace in the result. On
// macOS Qt by default reports the Command key as ControlModifier, so it arrives as Control.
Modifiers to_modifiers(Qt::KeyboardModifiers m) {
    Modifiers out;
    if (m & Qt::ShiftModifier) out.bits |= Modifiers::Shift;
    if (m & Qt::ControlModifier) out.bits |= Modifiers::Control;
    if (m & Qt::AltModifier) out.bits |= Modifiers::Alt;
    if (m & Qt::MetaModifier) out.bits |= Modifiers::Logo;
    return out;
}

Key to_key(const QKeyEvent& e) {
    switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return Key::from_named(NamedKey::Enter);
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Key_Backtab; both become Tab, and the direction has to be read
        // from the Shift modifier.
        case Qt::Key_Backtab: return Key::from_named(NamedKey::Tab);
        // Space has the code 0x20 and would pass the character test below, so it must be caught
        // here to become a named key.
        case Qt::Key_Space: return Key::from_named(NamedKey::Space);
        case Qt::Key_Backspace: return Key::from_named(NamedKey::Backspace);
        case Qt::Key_Delete: return Key::from_named(NamedKey::Delete);
        case Qt::Key_Escape: return Key::from_named(NamedKey::Escape);
        case Qt::Key_Insert: return Key::from_named(NamedKey::Insert);
        case Qt::Key_Left: return Key::from_named(NamedKey::ArrowLeft);
        case Qt::Key_Right: return Key::from_named(NamedKey::ArrowRight);
        case Qt::Key_Up: return Key::from_named(NamedKey::ArrowUp);
        case Qt::Key_Down: return Key::from_named(NamedKey::ArrowDown);
        case Qt::Key_Home: return Key::from_named(NamedKey::Home);
        case Qt::Key_End: return Key::from_named(NamedKey::End);
        case Qt::Key_PageUp: return Key::from_named(NamedKey::PageUp);
        case Qt::Key_PageDown: return Key::from_named(NamedKey::PageDown);
        case Qt::Key_Shift: return Key::from_named(NamedKey::Shift);
        case Qt::Key_Control: return Key::from_named(NamedKey::Control);
        case Qt::Key_Alt: return Key::from_named(NamedKey::Alt);
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: return Key::from_named(NamedKey::Super);
        case Qt::Key_CapsLock: return Key::from_named(NamedKey::CapsLock);
        default: break;
    }
    // Works by offset, so NamedKey must keep F1 to F12 consecutive: Key_F5 is Key_F1 + 4 and
    // becomes F1 + 4.
    if (e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F12)
        return Key::from_named(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (e.key() - Qt::Key_F1)));
    // Character keys: the lower-case character whatever the modifiers (with
    // Control held the produced text is a control code).
    if (e.key() > 0 && e.key() < 0x01000000) {
        // Below 0x01000000 a Qt key code is a Unicode code point, upper case for letters: Key_A is
        // 0x41 and yields "a".
        char32_t cp = static_cast<char32_t>(e.key());
        QString s = QString::fromUcs4(&cp, 1).toLower();
        return Key::from_character(s.toStdString());
    }
    // Catches keys outside the ranges above that still produce printable text.
    if (!e.text().isEmpty() && e.text()[0].isPrint()) return Key::from_character(e.text().toLower().toStdString());
    return Key{};
}

MouseButton to_button(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return MouseButton::Left;
        case Qt::RightButton: return MouseButton::Right;
        case Qt::MiddleButton: return MouseButton::Middle;
        case Qt::BackButton: return MouseButton::Back;
        case Qt::ForwardButton: return MouseButton::Forward;
        default: return MouseButton::Other;
    }
}

Qt::CursorShape to_cursor_shape(Interaction i) {
    switch (i) {
        case Interaction::Pointer: return Qt::PointingHandCursor;
        case Interaction::Grab: return Qt::OpenHandCursor;
        case Interaction::Grabbing: return Qt::ClosedHandCursor;
        case Interaction::Text: return Qt::IBeamCursor;
        case Interaction::Crosshair: return Qt::CrossCursor;
        case Interaction::Move: return Qt::SizeAllCursor;
        case Interaction::ResizingHorizontally: return Qt::SizeHorCursor;
        case Interaction::ResizingVertically: return Qt::SizeVerCursor;
        case Interaction::NotAllowed: return Qt::ForbiddenCursor;
        // Qt has no zoom cursor, so the cross stands in.
        case Interaction::ZoomIn: return Qt::CrossCursor;
        case Interaction::Working: return Qt::BusyCursor;
        case Interaction::Hidden: return Qt::BlankCursor;
        case Interaction::ResizingDiagonallyUp: return Qt::SizeBDiagCursor;
        case Interaction::ResizingDiagonallyDown: return Qt::SizeFDiagCursor;
        default: return Qt::ArrowCursor;
    }
}

}  // namespace mesk::ui
