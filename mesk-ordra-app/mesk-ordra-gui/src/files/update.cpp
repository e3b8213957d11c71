// The road of a file: the Open, Save As and Export dialogs with the one
// operation waiting for them, what the chosen path leads to (open, save,
// export, import), and new, switched and closed documents.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "messages/files.hpp"
#include "messages/ticks.hpp"

#include "document/document_tab.hpp"
#include "document/file_operations.hpp"
#include "document/open_file.hpp"
#include "document/open_task.hpp"
#include "files/brush_import.hpp"
#include "files/dialogs.hpp"
#include "files/export_job.hpp"
#include "files/imports.hpp"
#include "files/save_checks.hpp"
#include "files/save_task.hpp"
#include "menus/command_rows.hpp"
#include "tasks/run.hpp"

#include <mesk/engine_api/vector_layers.hpp>
#include <mesk/io/layer_io.hpp>
#include <mesk/io/svg_import.hpp>
#include <mesk/support/files.hpp>
#include <mesk/support/large_buffer.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/memory.hpp>
#include <mesk/support/progress.hpp>
#include <mesk/support/text.hpp>
#include <mesk/vector/rasterize.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <system_error>

namespace mesk::ordra_gui::files {

using namespace std::chrono_literals;
using Op = PendingFileOp::Kind;

namespace {

// SVG files larger than this are refused before they are read.
constexpr std::uint64_t kMaxSvgBytes = 256ull << 20;

// Meant for messages and logs: bytes that are not valid UTF-8 are replaced, so the result may not
// lead back to the file.
std::string path_text(const std::filesystem::path& path) {
    return text::from_utf8_lossy(std::string_view(path.native()));
}

std::optional<std::string> file_name_text(const std::filesystem::path& path) {
    // A path such as "/" or one ending in a separator has no file name; the callers choose their
    // own substitute.
    if (!path.has_filename()) return std::nullopt;
    return text::from_utf8_lossy(std::string_view(path.filename().native()));
}

// Completes a name typed without an extension and starts the save. For a document that lives in
// "cat.psd", the answer "dog" becomes "dog.psd"; a document without a path, or whose own extension
// is empty or not valid UTF-8, gets "mesk".
ui::Task save_as_result(App& app, std::filesystem::path path, bool close_after_save) {
    if (!file_extension(path) || file_extension(path)->empty()) {
        std::string ext = "mesk";
        if (const auto& current = app.active_tab().path)
            if (auto own = file_extension(*current); own && !own->empty() && text::is_valid_utf8(*own)) ext = *own;
        // The += operator extends the last component, where /= would add a new one.
        path += "." + ext;
    }
    return start_save(app, std::move(path), "Save As", close_after_save);
}

ui::Task export_result(App& app, const std::filesystem::path& path) {
    const auto ext = file_extension(path);
    // The dialog does not force an extension, so it is checked here, before any pixels are
    // rendered or copied.
    if (!ext || !is_flat_picture_extension(*ext)) {
        log::error(kAppLogTarget, "Failed to export: unsupported raster file extension");
        show_status(app, "Export requires a supported raster file extension", 6s, true);
        return app.finish_update();
    }
    DocumentTab& tab = app.active_tab();
    // The composite has to be brought up to date before its pixels are copied below, or the export
    // could miss the latest edits.
    tab.render_composite_region();
    const auto& doc = tab.engine.document;
    const std::string name = file_name_text(path).value_or(std::string(export_name_fallback()));
    show_status(app, fmt::format("Exporting {}…", name), 30s, false);
    // The export works on its own copy: the canvas goes on changing meanwhile.
    PixelBytes pixels;
    if (tab.composite_pixels) tab.composite_pixels->read([&](std::span<const std::uint8_t> px) { pixels.assign_bytes(px); });
    return export_task(app, tab.serial, std::move(pixels), doc.width, doc.height, path, *ext);
}

// Runs with the App once the picture has been read, which may be long after the file was chosen.
// The document is therefore looked up by serial: tab indices shift when others close, and the
// document itself may be gone, in which case the layer is dropped without a message.
ui::Task add_imported_image(App& app, std::uint64_t serial, const std::filesystem::path& path,
                            std::expected<protocol::Layer, std::string> layer) {
    if (!layer) {
        log::error(kAppLogTarget, "Failed to import {}: {}", path_text(path), layer.error());
        show_status(app, fmt::format("Import failed: {}", layer.error()), 6s, true);
        return app.finish_update();
    }
    DocumentTab* found = app.document_by_serial(serial);
    if (!found) return app.finish_update();
    DocumentTab& tab = *found;
    const std::uint32_t w = layer->width, h = layer->height;
    const std::string name = file_name_text(path).value_or(layer->name);
    const std::uint64_t id = tab.engine.add_layer_with_pixels(layer->name, std::move(layer->pixels), w, h);
    // The new layer becomes the active one, so the next edit goes to the imported picture.
    tab.engine.set_active_layer(id);
    tab.note_change();
    tab.composite_marked = tab.panels_marked = true;
    const auto& doc = tab.engine.document;
    // Only an exact match of both sides gets the plain message. A 4000x3000 picture on a 1920x1080
    // canvas is still imported, with both sizes named in the status.
    if (w == doc.width && h == doc.height)
        show_status(app, fmt::format("Imported {}", name), 6s, false);
    else
        show_status(app,
                    fmt::format("Imported {} ({}x{}) — canvas is {}x{}, image is cropped to canvas bounds", name, w, h,
                                doc.width, doc.height),
                    6s, true);
    return handlers::render_now(app);
}

// The document an import works on takes no edits until its layers come in.
tasks::TaskSpec import_spec(const App& app, const std::filesystem::path& path) {
    const std::string name = file_name_text(path).value_or(std::string("the file"));
    return tasks::TaskSpec{TaskKind::Import, fmt::format("Importing {}", name), app.active_tab().serial, true};
}

// The picture is read off the window's thread; it becomes the active layer
// of the document it was chosen for.
ui::Task import_image_result(App& app, const std::filesystem::path& path) {
    // Taken now, because another tab may be active by the time the picture has been read.
    const std::uint64_t serial = app.active_tab().serial;
    return tasks::start(app, import_spec(app, path), [path, serial] {
        // Shared so that the completion closure can be copied, and can move the layer out although
        // the closure is not mutable. The completion must run only once for that reason.
        auto layer = std::make_shared<std::expected<protocol::Layer, std::string>>(io::load_image(path));
        return tasks::done([path, serial, layer](App& a) { return add_imported_image(a, serial, path, std::move(*layer)); });
    });
}

// "<name>.svg" in the folder, or "<name> 2.svg", "<name> 3.svg", ... so that
// a shape of the same name is never replaced.
std::filesystem::path free_shape_path(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path candidate = folder / file.filename();
    const std::string stem = file.stem().string();
    const std::string ext = file.extension().string();
    // The status of the link itself is asked for, so a link that points nowhere also counts as a
    // taken name. With "star.svg" and "star 2.svg" present the loop ends at "star 3.svg".
    for (unsigned n = 2; std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found;
         ++n)
        candidate = folder / fmt::format("{} {}{}", stem, n, ext);
    return candidate;
}

// What an SVG import reads and draws off the window's thread: the file's
// bytes and its vector layers, drawn.
struct ReadSvg {
    // Kept after parsing: the completion writes these bytes to the shapes folder and hands them to
    // the engine with the layers.
    std::vector<std::uint8_t> bytes;
    std::vector<protocol::Layer> layers;
};

// Does the slow part of an SVG import without touching the App. Failures are logged here with the
// path and returned as text, which add_imported_svg then shows in the status bar.
std::expected<ReadSvg, std::string> read_svg(const std::filesystem::path& path) {
    ReadSvg read;
    auto bytes = mesk::files::read_file(path, kMaxSvgBytes);
    if (!bytes) {
        log::error(kAppLogTarget, "Failed to read SVG file {}: {}", path_text(path), bytes.error());
        return std::unexpected(std::move(bytes.error()));
    }
    read.bytes = std::move(*bytes);
    auto layers = io::import_svg(read.bytes);
    if (!layers) {
        log::error(kAppLogTarget, "Failed to import SVG {}: {}", path_text(path), layers.error());
        return std::unexpected(std::move(layers.error()));
    }
    for (auto& layer : *layers) {
        const auto* shapes = layer.data.shapes();
        const bool group = layer.layer_type == protocol::LayerType::Group;
        // Groups are kept although they have no shapes of their own to draw; any other layer must
        // be a vector layer with at least one shape, or it is left out.
        if (!group && (layer.layer_type != protocol::LayerType::Vector || !shapes || shapes->empty())) continue;
        // Cancel is noticed between layers, before the next buffer is allocated; a layer already
        // being drawn is finished first.
        if (progress::stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
        // The reader makes no pixels (it has booked them against the picture
        // budget): the layer comes in drawn on a transparent buffer of its size.
        layer.pixels = large_buffer::make(static_cast<std::size_t>(std::uint64_t{layer.width} * layer.height * 4), 0);
        // A group keeps its transparent buffer, and only layers with shapes are drawn into theirs.
        if (!group) vector::rasterize_vector_shapes(layer);
        read.layers.push_back(std::move(layer));
    }
    return read;
}

// Brings a finished SVG import into its document and into the Custom Shapes library. The order
// matters: the file is copied before the library is refreshed, and the shapes are counted before
// the layers move into the engine. A failed copy does not stop the import; it only changes the
// wording of the status.
ui::Task add_imported_svg(App& app, std::uint64_t serial, const std::filesystem::path& path,
                          std::expected<ReadSvg, std::string> read) {
    if (!read) {
        show_status(app, fmt::format("SVG import failed: {}", read.error()), 6s, true);
        return app.finish_update();
    }
    DocumentTab* found = app.document_by_serial(serial);
    if (!found) return app.finish_update();
    DocumentTab& tab = *found;
    auto& library = tab.engine.custom_shapes;
    bool copied = false;
    if (path.has_filename()) {
        std::error_code ec;
        // The error is not looked at here: if the folder could not be made, the write below fails
        // and copied stays false.
        std::filesystem::create_directories(library.folder, ec);
        const auto target = free_shape_path(library.folder, path.filename());
        copied = static_cast<bool>(mesk::files::atomic_write(target, read->bytes));
    }
    // Counts shapes, not layers: two layers with three and four shapes are reported as 7.
    std::size_t total = 0;
    for (const auto& layer : read->layers)
        if (const auto* shapes = layer.data.shapes()) total += shapes->size();
    // A translucent group comes as a layer of its own: the file's layers are
    // one step, which one undo takes back.
    // A file that comes as one layer is named as any added layer is.
    if (!read->layers.empty()) {
        // The label is built before the call below, which moves away the layers it takes the name
        // from.
        std::string label =
            read->layers.size() == 1 ? fmt::format("Add Layer: {}", read->layers.front().name) : "Import SVG";
        engine_api::add_vector_layers(tab.engine, std::move(read->layers), read->bytes, std::move(label));
    }
    // The library rereads first, then the App's own list is rebuilt from it as a whole, so the
    // copied file appears in both.
    library.refresh();
    app.custom_shape_list.clear();
    for (const auto& shape : library.shapes) app.custom_shape_list.emplace_back(shape.name, shape.svg);
    tab.note_change();
    tab.composite_marked = tab.panels_marked = true;
    if (total > 0)
        show_status(app,
                    fmt::format("Imported {} SVG shapes{}", total,
                                copied ? " and added it to Custom Shapes" : " (Custom Shapes catalog copy failed)"),
                    5s, false);
    else
        show_status(app, "No vector shapes found in the SVG file", 6s, true);
    return handlers::render_now(app);
}

// Remembers the document by serial before the worker starts, so a switch of tabs during the read
// does not redirect the layers.
ui::Task import_svg_result(App& app, const std::filesystem::path& path) {
    const std::uint64_t serial = app.active_tab().serial;
    return tasks::start(app, import_spec(app, path), [path, serial] {
        auto read = std::make_shared<std::expected<ReadSvg, std::string>>(read_svg(path));
        return tasks::done([path, serial, read](App& a) { return add_imported_svg(a, serial, path, std::move(*read)); });
    });
}

// The file opens off the window's thread; its tab joins when it is ready.
ui::Task open_result(App& app, const std::filesystem::path& path) { return start_open(app, path); }

// The document a bound answer is for, made active when another one is; false
// (with a word in the window) when it has closed meanwhile.
bool reach_document(App& app, const PendingFileOp& op) {
    // Open and brush imports carry no serial, as they do not depend on a document, and go straight
    // through.
    if (!op.document_serial) return true;
    const auto& docs = app.documents;
    // Searched by serial because an index taken when the dialog opened may now name another tab.
    const auto it = std::ranges::find_if(docs, [&](const DocumentTab& t) { return t.serial == *op.document_serial; });
    if (it == docs.end()) {
        const std::string_view nothing = op.kind == Op::SaveAs   ? "nothing was saved"
                                         : op.kind == Op::Export ? "nothing was exported"
                                         : op.kind == Op::SkyPicture ? "nothing was changed"
                                                                 : "nothing was imported";
        log::warn(kAppLogTarget, "The file dialog's document has closed; {}", nothing);
        show_status(app, fmt::format("The document closed while the file dialog was open; {}", nothing), 8s, true);
        // A close that waited for this Save As names a tab that may be another one now.
        app.pending_close.reset();
        return false;
    }
    const auto index = static_cast<std::size_t>(it - docs.begin());
    // The operations that follow work on active_tab(), so the document the dialog was opened for
    // has to be the active one.
    if (index != app.active_document) activate_document(app, index);
    return true;
}

// Starts an operation on the active document.
PendingFileOp bound_op(App& app, Op kind, bool close_after_save = false) {
    return PendingFileOp{kind, close_after_save, app.active_tab().serial};
}

}  // namespace

// A filled pending_file_op means that a dialog is waiting, and every road to a dialog checks it
// first. It is filled before the dialog task is returned and emptied by the FileDialogResult
// handler, so an answer is matched with exactly one operation.
ui::Task handle(App& app, msg::ShowOpenDialog&) {
    if (app.pending_file_op) return ui::Task::none();
    app.pending_file_op = PendingFileOp{Op::Open};
    return dialog_task(open_dialog_request());
}

// The slot is filled only in the branches that also return a dialog. Filling it for an unhandled
// kind would block later file dialogs, since no answer would come to empty it.
ui::Task begin_file_op(App& app, PendingFileOp::Kind kind) {
    if (app.pending_file_op) return ui::Task::none();
    switch (kind) {
    case Op::ImportImage: app.pending_file_op = bound_op(app, kind); return dialog_task(import_image_dialog_request());
    case Op::ImportSvg: app.pending_file_op = bound_op(app, kind); return dialog_task(import_svg_dialog_request());
    case Op::ImportBrushes:
        // Brushes do not belong to a document, so the operation stays unbound and survives the
        // closing of the tab.
        app.pending_file_op = PendingFileOp{kind};
        return dialog_task(import_brushes_dialog_request());
    case Op::SkyPicture: app.pending_file_op = bound_op(app, kind); return dialog_task(sky_picture_dialog_request());
    default: return ui::Task::none();
    }
}

ui::Task handle(App& app, msg::RequestOpen&) {
    msg::ShowOpenDialog open;
    return handle(app, open);
}

ui::Task handle(App& app, msg::ShowExportDialog&) {
    if (app.pending_file_op) return ui::Task::none();
    // Bound to the active document, so the answer exports this one even if another tab is active
    // by then.
    app.pending_file_op = bound_op(app, Op::Export);
    return dialog_task(export_dialog_request());
}

// Prepares the proposal of the Save As dialog. For a document at /art/cat.psd it offers psd, the
// name "cat" and the folder /art; an extension given by the caller goes before the document's own.
// A document without a path is offered as "Untitled" in mesk, unless the caller names an
// extension.
ui::Task show_save_as(App& app, bool close_after_save, std::optional<std::string> extension) {
    if (app.pending_file_op) return ui::Task::none();
    app.pending_file_op = bound_op(app, Op::SaveAs, close_after_save);
    const auto& path = app.active_tab().path;
    std::string ext = extension.value_or("mesk");
    std::string name = "Untitled";
    std::optional<std::filesystem::path> folder;
    if (path) {
        if (auto own = file_extension(*path); !extension && own && !own->empty()) ext = *own;
        const std::string stem = path->stem().string();
        // A stem that is not valid UTF-8 cannot be shown as text, so the name stays "Untitled".
        if (path->has_stem() && text::is_valid_utf8(stem)) name = stem;
        if (path->has_parent_path()) folder = path->parent_path();
    }
    return dialog_task(save_as_dialog_request(ext, std::move(name), std::move(folder)));
}

ui::Task handle(App& app, msg::SaveAs&) {
    // The Unsaved Changes prompt's Save may have started this Save As for
    // the document it asks about, which is the active one.
    const auto pending = std::exchange(app.pending_file_op, std::nullopt);
    // Any other waiting operation gets its slot back, and this request is dropped. The slot had to
    // be emptied first because show_save_as refuses while it is filled.
    if (pending && (pending->kind != Op::SaveAs || !pending->close_after_save)) {
        app.pending_file_op = pending;
        return ui::Task::none();
    }
    // A record that got this far is a Save As with close_after_save set, so its mere presence
    // carries that wish over to the new dialog.
    return show_save_as(app, pending.has_value(), std::nullopt);
}

// The single place where a dialog's answer meets the operation that waited for it. The operation's
// document is made active before the branch is chosen, and what follows may be a task of its own,
// such as a save or an import.
ui::Task handle(App& app, msg::FileDialogResult& m) {
    // A cancelled dialog also calls off the close that may have been waiting for a Save As, so the
    // document stays open.
    if (!m.path) {
        app.pending_file_op.reset();
        app.pending_close.reset();
        return app.finish_update();
    }
    // Emptied before the operation runs, so that what it leads to can open a file dialog again.
    const auto op = std::exchange(app.pending_file_op, std::nullopt);
    if (!op) {
        log::warn(kAppLogTarget, "Ignoring file dialog result without a pending operation");
        return app.finish_update();
    }
    if (!reach_document(app, *op)) return app.finish_update();
    switch (op->kind) {
    case Op::Open: return open_result(app, *m.path);
    case Op::SaveAs: return save_as_result(app, std::move(*m.path), op->close_after_save);
    case Op::Export: return export_result(app, *m.path);
    case Op::ImportImage: return import_image_result(app, *m.path);
    case Op::ImportSvg: return import_svg_result(app, *m.path);
    // The name only decides how the file is parsed and labelled, so an altered text is harmless
    // here; without a name the file is read as an ABR set.
    case Op::ImportBrushes: return brush_import_task(*m.path, file_name_text(*m.path).value_or(std::string()));
    case Op::SkyPicture: return menus::replace_sky(app, *m.path);
    }
    return app.finish_update();
}

// Falls back to Save As when the document has no file yet. Otherwise the checks run before
// start_save, and when one opens a question nothing is written until it has been answered.
ui::Task handle(App& app, msg::Save&) {
    if (!app.active_tab().path) {
        msg::SaveAs save_as;
        return handle(app, save_as);
    }
    if (ask_before_saving(app, false)) return app.finish_update();
    return start_save(app, *app.active_tab().path, "Save");
}

ui::Task handle(App& app, msg::OpenFile& m) {
    if (!m.result) {
        log::error(kAppLogTarget, "Failed to open file: {}", m.result.error());
        show_status(app, fmt::format("Could not open the file: {}", m.result.error()), 10s, true);
        return app.finish_update();
    }
    return open_result(app, *m.result);
}

// Room is checked before the engine is created, at 4 bytes a pixel for three copies: 8000 x 6000
// pixels ask for 576,000,000 bytes. When the check or the creation fails, no tab is added and the
// active document stays the same, though the welcome screen is already hidden.
ui::Task handle(App& app, msg::NewDocument& m) {
    app.show_welcome = false;
    // The window keeps two copies of the composite and makes a third on the way.
    if (auto room = memory::Account::process().check(std::uint64_t{m.width} * m.height * 4 * 3,
                                                     fmt::format("A new document of {} × {} pixels", m.width, m.height));
        !room) {
        show_status(app, fmt::format("Could not create the document: {}", room.error()), 10s, true);
        return app.finish_update();
    }
    auto engine = engine_api::Engine::create("Untitled", m.width, m.height, true);
    if (!engine) {
        log::error(kAppLogTarget, "Failed to create a document: {}", engine.error());
        show_status(app, fmt::format("Could not create the document: {}", engine.error()), 10s, true);
        return app.finish_update();
    }
    // A text drag or a text being typed on the document left behind ends
    // as its step.
    app.finish_inline_text_edit();
    app.documents.push_back(DocumentTab::from_document(std::move(*engine), "Untitled", std::nullopt, false));
    // Set before the calls below, because the brush colour goes to active_tab(), which must
    // already be the new document.
    app.active_document = app.documents.size() - 1;
    app.apply_clone_settings_to_document();
    app.sync_brush_to_document();
    app.active_tab().engine.set_brush_color(app.primary_color);
    // This state belongs to the App rather than to a tab, so it is cleared here to keep it from
    // carrying over to the new document.
    app.clone_message.reset();
    app.clone_pick_armed = false;
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task handle(App& app, msg::SwitchDocument& m) {
    // The index comes with the message and may be out of date; one past the end is ignored.
    if (m.index >= app.documents.size()) return app.finish_update();
    // The previewed layer gets its own pixels back before the active document changes, and the
    // filter's settings are dropped with the preview.
    if (app.layer_preview_stash && app.restore_layer_preview()) {
        app.filter_preview_on = false;
        app.selected_filter = FilterDialogKind::None;
        app.filter_params.reset();
        app.invalidate_composite();
    }
    activate_document(app, m.index);
    if (app.open_dialog.kind == DialogKind::OpenDocuments) app.open_dialog = DialogKind{};
    return app.finish_update();
}

ui::Task handle(App& app, msg::CloseDocument& m) {
    if (m.index >= app.documents.size()) return app.finish_update();
    if (app.layer_preview_stash && app.restore_layer_preview()) app.invalidate_composite();
    app.filter_preview_on = false;
    // A document with unsaved changes is brought to the front so that the prompt asks about the
    // one in view. pending_close remembers it, and the closing goes on only from the answer; any
    // other document closes at once.
    if (app.documents[m.index].unsaved()) {
        app.active_document = m.index;
        // The active index was set directly, without activate_document, so the full upload and the
        // selection refresh are requested by hand.
        app.active_tab().full_upload = true;
        app.active_tab().selection_dirty = true;
        app.pending_close = m.index;
        app.open_dialog = DialogKind::UnsavedChanges;
        app.invalidate_panels();
        return app.finish_update();
    }
    close_document(app, m.index);
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::files

namespace mesk::ordra_gui::handlers {

// The visitor picks the files::handle overload by message type, so every alternative of
// group::Files needs one, or this does not compile. Messages are passed as non-const references,
// which lets a handler move data out of them, as Save As does with the chosen path.
ui::Task handle(App& app, group::Files& m) {
    return std::visit([&](auto& message) { return files::handle(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
