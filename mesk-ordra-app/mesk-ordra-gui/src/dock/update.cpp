// Dock messages: pointer gestures on pane titles, dividers, floating title
// bars and rail buttons become dock operations; the drag state lives from the
// press to the release; every change the user made is saved.
#include "app/handlers.hpp"
#include "dialogs/hosting.hpp"
#include "messages/dock.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>

#include <utility>

namespace mesk::ordra_gui::handlers {

namespace {

// A pane drag starts this far (Euclidean) from the title press.
constexpr float kDragThreshold = 4.0f;
// Pointer moves are counted as dock messages in the performance report.
constexpr unsigned kPerfDockMessage = 1;

ui::Size window_viewport(const App& app) { return {app.settings.window.width, app.settings.window.height}; }

bool is_centre(const DropTarget& target) {
    const auto* on = std::get_if<DockPaneTarget>(&target);
    return on && on->region == PaneRegion::Center;
}

ui::Task dock(App& app, msg::DockFocusPane& m) {
    app.dock.focus = m.pane;
    app.dock.flyout.reset();
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockDropPane& m) {
    DockState& d = app.dock;
    if (const auto* start = std::get_if<DockPaneDragStart>(&m.drag)) {
        const PanelId panel = d.panel_at(start->pane);
        if (panel != PanelId::Canvas && panel != PanelId::None)
            d.pane_drag = PaneDrag{start->pane, panel, app.cursor_position, std::nullopt, std::nullopt};
    } else if (const auto* drop = std::get_if<DockPaneDrop>(&m.drag)) {
        // The drop ends any pane drag; only a drag of that very pane docks.
        const std::optional<PaneDrag> drag = std::exchange(d.pane_drag, std::nullopt);
        const auto& target = drop->target.target;
        if (drag && drag->pane == drop->pane && target && !is_centre(*target) && drag->panel != PanelId::Canvas &&
            d.drop_pane(drop->pane, *target))
            app.persist_dock_layout();
    } else {
        d.pane_drag.reset();
    }
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockPanePressed& m) {
    const PanelId panel = app.dock.panel_at(m.pane);
    if (panel == PanelId::Canvas || panel == PanelId::None) return app.finish_update();
    app.dock.header_press = HeaderPress{m.pane, app.cursor_position.value_or(ui::Point{}), panel};
    app.dock.focus = m.pane;
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockSplitDragged& m) {
    const ui::Size size = app.dock.last_viewport.value_or(app.dock_area().size());
    const float ratio = app.dock.split_ratio_for_drag(m.split, m.ratio, size.width, size.height);
    app.dock.grid.resize(m.split, ratio);
    // Saved at the next pointer release.
    app.dock.layout_dirty = true;
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockClosePane& m) {
    if (app.dock.panel_at(m.pane) != PanelId::Canvas && app.dock.close_pane(m.pane)) app.persist_dock_layout();
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockToggleMaximize& m) {
    if (app.dock.grid.maximized()) app.dock.grid.restore();
    else app.dock.grid.maximize(m.pane);
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockAutoHidePane& m) {
    if (app.dock.auto_hide_pane(m.pane, DockEdge::Right)) {
        app.relayout_dock();
        app.persist_dock_layout();
    }
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockFloatPane& m) {
    if (app.dock.float_pane(m.pane, window_viewport(app))) app.persist_dock_layout();
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockFloatingPressed& m) {
    DockState& d = app.dock;
    if (const auto rect = d.raise_floating(m.panel)) {
        ui::Vector offset;
        if (m.grab) offset = *m.grab;
        else if (app.cursor_position) offset = {app.cursor_position->x - rect->x, app.cursor_position->y - rect->y};
        d.floating_drag = FloatingDrag{offset, m.panel};
        d.floating_drop_target = {};
    }
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockRaiseFloating& m) {
    app.dock.raise_floating(m.panel);
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockRedockFloating& m) {
    if (app.dock.redock_floating(m.panel)) app.persist_dock_layout();
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockAutoHideFloating& m) {
    if (app.dock.auto_hide_floating(m.panel, DockEdge::Right)) {
        app.relayout_dock();
        app.persist_dock_layout();
    }
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockCloseFloating& m) {
    if (app.dock.remove_floating(m.panel)) app.persist_dock_layout();
    return app.finish_update();
}

// Every pointer move: a title press becomes a pane drag 4 px away from the
// press, a pane drag follows its drop target, a floating panel follows the
// pointer.
ui::Task dock(App& app, msg::DockFloatingDragged& m) {
    ordra_canvas_core::perf::count_message(kPerfDockMessage);
    const ui::Point point{m.x, m.y};
    app.cursor_position = point;
    dialogs::follow_pointer(app, point);
    DockState& d = app.dock;
    if (!d.pane_drag && d.header_press && d.header_press->point.distance(point) >= kDragThreshold)
        d.pane_drag = PaneDrag{d.header_press->pane, d.header_press->panel, point, std::nullopt, std::nullopt};
    if (d.pane_drag) {
        const DockDropTarget found = app.dock_drop_target_at(point, d.pane_drag->panel != PanelId::Canvas);
        d.pane_drag->cursor = point;
        d.pane_drag->target = found.target;
        d.pane_drag->preview = found.preview;
    }
    if (d.floating_drag) {
        const PanelId panel = d.floating_drag->panel;
        d.floating_drop_target = app.dock_drop_target_at(point, panel != PanelId::Canvas);
        for (const auto& entry : d.floating) {
            if (entry.panel != panel) continue;
            const DockRect moved{point.x - d.floating_drag->offset.x, point.y - d.floating_drag->offset.y,
                                 entry.rect.width, entry.rect.height};
            d.set_floating_rect(panel, moved, window_viewport(app));
            break;
        }
    }
    return app.finish_update();
}

// The pointer release: a title press or a floating drag with a target docks
// its panel there; a dragged divider is saved now. The follow-up
// DockEndDrags clears whatever drag state is left. A dialog card's drag
// ends here too.
ui::Task dock(App& app, msg::DockFloatingDropped&) {
    dialogs::end_drag(app);
    DockState& d = app.dock;
    const bool dirty = std::exchange(d.layout_dirty, false);
    bool dropped = false;
    if (const auto press = std::exchange(d.header_press, std::nullopt)) {
        const auto drag = std::exchange(d.pane_drag, std::nullopt);
        if (drag && drag->pane == press->pane && drag->target) dropped = d.drop_pane(drag->pane, *drag->target);
    }
    const auto floating = std::exchange(d.floating_drag, std::nullopt);
    if (floating) {
        const DockDropTarget target = std::exchange(d.floating_drop_target, DockDropTarget{});
        if (target.target) d.drop_floating(floating->panel, *target.target);
    }
    // A floating drag moved its panel even when it did not dock it.
    if (floating || dropped || dirty) app.persist_dock_layout();
    // A dialog preview waits for the left button's release.
    if (app.filter_preview_pending) dialogs::refresh_live_preview(app);
    return ui::Task::done(msg::DockEndDrags{});
}

ui::Task dock(App& app, msg::DockEndDrags&) {
    DockState& d = app.dock;
    d.pane_drag.reset();
    d.header_press.reset();
    d.floating_drag.reset();
    d.floating_drop_target = {};
    return app.finish_update();
}

ui::Task dock(App& app, msg::WindowResized& m) {
    app.settings.window.width = m.width;
    app.settings.window.height = m.height;
    app.dock.clamp_floating_rects(window_viewport(app));
    app.relayout_dock();
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockToggleFlyout& m) {
    if (app.dock.flyout == m.panel) app.dock.flyout.reset();
    else app.dock.flyout = m.panel;
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockCloseFlyout&) {
    app.dock.flyout.reset();
    return app.finish_update();
}

ui::Task dock(App& app, msg::DockShowHiddenPanel& m) {
    if (app.dock.unhide_panel(m.panel)) {
        app.relayout_dock();
        app.persist_dock_layout();
    }
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Dock& m) {
    return std::visit([&](auto& message) { return dock(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
