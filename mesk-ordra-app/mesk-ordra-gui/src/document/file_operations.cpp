/*
 * Picks the writer for a save path by its extension, suggests names for copies, and keeps the list
 * of open documents and the active index in step as documents are saved, switched and closed.
 * Saving and marking as saved are separate calls: the write returns a result and leaves the tab's
 * state alone, and the marking step then brings name, path, file stamp and history up to date.
 * Closing goes through one request function, which either closes the document waiting for an
 * answer or walks the unsaved ones before the window closes.
 */
#include "document/file_operations.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "document/open_file.hpp"
#include "painting/press.hpp"

#include <mesk/engine_api/save_source.hpp>
#include <mesk/io/picture_format.hpp>
#include <mesk/support/known_folders.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace mesk::ordra_gui {

namespace {

// A lookup that fails for another reason than a missing file, such as a folder that cannot be
// read, also counts as taken, because only not_found frees the name.
bool path_taken(const std::filesystem::path& path) {
    std::error_code ec;
    // A dangling link counts as taken: writing there would follow it.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// Falls back from the profile folder to the working directory, then to an empty path, which leaves
// the suggested name relative. The error_code overloads keep a failing lookup from throwing.
std::filesystem::path copy_folder() {
    std::error_code ec;
    if (auto home = known_folders::get(known_folders::Folder::Profile); home && std::filesystem::is_directory(*home, ec))
        return *home;
    auto cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path() : cwd;
}

}  // namespace

// Only chooses the format; nothing is written until the returned function is called. That function
// holds its own copy of the path, so it can outlive the caller's argument, and an unsupported
// extension is reported before any document is read.
std::expected<DocumentWriter, std::string> document_writer(const std::filesystem::path& path) {
    const auto ext = file_extension(path);
    if (!ext || ext->empty()) return std::unexpected(std::string("Save As requires a supported file extension"));
    if (*ext == "mesk") return DocumentWriter([path](const engine_api::SaveSource& s) { return engine_api::write_native(s, path); });
    if (*ext == "psd") return DocumentWriter([path](const engine_api::SaveSource& s) { return engine_api::write_psd(s, path); });
    if (*ext == "kra") return DocumentWriter([path](const engine_api::SaveSource& s) { return engine_api::write_kra(s, path); });
    if (is_flat_picture_extension(*ext))
        return DocumentWriter([path, flat = *ext](const engine_api::SaveSource& s) {
            return engine_api::write_flattened(s, path, flat);
        });
    return std::unexpected(fmt::format("Unsupported save extension: {}", *ext));
}

std::expected<void, std::string> save_document_to_path(std::vector<DocumentTab>& documents, std::size_t index,
                                                       const std::filesystem::path& path) {
    auto writer = document_writer(path);
    if (!writer) return std::unexpected(std::move(writer.error()));
    // An index past the end throws std::out_of_range here, after the extension was accepted.
    return (*writer)(engine_api::save_source(documents.at(index).engine));
}

bool is_flat_picture_extension(std::string_view extension) {
    // Built on the first call and kept for the rest of the run.
    static const std::vector<std::string> extensions = io::document_save_extensions();
    return std::ranges::find(extensions, extension) != extensions.end();
}

// Copies of copies do not pile up suffixes: "photo_copy_copy.psd" is cut back to "photo" and gives
// "photo_copy.psd", or "photo_copy2.psd" when that is taken. A numbered "photo_copy2.psd" does not
// end in the bare suffix, so it gives "photo_copy2_copy.psd".
std::filesystem::path suggested_copy_path(const std::filesystem::path& path) {
    std::string base = "untitled";
    if (path.has_filename()) {
        const std::string name = path.filename().string();
        // The stem: without the last extension; a dot-file is its own stem.
        const auto dot = name.rfind('.');
        std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
        if (text::is_valid_utf8(stem)) base = std::move(stem);
    }
    constexpr std::string_view kCopy = "_copy";
    while (base.size() >= kCopy.size() && base.ends_with(kCopy)) base.resize(base.size() - kCopy.size());
    while (!base.empty() && base.back() == '_') base.pop_back();
    // A name made only of suffixes and underscores, such as "_copy.psd", has nothing left by now.
    if (base.empty()) base = "untitled";
    std::string ext = "mesk";
    if (path.has_filename()) {
        const std::string name = path.filename().string();
        const auto dot = name.rfind('.');
        // A dot-file, a trailing dot or an extension that is not valid UTF-8 keeps "mesk".
        if (dot != std::string::npos && dot != 0 && dot + 1 < name.size() && text::is_valid_utf8(name.substr(dot + 1)))
            ext = name.substr(dot + 1);
    }
    const std::filesystem::path folder = copy_folder();
    for (unsigned n = 1;; ++n) {
        const std::string suffix = n == 1 ? std::string(kCopy) : fmt::format("{}{}", kCopy, n);
        std::filesystem::path candidate = folder / fmt::format("{}{}.{}", base, suffix, ext);
        // The limit ends the search: candidate 100000 is returned even when it exists, so the
        // result alone does not prove the name is free.
        if (!path_taken(candidate) || n == 100000) return candidate;
    }
}

void mark_document_saved(App& app, std::size_t index, const std::filesystem::path& path) {
    DocumentTab& tab = app.documents.at(index);
    tab.name = path.has_filename() ? text::from_utf8_lossy(std::string_view(path.filename().native()))
                                   : std::string("Untitled");
    tab.path = path;
    tab.mark_saved();
    // The file is now this document as written: nothing of it is left to lose.
    tab.file_stamp = stamp_of(path);
    tab.open_losses.clear();
    app.add_recent_file(path);
    app.invalidate_panels();
}

std::optional<std::size_t> tab_of_file(const App& app, const std::filesystem::path& path) {
    // Both sides go through the same normalisation before they are compared; a document without a
    // path cannot match.
    const std::filesystem::path wanted = canonical_or_same(path);
    for (std::size_t i = 0; i < app.documents.size(); ++i)
        if (const auto& own = app.documents[i].path; own && canonical_or_same(*own) == wanted) return i;
    return std::nullopt;
}

void activate_document(App& app, std::size_t index) {
    if (index >= app.documents.size()) return;
    // These steps act on the active tab, so they must run before active_document changes.
    if (app.active_document < app.documents.size()) {
        app.active_tab().engine.cancel_clone_stroke();
        // A red-eye or spot drag is recorded where it was made.
        handlers::end_retouch_drag(app);
        // The release of a text drag would reach the other document, and a
        // text being typed ends as a change of tool ends it: the tool may be
        // another one by the time this document comes back.
        app.finish_inline_text_edit();
    }
    app.tool_state.stroke_active = false;
    app.active_document = index;
    app.apply_clone_settings_to_document();
    app.clone_message.reset();
    app.clone_pick_armed = false;
    DocumentTab& tab = app.active_tab();
    // The canvas still shows the previous document, so the whole composite and the selection are
    // sent again.
    tab.full_upload = true;
    tab.selection_dirty = true;
    app.invalidate_panels();
}

void close_document(App& app, std::size_t index) {
    if (index >= app.documents.size()) return;
    // A rename typed into the closed document's layer ends with it.
    if (app.layer_rename && app.layer_rename->document_serial == app.documents[index].serial)
        app.layer_rename.reset();
    // So does the SVG node editor opened on it, without writing anything.
    if (app.svg_editor && app.svg_editor->document_serial == app.documents[index].serial) {
        app.svg_editor.reset();
        if (app.open_dialog == DialogKind::SvgEditor) app.open_dialog = DialogKind{};
    }
    // The last document is replaced by a blank one, so the list does not become empty and
    // active_tab() stays valid behind the welcome card.
    if (app.documents.size() == 1) {
        auto engine = engine_api::Engine::create("Untitled", 800, 600, true);
        if (!engine) return;  // only an exhausted memory: the document stays
        // Added before the old one is erased, so a failed creation above leaves the list
        // untouched.
        app.documents.push_back(DocumentTab::from_document(std::move(*engine), "Untitled", std::nullopt, false));
        app.documents.erase(app.documents.begin() + static_cast<std::ptrdiff_t>(index));
        app.active_document = 0;
        app.open_dialog = DialogKind{};
        app.show_welcome = true;
        app.pending_close.reset();
        app.apply_clone_settings_to_document();
        app.sync_brush_to_document();
        app.active_tab().engine.set_brush_color(app.primary_color);
    } else {
        app.documents.erase(app.documents.begin() + static_cast<std::ptrdiff_t>(index));
        // Keeps the same document active when an earlier one goes: with 2 active, closing 0 makes
        // it 1. Closing the active one shows its right neighbour, or the new last one: closing 2
        // of three gives min(2, 1) = 1.
        if (index < app.active_document) --app.active_document;
        else app.active_document = std::min(app.active_document, app.documents.size() - 1);
    }
    app.shape_edit_snapshot.reset();
    DocumentTab& tab = app.active_tab();
    tab.full_upload = true;
    tab.selection_dirty = true;
    app.invalidate_panels();
}

ui::Task request_close(App& app) {
    // The exchange empties the pending index before closing, so one answer closes one document.
    if (auto pending = std::exchange(app.pending_close, std::nullopt)) {
        app.open_dialog = DialogKind{};
        close_document(app, *pending);
        return ui::Task::none();
    }
    for (std::size_t i = 0; i < app.documents.size(); ++i) {
        const DocumentTab& tab = app.documents[i];
        // Discarded documents are remembered by serial, since indexes shift when a document
        // closes.
        if (!tab.unsaved() || std::ranges::find(app.discarded_in_quit, tab.serial) != app.discarded_in_quit.end())
            continue;
        app.active_document = i;
        app.active_tab().full_upload = true;
        app.active_tab().selection_dirty = true;
        app.open_dialog = DialogKind::UnsavedChanges;
        return ui::Task::none();
    }
    app.open_dialog = DialogKind{};
    return app.main_window ? ui::window_ops::close() : ui::Task::none();
}

}  // namespace mesk::ordra_gui
