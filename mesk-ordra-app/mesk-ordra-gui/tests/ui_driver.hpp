#pragma once
// Drives a view headless through the toolkit: lays it out at a window size,
// sends pointer events and collects the messages its widgets publish.

#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <vector>

namespace mesk::ordra_gui::test {

struct UiDriver {
    std::unique_ptr<ui::Renderer> renderer = ui::make_measuring_renderer();
    ui::UserInterface ui;
    ui::MemoryClipboard clipboard;
    std::vector<ui::Msg> messages;
    ui::Cursor cursor = ui::Cursor::unavailable();

    explicit UiDriver(ui::Size window, ui::Element root) : ui(window) { ui.rebuild(std::move(root), *renderer); }

    ui::Status send(const ui::Event& e) {
        if (auto* m = ui::event_as<ui::mouse::CursorMoved>(e)) cursor = ui::Cursor::at(m->position);
        return ui.update(e, cursor, *renderer, clipboard, messages);
    }
    ui::Status move(float x, float y) { return send(ui::mouse::CursorMoved{{x, y}}); }
    ui::Status press(ui::MouseButton b = ui::MouseButton::Left) { return send(ui::mouse::ButtonPressed{b}); }
    ui::Status release(ui::MouseButton b = ui::MouseButton::Left) { return send(ui::mouse::ButtonReleased{b}); }
    // Moves there, presses and releases; returns the messages this produced.
    std::vector<ui::Msg> click(float x, float y, ui::MouseButton b = ui::MouseButton::Left) {
        messages.clear();
        move(x, y);
        press(b);
        release(b);
        return std::exchange(messages, {});
    }
    template <class M>
    static const M* first(const std::vector<ui::Msg>& ms) {
        for (const auto& m : ms)
            if (auto* p = m.as<M>()) return p;
        return nullptr;
    }
};

}  // namespace mesk::ordra_gui::test
