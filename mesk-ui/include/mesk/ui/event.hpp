#pragma once
// Events delivered to widgets and to event listeners.

#include <mesk/ui/geometry.hpp>
#include <mesk/ui/keyboard.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mesk::ui {

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

namespace mouse {
struct CursorEntered {};
struct CursorLeft {};
struct CursorMoved { Point position; };
// `at` is when the button went down; a press without a time counts as
// pressed when it is handled. Repeated presses (double clicks) compare it.
struct ButtonPressed {
    MouseButton button = MouseButton::Left;
    std::chrono::steady_clock::time_point at{};
};
struct ButtonReleased { MouseButton button = MouseButton::Left; };
// Lines for a notched wheel, pixels for a touchpad.
struct WheelScrolled {
    enum class Unit : std::uint8_t { Lines, Pixels };
    Unit unit = Unit::Lines;
    Vector delta;  // positive y scrolls the content down (towards the top)
};
using Event = std::variant<CursorEntered, CursorLeft, CursorMoved, ButtonPressed, ButtonReleased, WheelScrolled>;
}  // namespace mouse

namespace keyboard {
struct KeyPressed {
    Key key;
    Modifiers modifiers;
    std::string text;  // the text the press produces, empty for none
    bool repeat = false;
};
struct KeyReleased {
    Key key;
    Modifiers modifiers;
};
struct ModifiersChanged { Modifiers modifiers; };
using Event = std::variant<KeyPressed, KeyReleased, ModifiersChanged>;
}  // namespace keyboard

namespace touch {
struct FingerPressed { std::uint64_t id = 0; Point position; };
struct FingerMoved { std::uint64_t id = 0; Point position; };
struct FingerLifted { std::uint64_t id = 0; Point position; };
struct FingerLost { std::uint64_t id = 0; Point position; };
using Event = std::variant<FingerPressed, FingerMoved, FingerLifted, FingerLost>;
}  // namespace touch

namespace input_method {
// Composition text still being edited, with the cursor inside it (bytes).
struct Preedit { std::string text; std::size_t cursor = 0; };
struct Commit { std::string text; };
using Event = std::variant<Preedit, Commit>;
}  // namespace input_method

namespace window {
struct Resized { Size size; };
struct Moved { Point position; };
struct Focused {};
struct Unfocused {};
struct CloseRequested {};
struct FileDropped { std::string path; };
struct RedrawRequested {};
using Event = std::variant<Resized, Moved, Focused, Unfocused, CloseRequested, FileDropped, RedrawRequested>;
}  // namespace window

using Event = std::variant<mouse::Event, keyboard::Event, touch::Event, input_method::Event, window::Event>;

// Whether a widget used an event.
enum class Status : std::uint8_t { Ignored, Captured };
inline Status merge(Status a, Status b) { return (a == Status::Captured || b == Status::Captured) ? Status::Captured : Status::Ignored; }

// Small accessors that keep widget code readable.
template <class T>
const T* event_as(const Event& e) {
    if constexpr (std::is_same_v<T, mouse::CursorEntered> || std::is_same_v<T, mouse::CursorLeft> ||
                  std::is_same_v<T, mouse::CursorMoved> || std::is_same_v<T, mouse::ButtonPressed> ||
                  std::is_same_v<T, mouse::ButtonReleased> || std::is_same_v<T, mouse::WheelScrolled>) {
        auto* m = std::get_if<mouse::Event>(&e);
        return m ? std::get_if<T>(m) : nullptr;
    } else if constexpr (std::is_same_v<T, keyboard::KeyPressed> || std::is_same_v<T, keyboard::KeyReleased> ||
                         std::is_same_v<T, keyboard::ModifiersChanged>) {
        auto* k = std::get_if<keyboard::Event>(&e);
        return k ? std::get_if<T>(k) : nullptr;
    } else if constexpr (std::is_same_v<T, touch::FingerPressed> || std::is_same_v<T, touch::FingerMoved> ||
                         std::is_same_v<T, touch::FingerLifted> || std::is_same_v<T, touch::FingerLost>) {
        auto* t = std::get_if<touch::Event>(&e);
        return t ? std::get_if<T>(t) : nullptr;
    } else if constexpr (std::is_same_v<T, input_method::Preedit> || std::is_same_v<T, input_method::Commit>) {
        auto* i = std::get_if<input_method::Event>(&e);
        return i ? std::get_if<T>(i) : nullptr;
    } else {
        auto* w = std::get_if<window::Event>(&e);
        return w ? std::get_if<T>(w) : nullptr;
    }
}

inline bool is_button_press(const Event& e, MouseButton b) {
    auto* p = event_as<mouse::ButtonPressed>(e);
    return p && p->button == b;
}
// When a press happened (see mouse::ButtonPressed::at); now for other events.
inline std::chrono::steady_clock::time_point press_time(const Event& e) {
    auto* p = event_as<mouse::ButtonPressed>(e);
    return p && p->at != std::chrono::steady_clock::time_point{} ? p->at : std::chrono::steady_clock::now();
}
inline bool is_button_release(const Event& e, MouseButton b) {
    auto* p = event_as<mouse::ButtonReleased>(e);
    return p && p->button == b;
}

}  // namespace mesk::ui
