// Tool choice: the tool palette, its groups and the single-letter keys.
#include "sidebar/update.hpp"
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/tool_choice.hpp"
#include "painting/press.hpp"
#include "sidebar/tool_groups.hpp"
#include "text/text_move.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/selection/mask_pool.hpp>
#include <mesk/ui/message.hpp>

#include <mesk/support/log.hpp>

namespace mesk::ordra_gui::handlers {


using protocol::Tool;
using protocol::ToolKind;
using sidebar::tool_group_of;

namespace {

// Ends what the old tool left open before `next` takes over: the Recolor
// session becomes its history entry, a clone stroke is cancelled. Choosing a
// tool by its group cancels the clone stroke first.
void leave_tool(App& app, const Tool& next, bool clone_first) {
    const ToolKind current = app.tool_state.tool.kind;
    // Leaving Text ends its running edit: accepted, or removed when left blank.
    if (current == ToolKind::Text && next.kind != ToolKind::Text) app.finish_inline_text_edit();
    // A text layer the Move tool was dragging stays where the drag left it,
    // recorded as its step.
    end_text_move(app);
    // A red-eye or spot drag becomes its entry under the tool that made it.
    if (next.kind != current) end_retouch_drag(app);
    const auto finish_recolor = [&] {
        if (current == ToolKind::Recolor && next.kind != ToolKind::Recolor) app.finish_recolor_session();
    };
    const auto cancel_clone = [&] {
        if (current != ToolKind::CloneStamp || next.kind == ToolKind::CloneStamp) return;
        if (!app.documents.empty()) app.active_tab().engine.cancel_clone_stroke();
        app.tool_state.stroke_active = false;
        app.clone_pick_armed = false;
    };
    if (clone_first) {
        cancel_clone();
        finish_recolor();
    } else {
        finish_recolor();
        cancel_clone();
    }
    app.tool_state.tool = next;
    if (app.documents.empty()) return;
    app.active_tab().engine.set_active_tool(next);
    // The wand's first click finds its mask's memory ready.
    if (next.kind == ToolKind::MagicWand || next.kind == ToolKind::SmartSelect) {
        const auto& doc = app.active_tab().engine.document;
        mesk::selection::prepare_mask(doc.width, doc.height);
    }
}

// The tools with a size of their own hand it to the live brush size. The
// painting tools' size waits in the settings meanwhile (capture_tool_settings
// leaves it alone while such a tool is current) and comes back when a tool
// without a size of its own is chosen.
void take_tool_size(App& app, ToolKind previous) {
    const ToolKind k = app.tool_state.tool.kind;
    float& shared = app.settings.tool_settings.brush.size;
    if (!tool_traits(k).own_size) {
        if (tool_traits(previous).own_size) app.tool_state.brush.size = shared;
        return;
    }
    if (!tool_traits(previous).own_size) shared = app.tool_state.brush.size;
    if (const float* size = tool_size_field(app.settings.tool_settings, k)) app.tool_state.brush.size = *size;
}

// Dialogs that keep the tool while they are open.
bool tool_locked(const App& app, bool adjustment_edit_too) {
    const DialogKind& d = app.open_dialog;
    return d == DialogKind::BrightnessContrast || d == DialogKind::HueSaturation ||
           (adjustment_edit_too && d == DialogKind::AdjustmentLayer);
}

}  // namespace


ui::Task tools(App& app, msg::SelectTool& m) {
    if (tool_locked(app, true)) return app.finish_update();
    log::info(kAppLogTarget, "Tool selected: {}", protocol::tool_name(m.tool));
    const ToolKind previous = app.tool_state.tool.kind;
    leave_tool(app, m.tool, false);
    take_tool_size(app, previous);
    if (auto g = tool_group_of(m.tool)) {
        app.active_tool_group = *g;
        const auto list = sidebar::tool_groups()[*g].tools;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == m.tool && *g < app.group_tool_choice.size()) {
                app.group_tool_choice[*g] = i;
                break;
            }
    }
    app.settings.capture_tool_settings(app.tool_state);
    app.save_settings();
    return app.finish_update();
}

ui::Task tools(App& app, msg::ToolShortcut& m) {
    // Letter keys belong to the text while the Text tool is current.
    if (app.tool_state.tool.kind == ToolKind::Text) return app.finish_update();
    return app.update(msg::SelectTool{m.tool});
}

ui::Task tools(App& app, msg::SelectToolGroup& m) {
    if (tool_locked(app, false) || app.layer_rename) return app.finish_update();
    const std::size_t previous = std::exchange(app.active_tool_group, m.group);
    const auto& groups = sidebar::tool_groups();
    Tool tool = m.tool;
    if (m.group < groups.size()) {
        const auto list = groups[m.group].tools;
        const std::size_t pos = m.group < app.group_tool_choice.size() ? app.group_tool_choice[m.group] : 0;
        tool = pos < list.size() ? list[pos] : list.front();
    }
    const ToolKind previous_tool = app.tool_state.tool.kind;
    leave_tool(app, tool, true);
    take_tool_size(app, previous_tool);
    if (m.group < groups.size() && m.group == previous && groups[m.group].tools.size() >= 2)
        app.tool_flyout = app.tool_flyout == m.group ? std::nullopt : std::optional(m.group);
    return app.finish_update();
}

ui::Task tools(App& app, msg::ToggleToolFlyout& m) {
    const auto& groups = sidebar::tool_groups();
    if (m.group >= groups.size() || groups[m.group].tools.size() < 2) return app.finish_update();
    app.active_tool_group = m.group;
    if (app.tool_flyout == m.group) {
        app.tool_flyout.reset();
    } else {
        app.tool_flyout = m.group;
        // The flyout needs the room of the expanded sidebar.
        if (!app.settings.panel_layout.sidebar_expanded) sidebar::set_expanded(app, true);
    }
    return app.finish_update();
}

ui::Task handle(App& app, group::ToolChoice& m) {
    return std::visit([&](auto& message) { return tools(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
