// Undo and redo.
#include "handlers.hpp"

namespace mesk::ordra_gui::handlers {

namespace {
ui::Task step(App& app, bool undo) {
    if (app.documents.empty()) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    // Strokes that finished in the background are recorded first, so an undo
    // right after a stroke undoes that stroke.
    tab.document.apply_finished_strokes();
    if (undo) tab.document.undo();
    else tab.document.redo();
    app.render_composite_region();
    app.panel_cache_refresh();
    return app.finish_update();
}
}  // namespace

ui::Task history(App& app, msg::Undo&) { return step(app, true); }
ui::Task history(App& app, msg::Redo&) { return step(app, false); }

}  // namespace mesk::ordra_gui::handlers
