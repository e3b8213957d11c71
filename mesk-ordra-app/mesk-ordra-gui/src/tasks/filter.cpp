/*
 * Filters the active layer by one of two paths, chosen by its pixel count. A small layer is
 * filtered within the call. For a large one a job is built first, run by a task, and its pixels
 * are committed in the finishing step to the document found by serial. Both paths mark the
 * composite and panels and end by rendering, and the checked form reports its outcome through the
 * caller's callback.
 */
#include "tasks/filter.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "tasks/run.hpp"

#include <mesk/engine_api/filter_job.hpp>
#include <mesk/ui/task.hpp>

#include <nlohmann/json.hpp>

#include <memory>

namespace mesk::ordra_gui::tasks {

// An active index past the last layer counts as not large, which sends the callers down the direct
// path.
bool active_layer_runs_as_task(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    const auto& layer = doc.layers[doc.active_layer];
    // Widened before multiplying: 65536 × 65536 would wrap to 0 in 32 bits. A 1024 × 1024 layer is
    // exactly at the limit and runs as a task.
    return std::uint64_t{layer.width} * layer.height >= kFilterTaskPixels;
}

namespace {

// The end of a filter on the window's thread: the layer is shown again. A
// filter that changed the layer recorded its own entry, one that changed
// nothing recorded none, and the unsaved mark follows the history.
void filtered(DocumentTab& tab, bool /*changed*/) { tab.composite_marked = tab.panels_marked = true; }

ui::Task filter_as_task(App& app, std::string_view id, const nlohmann::json& params, bool checked,
                        FilterEnded ended, std::string label) {
    DocumentTab& tab = app.active_tab();
    // Strokes still finishing belong to the layer before the filter.
    tab.engine.apply_all_finished_strokes();
    auto job = engine_api::active_layer_filter_job(tab.engine, id, params, checked);
    // A refused job starts no task: the callback hears the error at once, within this call.
    if (!job) {
        if (ended) ended(app, tab, std::unexpected(job.error()));
        return app.finish_update();
    }
    app.invalidate_composite();
    app.invalidate_panels();
    const std::uint64_t serial = tab.serial;
    // Shared because the work reads the job and the commit needs it again afterwards.
    auto shared = std::make_shared<const engine_api::FilterJob>(std::move(*job));
    TaskSpec spec{TaskKind::Filter, std::move(label), serial, true};
    return start(app, std::move(spec), [shared, serial, ended = std::move(ended)] {
        auto result = std::make_shared<std::expected<std::optional<PixelBytes>, std::string>>(
            engine_api::run_filter_job(*shared));
        return done([shared, serial, result, ended](App& a) -> ui::Task {
            DocumentTab* target = a.document_by_serial(serial);
            if (!target) return a.finish_update();
            // Three outcomes: an error, no pixels (the filter changed nothing, so this stays
            // false), or new pixels to commit.
            std::expected<bool, std::string> changed = false;
            if (!*result) {
                changed = std::unexpected(result->error());
            } else if (**result) {
                engine_api::commit_filter_job(target->engine, *shared, std::move(***result));
                changed = true;
            }
            // Tests whether there was no error, not whether the layer changed: a result of false
            // marks the tab as well.
            if (changed) filtered(*target, *changed);
            if (ended) ended(a, *target, changed);
            return handlers::render_now(a);
        });
    });
}

}  // namespace

ui::Task filter_active_layer(App& app, std::string_view id, const nlohmann::json& params) {
    DocumentTab& tab = app.active_tab();
    if (active_layer_runs_as_task(tab)) return filter_as_task(app, id, params, false, {}, "Applying the filter");
    if (tab.engine.document.active_layer >= tab.engine.document.layers.size()) return app.finish_update();
    tab.engine.apply_filter_to_active_layer(id, params);
    filtered(tab, true);
    return handlers::render_now(app);
}

// The callback runs before the render on either path, so what it changes in the document is there
// when the frame is drawn. It may be empty.
ui::Task filter_active_layer_checked(App& app, std::string_view id, const nlohmann::json& params, FilterEnded ended,
                                     std::string label) {
    DocumentTab& tab = app.active_tab();
    if (active_layer_runs_as_task(tab)) return filter_as_task(app, id, params, true, std::move(ended), std::move(label));
    const auto changed = tab.engine.try_apply_filter_to_active_layer(id, params);
    if (changed) filtered(tab, *changed);
    if (ended) ended(app, tab, changed);
    return handlers::render_now(app);
}

}  // namespace mesk::ordra_gui::tasks
