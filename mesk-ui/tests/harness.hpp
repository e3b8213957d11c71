/*
 * Lets a test play the user against a UserInterface without a window. A test builds an element,
 * then sends moves, presses and keys, which all pass through send() and leave their messages in
 * one shared list for take() to read. Build comes first, and a move comes before a press that must
 * hit something, since the cursor starts out unavailable.
 */
#pragma once
// Drives a UserInterface headless: builds views, sends events, collects messages.

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <string>
#include <vector>

namespace mesk::ui::test {

struct Harness {
    std::unique_ptr<Renderer> renderer = make_measuring_renderer();
    UserInterface ui;
    MemoryClipboard clipboard;
    std::vector<Msg> messages;
    Cursor cursor = Cursor::unavailable();
    std::chrono::steady_clock::time_point clock = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

    explicit Harness(Size bounds = {400, 300}) : ui(bounds) {}

    void build(Element e) { ui.rebuild(std::move(e), *renderer); }
    // The cursor is updated before the interface sees the move, so event and cursor agree; later
    // presses and releases reuse that stored position.
    Status send(const Event& e) {
        if (auto* m = event_as<mouse::CursorMoved>(e)) cursor = Cursor::at(m->position);
        return ui.update(e, cursor, *renderer, clipboard, messages);
    }
    Status move(float x, float y) { return send(mouse::CursorMoved{{x, y}}); }
    // Presses carry a clock of their own, one millisecond apart, so two
    // clicks are a double click however slowly the machine runs the test.
    Status press(MouseButton b = MouseButton::Left) {
        clock += std::chrono::milliseconds(1);
        return send(mouse::ButtonPressed{b, clock});
    }
    Status release(MouseButton b = MouseButton::Left) { return send(mouse::ButtonReleased{b}); }
    void click(float x, float y) {
        move(x, y);
        press();
        release();
    }
    Status key(NamedKey k, Modifiers m = {}) { return send(keyboard::KeyPressed{Key::from_named(k), m, {}, false}); }
    Status chord(const std::string& c, Modifiers m) { return send(keyboard::KeyPressed{Key::from_character(c), m, {}, false}); }
    void type(const std::string& text) {
        for (char c : text) send(keyboard::KeyPressed{Key::from_character(std::string(1, c)), {}, std::string(1, c), false});
    }
    // Copies out the messages of type M in order, then clears the whole list, so waiting messages
    // of other types are lost too.
    template <class M>
    std::vector<M> take() {
        std::vector<M> out;
        for (auto& m : messages)
            if (auto* p = m.as<M>()) out.push_back(*p);
        messages.clear();
        return out;
    }
};

inline Modifiers ctrl() { return Modifiers{Modifiers::Control}; }
inline Modifiers shift() { return Modifiers{Modifiers::Shift}; }

}  // namespace mesk::ui::test
