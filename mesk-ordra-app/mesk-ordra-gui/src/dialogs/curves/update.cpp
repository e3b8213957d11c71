/*
 * Carries out the Curves dialog's messages on App. Moving or adding a point changes only
 * app.curves_dialog_points; the layer is filtered when a Refresh, Preview, Reset or Apply message
 * arrives. The preview writes into the active layer itself, so the stash taken when Preview is
 * switched on is what allows it to be undone. Later previews and Apply first go back to the
 * unfiltered pixels, and Apply then drops the stash on success or restores the layer on failure.
 */
#include "dialogs/curves/update.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "dialogs/curves/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/kit/kit.hpp"
#include "document/document_tab.hpp"
#include "image_operations/image_operations.hpp"
#include "menus/command_rows.hpp"
#include "messages/ticks.hpp"
#include "panels/canvas/overlay.hpp"
#include "tasks/filter.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace mesk::ordra_gui::dialogs::curves {

namespace {

// The curve that changes nothing: at each of its five points the output equals the input. Reset
// copies it over the dialog's points.
const std::vector<std::pair<float, float>> kDiagonal{
    {0.0f, 0.0f}, {64.0f, 64.0f}, {128.0f, 128.0f}, {192.0f, 192.0f}, {255.0f, 255.0f}};

// Where the active picture shows in the window: in the canvas pane's
// viewport, which fills the pane's width below the document tabs.
std::optional<ui::Rect> picture_in_window(const App& app) {
    const auto pane = app.dock.pane_of(PanelId::Canvas);
    if (!pane || app.documents.empty()) return std::nullopt;
    const ui::Rect area = app.dock_area();
    // Until the dock has recorded a viewport, the size of the dock area stands in for it.
    const auto rects = app.dock.pane_rects(app.dock.last_viewport.value_or(area.size()));
    const auto found = rects.find(*pane);
    if (found == rects.end()) return std::nullopt;
    // The pane's rectangle is relative to the dock area, so the area's origin is added to get
    // window coordinates.
    const ui::Rect pane_rect = found->second.translated({area.x, area.y});
    const DocumentTab& tab = app.active_tab();
    const auto [vw, vh] = tab.viewport_size;
    canvas::CanvasProgram placement;
    placement.canvas_width = tab.engine.document.width;
    placement.canvas_height = tab.engine.document.height;
    placement.zoom = tab.zoom;
    placement.pan = {tab.pan_offset.first, tab.pan_offset.second};
    const auto [x, y, w, h] = placement.canvas_rect(vw, vh);
    // Measured up from the pane's bottom edge, which leaves out the tabs: with the bottom at 800
    // and a viewport 700 high, the viewport starts at y = 100.
    const ui::Rect viewport{pane_rect.x, pane_rect.bottom() - vh, vw, vh};
    // The picture's rectangle is relative to the viewport. Cutting it to the viewport keeps a
    // picture zoomed beyond the pane from counting where it cannot be seen.
    return ui::Rect{viewport.x + x, viewport.y + y, w, h}.intersection(viewport);
}

ui::Task render(App& app) {
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

// Goes back to the unfiltered pixels before it filters; otherwise each refresh would bend the
// result of the one before, and a curve lifting 128 to 160 would lift the 160 again. It uses the
// active tab, so callers check first that a document is open.
void preview(App& app) {
    app.revert_layer_preview();
    app.active_tab().engine.apply_filter_without_history("curves",
                                                         image_operations::curves_params(app.curves_dialog_points));
}

}  // namespace

std::pair<float, float> opening_offset(const App& app) {
    const auto picture = picture_in_window(app);
    // With no canvas pane or no document there is no picture to keep clear of, and the dialog
    // opens without an offset.
    if (!picture) return {0.0f, 0.0f};
    return offset_clear_of(dialog_room(app), {kCardWidth, kCardHeight}, *picture);
}

ui::Task update(App& app, msg::CurvesDialogMovePoint& m) {
    // An index past the end is ignored. Only the height changes, held to 0..255 (270 becomes 255);
    // x stays, so the points remain in order without a new sort.
    if (m.point < app.curves_dialog_points.size())
        app.curves_dialog_points[m.point].second = std::clamp(m.y, 0.0f, 255.0f);
    return app.finish_update();
}

ui::Task update(App& app, msg::CurvesDialogAddPoint& m) {
    auto& points = app.curves_dialog_points;
    points.emplace_back(m.x, m.y);
    // Keeps the points in ascending x; on equal x the new point lands after the older one. Indexes
    // behind it shift: x = 100 added to the diagonal becomes index 2, and the point at 128 moves
    // from 2 to 3.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return app.finish_update();
}

ui::Task update(App& app, msg::CurvesDialogRefresh&) {
    // With Preview off the edited points simply wait in App, and the layer is left alone.
    if (!app.curves_preview_on || app.documents.empty()) return ui::Task::none();
    preview(app);
    return render(app);
}

ui::Task update(App& app, msg::CurvesDialogPreview& m) {
    app.curves_preview_on = m.value;
    if (app.documents.empty()) return ui::Task::none();
    if (m.value) {
        // The filter runs only if the stash was taken, because preview() relies on it to get back
        // to the unfiltered pixels.
        if (app.stash_layer_preview()) preview(app);
    } else {
        app.restore_layer_preview();
    }
    return render(app);
}

ui::Task update(App& app, msg::CurvesDialogReset&) {
    app.curves_dialog_points = kDiagonal;
    msg::CurvesDialogRefresh refresh;
    // Reset passes through Refresh, so it touches the layer only while Preview is on.
    return update(app, refresh);
}

ui::Task update(App& app, msg::CurvesDialogApply&) {
    if (app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    if (!tab.engine.active_layer_is_paintable().first) return ui::Task::none();
    if (menus::filters_wait(tab)) {
        // The curve would change the pixels under the mask being painted, or
        // the layer around pixels floating in a box.
        app.restore_layer_preview();
        // Preview goes off together with the restore, so that a Refresh from a later point edit
        // does not filter the layer while it has to wait.
        app.curves_preview_on = false;
        app.curves_error = menus::why_filters_wait(tab, "Curves");
        return render(app);
    }
    // The real run must start from unfiltered pixels, or the curve would be applied on top of its
    // own preview.
    app.revert_layer_preview();
    const nlohmann::json params = image_operations::curves_params(app.curves_dialog_points);
    if (tasks::active_layer_runs_as_task(tab)) {
        // A large layer is filtered off the window's thread: the dialog
        // closes now, and a failure is said in the window when the work ends.
        app.layer_preview_stash.reset();
        app.curves_preview_on = false;
        app.curves_error.clear();
        end_drag(app);
        app.open_dialog = DialogKind{};
        return tasks::filter_active_layer_checked(
            app, "curves", params,
            [](App& a, DocumentTab&, const std::expected<bool, std::string>& applied) {
                if (applied) return;
                log::error(kAppLogTarget, "Curves apply failed: {}", applied.error());
                show_failure(a, "Curves failed: " + applied.error());
            },
            "Applying Curves");
    }
    const auto applied = tab.engine.try_apply_filter_to_active_layer("curves", params);
    if (!applied) {
        // The layer keeps its unfiltered pixels, and nothing is left to write
        // them back later over newer edits; the dialog stays to say why.
        log::error(kAppLogTarget, "Curves apply failed: {}", applied.error());
        app.restore_layer_preview();
        app.curves_preview_on = false;
        app.curves_error = applied.error();
        return render(app);
    }
    // The stash is given up only now that the filter has succeeded; the failure branch above still
    // needs it.
    app.layer_preview_stash.reset();
    app.curves_preview_on = false;
    app.curves_error.clear();
    // A false result is not an error: the tab is then not marked as changed, yet the dialog closes
    // as usual.
    if (*applied) tab.note_change();
    end_drag(app);
    app.open_dialog = DialogKind{};
    return render(app);
}

}  // namespace mesk::ordra_gui::dialogs::curves
