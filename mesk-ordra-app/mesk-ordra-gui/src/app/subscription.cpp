// What the run loop listens to in the current state.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/tasks.hpp"
#include "messages/ticks.hpp"
#include "messages/viewer.hpp"
#include "tasks/run.hpp"
#include "tools/tool_traits.hpp"
#include "widget_messages/inline_text_keys.hpp"

#include <mesk/ui/subscription.hpp>
#include "app/listeners.hpp"
#include "app/outline_band.hpp"

#include <mesk/ordra_canvas_core/canvas_shader.hpp>
#include <mesk/ordra_canvas_core/canvas_transform.hpp>

#include <algorithm>
#include <chrono>
#include <string>

namespace mesk::ordra_gui {

using namespace std::chrono_literals;

namespace {

// Each outline frame moves the dashes by a part of their cycle that shows
// which way they travel: neither a whole cycle (they would stand still) nor
// half of one (they would only blink).
constexpr float kOutlineStep = ordra_canvas_core::canvas_shader::kAntSpeed *
                               std::chrono::duration<float>(kOutlineInterval).count();
static_assert(kOutlineStep > 0.0f && kOutlineStep < ordra_canvas_core::canvas_shader::kDashCycle / 2.0f);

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

std::vector<ui::Rect> outline_band(const DocumentTab& tab) {
    std::vector<ui::Rect> band;
    const CanvasBounds& b = tab.canvas_bounds;
    const auto& doc = tab.engine.document;
    if (tab.selection_outline.empty() || !(b.width > 0.0f) || !(b.height > 0.0f) || !(tab.zoom > 0.0f)) return band;
    const auto origin = ordra_canvas_core::shader_canvas::clamped_origin(
        b.width, b.height, doc.width, doc.height, tab.zoom, {tab.pan_offset.first, tab.pan_offset.second});
    // A screen pixel of margin: the GPU's sampling may reach a neighbour.
    constexpr float kMargin = 1.0f;
    for (const DirtyRect& r : tab.selection_outline) {
        const float x0 = std::max(b.x + origin.x + static_cast<float>(r.x0) * tab.zoom - kMargin, b.x);
        const float y0 = std::max(b.y + origin.y + static_cast<float>(r.y0) * tab.zoom - kMargin, b.y);
        const float x1 = std::min(b.x + origin.x + static_cast<float>(r.x1) * tab.zoom + kMargin, b.x + b.width);
        const float y1 = std::min(b.y + origin.y + static_cast<float>(r.y1) * tab.zoom + kMargin, b.y + b.height);
        if (x1 > x0 && y1 > y0) band.push_back(ui::Rect{x0, y0, x1 - x0, y1 - y0});
    }
    return band;
}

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
    conditions.viewer_open = viewer_open;
    const ActiveListeners active = active_listeners(conditions);
    if (active.keyboard_shortcuts && show_welcome)
        entries.push_back(key_press_listener("welcome_shortcut_message", welcome_shortcut_message));
    else if (active.keyboard_shortcuts)
        entries.push_back(key_press_listener("keyboard_shortcut_message", keyboard_shortcut_message));
    if (active.command_shortcuts && show_welcome)
        entries.push_back(key_press_listener("welcome_command_shortcut_message", welcome_command_shortcut_message));
    else if (active.command_shortcuts)
        entries.push_back(key_press_listener("command_shortcut_message", command_shortcut_message));
    if (active.inline_text_keys)
        entries.push_back(
            ui::Subscription::listen("inline_text_key_message", widget_messages::inline_text_key_message));
    if (active.text_edit_commands)
        entries.push_back(key_press_listener("text_edit_command_message", text_edit_command_message));
    if (active.viewer_keys) entries.push_back(key_press_listener("viewer_shortcut_message", viewer_shortcut_message));
    if (active.palette_keys) entries.push_back(ui::Subscription::listen("palette_key_message", palette_key_message));
    if (active.escape_key) entries.push_back(key_press_listener("escape_key_message", escape_key_message));
    if (active.space_key) entries.push_back(ui::Subscription::listen("space_key_message", space_key_message));
    entries.push_back(ui::Subscription::listen("global_event_message", global_event_message));
    if (active.dock_drag_motion)
        entries.push_back(ui::Subscription::listen("dock_drag_motion_message", dock_drag_motion_message));
    if (active.dialog_cursor)
        entries.push_back(ui::Subscription::listen("dialog_cursor_message", dialog_cursor_message));
    // The moving outline of the shown document's selection: only its own
    // rectangles are drawn again, at a modest rate, and nothing else wakes.
    if (!documents.empty() && !tool_state.stroke_active)
        if (auto band = outline_band(active_tab()); !band.empty())
            entries.push_back(ui::Subscription::repaint_every(kOutlineInterval, std::move(band), "selection"));
    if (tool_state.stroke_active && tool_traits(tool_state.tool).stroke_timer)
        entries.push_back(ui::Subscription::every(16ms, msg::RenderTick{}, "stroke"));
    // Running work shows its progress (from half a second on) as it goes:
    // the view is made again only when what it shows of the work moves on.
    if (!running_tasks.empty())
        entries.push_back(ui::Subscription::every_if_changed(100ms, tasks::moved_on(*this), msg::TaskTick{}, "tasks"));
    // The viewer's grid asks the worker pool for the next few thumbnails
    // once the last work is back, so that a folder fills with the pointer at
    // rest; nothing ticks while they are decoded or once all are in.
    if (viewer_open && !viewer.thumbnail_work && !viewer.pending_thumbnails().empty())
        entries.push_back(ui::Subscription::every(16ms, msg::ViewerLoadThumbnails{}, "viewer_thumbnails"));
    // A pen driver's samples are polled while its channel is attached.
    if (pen_samples) entries.push_back(ui::Subscription::every(8ms, msg::TabletPoll{}, "pen"));
    return ui::Subscription::batch(std::move(entries));
}

}  // namespace mesk::ordra_gui
