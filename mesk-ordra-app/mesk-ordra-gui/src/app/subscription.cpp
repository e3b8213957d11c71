// What the run loop listens to in the current state.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "tools/tool_traits.hpp"
#include "messages/ticks.hpp"
#include "messages/tasks.hpp"

#include <mesk/ui/subscription.hpp>
#include "app/listeners.hpp"

#include <chrono>
#include <string>

namespace mesk::ordra_gui {

using namespace std::chrono_literals;

namespace {

// A listener of the key presses no widget took.
template <class F>
ui::Subscription key_press_listener(std::string identity, F f) {
    return ui::Subscription::listen(std::move(identity),
                                    [f](const ui::Event& event, ui::Status status) -> std::optional<ui::Msg> {
                                        const auto* press = ui::event_as<ui::keyboard::KeyPressed>(event);
                                        if (!press || status == ui::Status::Captured) return std::nullopt;
                                        return f(press->key, press->modifiers);
                                    });
}

}  // namespace

ui::Subscription App::subscription() const {
    std::vector<ui::Subscription> entries;
    ListenerConditions conditions;
    conditions.text_tool = tool_state.tool.kind == protocol::ToolKind::Text;
    conditions.text_editing = !documents.empty() && active_tab().text_edit.has_value();
    conditions.palette_open = palette_open;
    conditions.dialog = open_dialog.kind;
    conditions.dock_profiles_open = dock_profiles_open;
    // A dragged dialog follows the pointer over widgets that take its moves too.
    conditions.dock_drag = dock.header_press || dock.pane_drag || dock.floating_drag || dialog_dragging;
    const ActiveListeners active = active_listeners(conditions);
    if (active.keyboard_shortcuts)
        entries.push_back(key_press_listener("keyboard_shortcut_message", keyboard_shortcut_message));
    if (active.command_shortcuts)
        entries.push_back(key_press_listener("command_shortcut_message", command_shortcut_message));
    if (active.palette_keys) entries.push_back(ui::Subscription::listen("palette_key_message", palette_key_message));
    if (active.escape_key) entries.push_back(key_press_listener("escape_key_message", escape_key_message));
    if (active.space_key) entries.push_back(ui::Subscription::listen("space_key_message", space_key_message));
    entries.push_back(ui::Subscription::listen("global_event_message", global_event_message));
    if (active.dock_drag_motion)
        entries.push_back(ui::Subscription::listen("dock_drag_motion_message", dock_drag_motion_message));
    if (active.dialog_cursor)
        entries.push_back(ui::Subscription::listen("dialog_cursor_message", dialog_cursor_message));
    const bool any_selection = std::any_of(documents.begin(), documents.end(),
                                           [](const DocumentTab& t) { return t.selection_bounds.has_value(); });
    if (any_selection && !tool_state.stroke_active)
        entries.push_back(ui::Subscription::every(50ms, msg::RenderTick{}, "selection"));
    if (tool_state.stroke_active && tool_traits(tool_state.tool).stroke_timer)
        entries.push_back(ui::Subscription::every(16ms, msg::RenderTick{}, "stroke"));
    // Running work shows its progress (from half a second on) as it goes.
    if (!running_tasks.empty()) entries.push_back(ui::Subscription::every(100ms, msg::TaskTick{}, "tasks"));
    // A pen driver's samples are polled while its channel is attached.
    if (pen_samples) entries.push_back(ui::Subscription::every(8ms, msg::TabletPoll{}, "pen"));
    return ui::Subscription::batch(std::move(entries));
}

}  // namespace mesk::ordra_gui
