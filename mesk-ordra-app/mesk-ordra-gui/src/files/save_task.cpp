#include "files/save_task.hpp"

#include "app/app.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "tasks/run.hpp"

#include <mesk/engine_api/save_source.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace mesk::ordra_gui::files {

namespace {

std::optional<std::size_t> index_of(const App& app, std::uint64_t serial) {
    const auto& docs = app.documents;
    const auto it = std::ranges::find_if(docs, [&](const DocumentTab& t) { return t.serial == serial; });
    if (it == docs.end()) return std::nullopt;
    return static_cast<std::size_t>(it - docs.begin());
}

void show_save_failure(App& app, std::string operation, const std::filesystem::path& path, std::string error) {
    log::error(kAppLogTarget, "Failed to save: {}", error);
    app.save_failure = SaveFailure{std::move(operation), path, std::move(error), suggested_copy_path(path)};
    app.open_dialog = DialogKind::SaveError;
}

}  // namespace

ui::Task start_save(App& app, std::filesystem::path path, std::string operation, bool then_close) {
    DocumentTab& tab = app.active_tab();
    if (const RunningTask* task = tasks::task_of_document(app, tab.serial); task && task->holds_document) {
        tasks::show_busy(app, *task);
        return app.finish_update();
    }
    auto writer = document_writer(path);
    if (!writer) {
        show_save_failure(app, std::move(operation), path, std::move(writer.error()));
        return app.finish_update();
    }
    // Saving while a Move or Free Transform box floats would write the layer
    // with the hole the lift left: the box is put down first, and strokes
    // still finishing belong to the document that is saved.
    if (tab.transform) app.apply_running_transform();
    // A text being typed ends as its own step first (a new box left empty
    // goes), so the file, the history and the unsaved mark agree.
    app.finish_inline_text_edit();
    tab.engine.apply_all_finished_strokes();
    // A live filter preview is not the document: its layer is written as it
    // is, and nothing writes the preview's pixels back while the file is read.
    if (app.layer_preview_stash && app.layer_preview_stash->document == app.active_document) {
        app.restore_layer_preview();
        app.filter_preview_on = false;
        app.filter_preview_pending = false;
        app.invalidate_composite();
    }
    // The writer reads the layers in place: the document takes no edits
    // until the task has ended.
    auto source = std::make_shared<const engine_api::SaveSource>(engine_api::save_source(tab.engine));
    // The close that asked for this save waits for it, whatever else is
    // asked meanwhile.
    const bool closing_this = then_close && app.pending_close.has_value();
    if (then_close) app.pending_close.reset();
    if (app.open_dialog.kind == DialogKind::UnsavedChanges || app.open_dialog.kind == DialogKind::SaveError)
        app.open_dialog = DialogKind{};
    const std::string name = text::from_utf8_lossy(std::string_view((path.has_filename() ? path.filename() : path).native()));
    const std::uint64_t serial = tab.serial;
    tasks::TaskSpec spec{TaskKind::Save, fmt::format("Saving {}", name), serial, true};
    return tasks::start(app, std::move(spec),
                        [source, writer = std::move(*writer), path = std::move(path), operation = std::move(operation),
                         serial, then_close, closing_this]() {
                            auto written = writer(*source);
                            auto done = tasks::done([written, path, operation, serial, then_close,
                                                     closing_this](App& a) -> ui::Task {
                                const auto index = index_of(a, serial);
                                if (!index) return a.finish_update();
                                if (!written) {
                                    if (*index != a.active_document) activate_document(a, *index);
                                    show_save_failure(a, operation, path, written.error());
                                    return a.finish_update();
                                }
                                log::info(kAppLogTarget, "{}: saved to {}", operation, path.string());
                                mark_document_saved(a, *index, path);
                                if (then_close) {
                                    if (closing_this) {
                                        if (*index != a.active_document) activate_document(a, *index);
                                        a.pending_close = *index;
                                    }
                                    ui::Task next = request_close(a);
                                    if (!next.is_none()) return next;
                                }
                                return a.finish_update();
                            });
                            // The file is in place: the document is saved,
                            // even when Cancel came after the last moment.
                            done->applies_after_stop = written.has_value();
                            return done;
                        });
}

}  // namespace mesk::ordra_gui::files
