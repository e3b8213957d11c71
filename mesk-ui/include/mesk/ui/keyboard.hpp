#pragma once
// Keys and modifiers. Named keys are recognised by identity, typed text comes
// from the text a key press produces (so the keyboard layout decides).

#include <cstdint>
#include <string>

namespace mesk::ui {

enum class NamedKey : std::uint16_t {
    Unidentified,
    Enter, Tab, Space, Backspace, Delete, Escape, Insert,
    ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Home, End, PageUp, PageDown,
    Shift, Control, Alt, Super, CapsLock,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// A logical key: either a named key or the character(s) it stands for
// (lower-case letters for letter keys, whatever the modifiers).
struct Key {
    NamedKey named = NamedKey::Unidentified;
    std::string character;

    static Key from_named(NamedKey k) { return {k, {}}; }
    static Key from_character(std::string c) { return {NamedKey::Unidentified, std::move(c)}; }
    bool is(NamedKey k) const { return named == k; }
    bool is_character(std::string_view c) const { return named == NamedKey::Unidentified && character == c; }
    friend bool operator==(const Key&, const Key&) = default;
};

struct Modifiers {
    enum : std::uint32_t { None = 0, Shift = 1, Control = 2, Alt = 4, Logo = 8 };
    std::uint32_t bits = None;

    bool shift() const { return bits & Shift; }
    bool control() const { return bits & Control; }
    bool alt() const { return bits & Alt; }
    bool logo() const { return bits & Logo; }
    // The platform's command key (Control on Linux and Windows).
    bool command() const { return control(); }
    friend bool operator==(Modifiers, Modifiers) = default;
};

}  // namespace mesk::ui
