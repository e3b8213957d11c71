/*
 * Runs work on the active document as a task that holds it, in two steps: the work hands back a
 * function, and the finishing step calls that function on the document, found again by its serial
 * because the tab may have moved or gone.
 */
#include "tasks/document_work.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "tasks/run.hpp"

#include <mesk/ui/task.hpp>

namespace mesk::ordra_gui::tasks {

ui::Task run_on_active_document(App& app, std::string label, DocumentWork work) {
    DocumentTab& tab = app.active_tab();
    // Strokes still finishing belong to the document before the work.
    tab.engine.apply_all_finished_strokes();
    app.invalidate_composite();
    app.invalidate_panels();
    const std::uint64_t serial = tab.serial;
    TaskSpec spec{TaskKind::Filter, std::move(label), serial, true};
    return start(app, std::move(spec), [serial, work = std::move(work)] {
        PutIn put_in = work();
        return done([serial, put_in = std::move(put_in)](App& a) -> ui::Task {
            DocumentTab* target = a.document_by_serial(serial);
            // An empty function would throw if called, so it ends here like a closed document.
            if (!target || !put_in) return a.finish_update();
            return put_in(a, *target);
        });
    });
}

}  // namespace mesk::ordra_gui::tasks
