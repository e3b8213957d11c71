#pragma once
// A key pressed as the window presses it: offered to every listener the
// application has installed in its present state, each message one of them
// gives handed to App::update.

#include "app/app.hpp"

#include <mesk/ui/event.hpp>
#include <mesk/ui/keyboard.hpp>
#include <mesk/ui/subscription.hpp>
#include <mesk/ui/task.hpp>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace mesk::ordra_gui::test {

// The tasks App::update returned, one for each message the key gave.
inline std::vector<ui::Task> press_key(App& app, ui::Key key, std::uint32_t modifiers = 0) {
    const ui::Event event(ui::keyboard::Event(ui::keyboard::KeyPressed{std::move(key), ui::Modifiers{modifiers}, ""}));
    std::vector<ui::Msg> messages;
    const ui::Subscription sub = app.subscription();
    for (const auto& recipe : sub.recipes())
        if (const auto* listener = std::get_if<ui::Subscription::Listener>(&recipe.kind))
            if (auto message = listener->on_event(event, ui::Status::Ignored)) messages.push_back(std::move(*message));
    std::vector<ui::Task> tasks;
    for (ui::Msg& m : messages) tasks.push_back(app.update(std::move(m)));
    return tasks;
}

}  // namespace mesk::ordra_gui::test
