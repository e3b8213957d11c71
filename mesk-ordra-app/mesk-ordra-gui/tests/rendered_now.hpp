#pragma once
// Whether an update rendered its change in that same update.

#include "app/app.hpp"
#include "messages/ticks.hpp"

#include <mesk/ui/task.hpp>

#include <algorithm>
#include <utility>
#include <variant>

namespace mesk::ordra_gui::test {

// Whether `update` (one App::update, run here) rendered its change itself:
// the plug-ins hear RenderRequested once during it, as its last event, and it
// leaves no render request for a second update. The plug-in logs are emptied
// first, so nothing an earlier update logged counts.
template <class Update>
bool rendered_now(App& app, Update&& update) {
    for (auto& [name, log] : app.plugins.event_logs) log.clear();
    const ui::Task task = std::forward<Update>(update)();
    for (const auto& entry : task.entries())
        if (const auto* ready = std::get_if<ui::Task::Ready>(&entry.action);
            ready && ready->message.as<msg::RequestRender>())
            return false;
    bool heard = false;
    for (auto& [name, log] : app.plugins.event_logs) {
        if (std::ranges::count(log, "RenderRequested") != 1 || log.back() != "RenderRequested") return false;
        heard = true;
        log.clear();
    }
    return heard;
}

}  // namespace mesk::ordra_gui::test
